/*
 * Checks what bots can add to a chat, from the single parts up to whole interactions. The form,
 * the rows of buttons and menus, and the links are tested as widgets alone. The later tests put
 * MessageComponents against a community server: a click starts an interaction there, a peer
 * playing the bot posts its answer, and the client finds that answer by polling. The polling runs
 * on the test's clock, so a test has to move the clock on while it waits for an answer, but not
 * while it waits for a request to arrive.
 */
#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/utils/platform/open_link.h"
#include "features/chat/widgets/components/component_modal.h"
#include "features/chat/widgets/components/component_rows_view.h"
#include "features/chat/widgets/components/interaction_lines.h"
#include "features/chat/widgets/components/message_components.h"
#include "shared/widgets/formatted_text.h"
#include "tests/support/community_fixture.h"
#include "tests/support/theme_switch_check.h"
#include "tests/support/user_input.h"
#include "tools/devserver/community_state.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::awaitTask;
using belmiq::testing::doubleClick;
using belmiq::testing::PeerUser;
using belmiq::testing::waitUntil;

namespace {

// Gives null when no such window is on screen, so it serves both as a condition to wait for and as
// the way to fetch the window. Hidden windows are passed over, so a form that was closed but still
// exists is not taken for a newly opened one.
template <typename T> T* shownTopLevel(const QString& name) {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<T*>(widget); found && found->isVisible() && found->objectName() == name)
            return found;
    return nullptr;
}

InteractionModal modalOf(Json fields) {
    // The parsed result is used unchecked, so the fields passed in must make a valid form.
    return *InteractionModal::fromJson({{"custom_id", "signup"}, {"title", "Sign up"}, {"fields", std::move(fields)}});
}

// Two required fields and an optional one. "notes" starts with spaces around its text and is not
// touched by the tests, so a submit shows that a prefilled value is sent exactly as it was.
const Json kSignUpFields = Json::array({{{"custom_id", "name"}, {"label", "Name"}, {"required", true}},
                                        {{"custom_id", "city"}, {"label", "City"}, {"required", true}},
                                        {{"custom_id", "notes"}, {"label", "Notes"}, {"style", "paragraph"}, {"value", " pre "}}});

// A bot's form: what a submit does for each way the required fields can be left.
struct ModalCase {
    const char* name;
    QString typedName;
    QString typedCity;
    QStringList missing; // empty: the form closes
};

class ComponentModalTest : public ::testing::TestWithParam<ModalCase> {};

// A blank required field keeps the form open and shows its mark; otherwise the form closes with
// all the values. What counts as blank is decided on the trimmed text, but the values keep their
// spaces: " Ada " passes and is returned as " Ada ".
TEST_P(ComponentModalTest, SubmitChecksTheRequiredFields) {
    const ModalCase& c = GetParam();
    ComponentModal modal(modalOf(kSignUpFields));
    modal.show();
    modal.setTextOf("name", c.typedName);
    modal.setTextOf("city", c.typedCity);
    QTest::mouseClick(modal.findChild<QPushButton*>("component_modal_submit"), Qt::LeftButton);
    // missing() is a set and has no fixed order. The ids are sorted before the comparison, so a
    // case must list them alphabetically: city before name.
    QStringList missing(modal.missing().cbegin(), modal.missing().cend());
    missing.sort();
    EXPECT_EQ(missing, c.missing);
    for (const QString& id : {QStringLiteral("name"), QStringLiteral("city")})
        EXPECT_EQ(modal.findChild<QLabel*>("component_modal_missing_" + id)->isVisible(), c.missing.contains(id)) << id.toStdString();
    if (!c.missing.isEmpty()) {
        EXPECT_TRUE(modal.isVisible()) << "stays open";
        // What follows holds only for a form that closed.
        return;
    }
    EXPECT_EQ(modal.result(), QDialog::Accepted);
    // Every field as typed, required or not, untrimmed.
    EXPECT_EQ(modal.values(), (Json{{"name", c.typedName}, {"city", c.typedCity}, {"notes", " pre "}}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ComponentModalTest,
    ::testing::Values(ModalCase{"both blank", "", "", {"city", "name"}},
                      ModalCase{"spaces are blank", "   ", "Oslo", {"name"}},
                      ModalCase{"a tab and a line break are blank", "Ada", "\t\n", {"city"}},
                      ModalCase{"filled with spaces around", " Ada ", "Oslo", {}}),
    [](const ::testing::TestParamInfo<ModalCase>& info) {
        // GoogleTest allows only letters, digits and underscores in these names, so "spaces are
        // blank" becomes "spaces_are_blank". A case name with other punctuation would not be
        // accepted, and two cases must not share a name.
        QString name = QString::fromUtf8(info.param.name);
        name.replace(QLatin1Char(' '), QLatin1Char('_'));
        return name.toStdString();
    });

TEST(ComponentModalMarks, TypingInAMarkedFieldClearsOnlyItsMark) {
    ComponentModal modal(modalOf(kSignUpFields));
    modal.show();
    // Submitting the untouched form marks both required fields, which gives the typing below one
    // mark to clear and one to leave.
    modal.submit();
    ASSERT_EQ(modal.missing().size(), 2);
    QTest::keyClicks(modal.findChild<QLineEdit*>("component_modal_field_name"), "A");
    EXPECT_EQ(modal.missing(), QSet<QString>{"city"});
    EXPECT_FALSE(modal.findChild<QLabel*>("component_modal_missing_name")->isVisible());
    EXPECT_TRUE(modal.findChild<QLabel*>("component_modal_missing_city")->isVisible());
    EXPECT_TRUE(modal.findChild<QPlainTextEdit*>("component_modal_field_notes")) << "a paragraph takes lines";
}

TEST(ComponentModalMarks, CancellingGivesNothing) {
    QWidget host;
    host.show();
    auto asking = ComponentModal::ask(&host, modalOf(kSignUpFields));
    // The form has a parent but is still a window of its own, so it is looked for among the
    // top-level widgets.
    ASSERT_TRUE(waitUntil([] { return shownTopLevel<ComponentModal>("component_modal") != nullptr; }));
    QTest::mouseClick(shownTopLevel<ComponentModal>("component_modal")->findChild<QPushButton*>("component_modal_cancel"),
                      Qt::LeftButton);
    EXPECT_EQ(awaitTask(std::move(asking)), std::nullopt);
}

// ---- rows ----

QList<ComponentRow> rowsOf(Json rows) {
    return ComponentRow::listFrom(rows);
}

// Wraps the buttons in a list of one row, the shape ComponentRow::listFrom reads.
Json buttonRow(Json buttons) {
    return Json::array({{{"type", "row"}, {"components", std::move(buttons)}}});
}

TEST(ComponentRowsTest, ButtonColoursFollowTheStyleAndFadeWhenDisabled) {
    struct Case {
        ComponentButtonStyle style;
        QColor background;
        QColor foreground;
    };
    for (const Case& c : {Case{ComponentButtonStyle::primary, AppColors::primary(), Qt::white},
                          Case{ComponentButtonStyle::danger, AppColors::danger(), Qt::white},
                          Case{ComponentButtonStyle::secondary, AppColors::inputFill(), AppColors::onSurfaceAlpha(0.7)},
                          Case{ComponentButtonStyle::link, AppColors::inputFill(), AppColors::onSurfaceAlpha(0.7)}}) {
        const ComponentButtonColors on = ComponentButtonColors::of(c.style, true);
        EXPECT_EQ(on.background, c.background) << toString(c.style).toStdString();
        EXPECT_EQ(on.foreground, c.foreground) << toString(c.style).toStdString();
        const ComponentButtonColors off = ComponentButtonColors::of(c.style, false);
        // Fading multiplies the alpha a colour already has and does not replace it: a foreground
        // at 0.7 is expected at 0.7 * 0.45 = 0.315, and opaque white at 0.45. The tolerance
        // absorbs the rounding of stored alpha values.
        EXPECT_NEAR(off.background.alphaF(), c.background.alphaF() * 0.35, 0.01);
        EXPECT_NEAR(off.foreground.alphaF(), c.foreground.alphaF() * 0.45, 0.01);
    }
}

// Links a bot writes open only on the web, and only once the user saw where they go.
class BotLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Stands in for the real launcher: it notes the address and reports success, so no browser
        // opens during the tests.
        setExternalLinkLauncher([this](QUrl url) -> QCoro::Task<bool> {
            opened.append(url.toString());
            co_return true;
        });
    }
    // The launcher is global and holds a pointer to this fixture, so it must be taken out before
    // the fixture is destroyed.
    void TearDown() override { setExternalLinkLauncher(nullptr); }

    // Waits for the prompt, keeps its text and presses one of its buttons. A failed wait leaves
    // only this helper, not the test that called it.
    void answerPrompt(bool confirm) {
        ASSERT_TRUE(waitUntil([] { return shownTopLevel<QDialog>("external_link_dialog") != nullptr; }));
        QDialog* dialog = shownTopLevel<QDialog>("external_link_dialog");
        // Read before the click, because the click closes the prompt and the tests look at the
        // text later.
        body = dialog->findChild<QLabel*>("external_link_body")->text();
        QTest::mouseClick(dialog->findChild<QPushButton*>(confirm ? "external_link_confirm" : "external_link_cancel"),
                          Qt::LeftButton);
    }

    // Every address handed to the launcher, in order. It stays empty as long as no prompt is
    // confirmed.
    QStringList opened;
    QString body;
};

TEST_F(BotLinkTest, ALinkButtonShowsTheHostOpensOnlyWhenConfirmedAndNeverStartsAnInteraction) {
    // Three kinds of link: a web address, an address with another scheme, and a link style without
    // an address. None has a custom_id, so their object names end in the label instead.
    ComponentRowsView rows(rowsOf(buttonRow({{{"type", "button"}, {"label", "Docs"}, {"url", "https://docs.example.org/start"}},
                                             {{"type", "button"}, {"label", "Run"}, {"style", "link"}, {"url", "javascript:alert(1)"}},
                                             {{"type", "button"}, {"label", "Empty"}, {"style", "link"}}})),
                           440);
    rows.resize(440, 80);
    rows.show();
    int pressed = 0;
    QObject::connect(&rows, &ComponentRowsView::pressed, [&] { ++pressed; });

    // The same button is first declined and then confirmed. One entry in the list afterwards
    // proves that declining opened nothing.
    QTest::mouseClick(rows.findChild<QPushButton*>("component_button_Docs"), Qt::LeftButton);
    answerPrompt(false);
    EXPECT_TRUE(body.contains("docs.example.org")) << body.toStdString();
    QTest::mouseClick(rows.findChild<QPushButton*>("component_button_Docs"), Qt::LeftButton);
    answerPrompt(true);
    ASSERT_TRUE(waitUntil([&] { return !opened.isEmpty(); }));
    EXPECT_EQ(opened, QStringList{"https://docs.example.org/start"});

    // Not a web link, or no link at all: nothing asks and nothing opens.
    QTest::mouseClick(rows.findChild<QPushButton*>("component_button_Run"), Qt::LeftButton);
    QTest::mouseClick(rows.findChild<QPushButton*>("component_button_Empty"), Qt::LeftButton);
    // The condition never holds, so this waits out its whole limit while events run. A prompt that
    // appeared late would still be noticed below.
    waitUntil([] { return false; }, 100);
    EXPECT_EQ(shownTopLevel<QDialog>("external_link_dialog"), nullptr);
    EXPECT_EQ(opened.size(), 1);
    // Links take a way of their own: none of the four clicks was reported as a press, which is
    // what would start an interaction.
    EXPECT_EQ(pressed, 0);
}

TEST_F(BotLinkTest, ALinkInABotsAnswerTextAsksTooAndOnlyForTheWeb) {
    FormattedText text(QStringLiteral("see https://example.com/x"), 14);
    // With this on, a click on a link has to bring up the same prompt as a link button.
    text.setConfirmsOutsideLinks(true);
    text.resize(400, 40);
    text.show();
    QString activated;
    QObject::connect(&text, &FormattedText::linkActivated, [&](const QString& url) { activated = url; });
    // Along the line until the click lands on the link.
    for (int x = 40; activated.isEmpty() && x < 380; x += 8)
        QTest::mouseClick(&text, Qt::LeftButton, {}, QPoint(x, 10));
    // The scan stops at the right edge even without a hit. In that case no prompt would come, and
    // answerPrompt would wait in vain.
    ASSERT_FALSE(activated.isEmpty());
    answerPrompt(true);
    ASSERT_TRUE(waitUntil([&] { return !opened.isEmpty(); }));
    EXPECT_TRUE(body.contains("example.com"));
}

// The row holds a menu and a text input. The menu must report its custom_id with the value of the
// picked option, and the text input must leave no widget behind.
TEST(ComponentRowsTest, SelectsReportThePickedValueAloneAndOtherKindsAreSkipped) {
    ComponentRowsView rows(rowsOf(Json::array({{{"type", "row"},
                                               {"components", Json::array({{{"type", "select"},
                                                                            {"custom_id", "colour"},
                                                                            {"options", Json::array({{{"label", "Red"}, {"value", "r"}},
                                                                                                     {{"label", "Blue"}, {"value", "b"}, {"description", "Calm"}}})}},
                                                                           {{"type", "text_input"}, {"custom_id", "x"}}})}}})),
                           440);
    rows.resize(440, 40);
    rows.show();
    auto* select = rows.findChild<QComboBox*>("component_select_colour");
    ASSERT_TRUE(select);
    EXPECT_EQ(select->placeholderText(), l10n::tr("interaction_select_hint"));
    EXPECT_GE(select->width(), ComponentRowsView::kSelectMinWidth);
    QStringList got;
    QObject::connect(&rows, &ComponentRowsView::selected, [&](const QString& id, const QStringList& values) {
        got = QStringList{id} + values;
    });
    // Sent by hand as if the user had picked the second entry. Index 1 is "Blue", and its value
    // "b" is reported rather than its label.
    emit select->activated(1);
    EXPECT_EQ(got, (QStringList{"colour", "b"}));
    EXPECT_EQ(rows.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size(), 1) << "the text input is skipped";
}

// ---- interactions against the community server ----

// A bot installed on the community that the test plays: it answers each interaction it is asked.
class MessageComponentsTest : public belmiq::testing::CommunityTest {
protected:
    void SetUp() override {
        // The base class goes first, since the channel, the peer and the server state used below
        // depend on it.
        CommunityTest::SetUp();
        addTextChannel("c1");
        bot = &addPeer("bot@example.com");
        const std::string id = bot->userId().toStdString();
        // The peer becomes a bot through two entries: the community's list of bots and the list of
        // installed ones. Clearing the second is enough to make the server refuse a start, which
        // the last test relies on.
        community.state().bots[id] = {{"id", id}, {"name", "Helper"}, {"owner_id", "someone"}};
        state().botInstalls.installed.insert(bot->userId(), {{"bot_id", id}, {"permissions", 2}});
    }

    // Shows the view at once. For a view with a command this matters, as being shown is what
    // starts the command.
    std::unique_ptr<MessageComponents> view(Json rows, QString command = {}, std::function<void()> onDone = {}) {
        auto made = unshown(std::move(rows), std::move(command), std::move(onDone));
        made->resize(440, 200);
        made->show();
        return made;
    }
    // Builds the view without showing it, for a caller that sizes and shows it itself.
    std::unique_ptr<MessageComponents> unshown(Json rows, QString command = {}, std::function<void()> onDone = {}) {
        MessageComponentsInputs inputs;
        // An interaction comes either from a message or from a command, so a view with a command
        // gets no message id.
        inputs.messageId = command.isEmpty() ? QStringLiteral("m-bot") : QString();
        inputs.channelId = "c1";
        inputs.botId = bot->userId();
        inputs.rows = ComponentRow::listFrom(rows);
        inputs.command = command;
        inputs.botName = "Helper";
        inputs.onDone = std::move(onDone);
        return std::make_unique<MessageComponents>(std::move(inputs), config);
    }
    // The interactions started so far, in order.
    QList<Json> started() {
        QList<Json> all(state().botInstalls.interactions.cbegin(), state().botInstalls.interactions.cend());
        // The stored order need not be the order of starting, so the ids are sorted by the number
        // after their first three characters. Compared as numbers, 10 comes after 9; compared as
        // text it would come before 2.
        std::sort(all.begin(), all.end(), [](const Json& a, const Json& b) {
            return QString::fromStdString(a.value("id", "")).mid(3).toInt() < QString::fromStdString(b.value("id", "")).mid(3).toInt();
        });
        return all;
    }
    // The bot answers the `n`th interaction (from 1) once it was asked.
    void answer(int n, const Json& body) {
        // Without this wait the list could still be too short for the index below, because a click
        // returns before its request has reached the server.
        ASSERT_TRUE(waitUntil([&] { return started().size() >= n; }));
        const QString id = QString::fromStdString(started()[n - 1].value("id", ""));
        // Integer division keeps only the hundreds, so 200 and 204 both count as success.
        EXPECT_EQ(bot->request("POST", "/interactions/" + id + "/respond", body).first / 100, 2);
    }
    // The client polls the bot's answer on the test's clock: it moves on while we wait.
    bool settleUntil(const std::function<bool()>& done) {
        // Needed for everything that depends on the bot's answer. A plain waitUntil is enough for
        // a request to arrive, and it leaves the clock where it is.
        return waitUntil([&] {
            clock.advance(50);
            return done();
        });
    }
    static QPushButton* button(QWidget& in, const QString& customId) {
        return in.findChild<QPushButton*>("component_button_" + customId);
    }

    // Not owned here: it points to the peer that addPeer returned, and is set anew for each test.
    PeerUser* bot = nullptr;
};

const Json kPickRow = buttonRow({{{"type", "button"}, {"label", "Pick"}, {"custom_id", "pick"}, {"style", "primary"}}});

// A bot message's buttons and menus on screen while the brightness changes take the new colours.
TEST_F(MessageComponentsTest, ShownComponentsFollowABrightnessSwitch) {
    const Json rows = Json::array(
        {{{"type", "row"},
          {"components", Json::array({{{"type", "button"}, {"label", "Pick"}, {"custom_id", "pick"}, {"style", "primary"}},
                                      {{"type", "button"}, {"label", "Skip"}, {"custom_id", "skip"}, {"style", "secondary"}}})}},
         {{"type", "row"},
          {"components", Json::array({{{"type", "select"},
                                       {"custom_id", "colour"},
                                       {"options", Json::array({{{"label", "Red"}, {"value", "r"}}})}}})}}});
    // The check receives a function that makes the view rather than a finished widget. That
    // function uses unshown(), because shownAt does the sizing and showing.
    belmiq::testing::expectPartsFollowTheBrightness(
        {{"a message's buttons and menu", [&] { return belmiq::testing::shownAt(unshown(rows), QSize(440, 200)); },
          QString()}});
}

TEST_F(MessageComponentsTest, APressWaitsForTheBotThenShowsItsPrivateAnswerWhoseRowsAnswerTheInteraction) {
    auto components = view(kPickRow);
    QPushButton* pick = button(*components, "pick");
    // A double click: the second press comes while the bot thinks and is not sent.
    doubleClick(pick);
    ASSERT_TRUE(waitUntil([&] { return started().size() == 1; }));
    // Between the press and the answer the view is busy, its button is disabled and a line says
    // that the bot is thinking. All three are checked before the bot is allowed to answer.
    EXPECT_TRUE(components->isBusy());
    EXPECT_FALSE(pick->isEnabled());
    EXPECT_EQ(components->findChild<InteractionThinking*>()->text(), l10n::tr("interaction_thinking"));
    // Copied, because started() builds a new list at each call.
    const Json first = started().front();
    EXPECT_EQ(first.value("message_id", ""), "m-bot");
    EXPECT_EQ(first.value("custom_id", ""), "pick");
    // A press on the message itself names the message. Only rows that came with an answer name an
    // interaction, as the second press below does.
    EXPECT_FALSE(first.contains("interaction_id"));

    answer(1, {{"type", "ephemeral"},
               {"content", "Which one?"},
               {"components", buttonRow({{{"type", "button"}, {"label", "Left"}, {"custom_id", "left"}}})}});
    ASSERT_TRUE(settleUntil([&] { return components->answer().has_value(); }));
    // Counted again now that the answer is in, by which time a second press sent late would have
    // shown up.
    EXPECT_EQ(started().size(), 1) << "the double click went out once";
    EXPECT_FALSE(components->isBusy());
    EXPECT_TRUE(pick->isEnabled());
    ASSERT_TRUE(components->answerRowsView());
    EXPECT_EQ(components->findChild<FormattedText*>("ephemeral-body")->text(), "Which one?");
    EXPECT_TRUE(components->findChild<EphemeralMarker*>()->isVisible());

    // Looked up inside the answer's own rows, which are separate from the rows of the message.
    QTest::mouseClick(button(*components->answerRowsView(), "left"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return started().size() == 2; }));
    const Json second = started()[1];
    EXPECT_EQ(second.value("interaction_id", ""), first.value("id", "")) << "an answer's row names its interaction";
    EXPECT_FALSE(second.contains("message_id"));
    // Checked before the bot has answered the second press, so the old answer was removed by the
    // start and not replaced by the new one.
    EXPECT_FALSE(components->answer()) << "a new run clears the answer";
    answer(2, {{"type", "ephemeral"}, {"content", "Left it is"}});
    EXPECT_TRUE(settleUntil([&] { return components->answer().has_value(); }));
}

// The form is opened twice, first cancelled and then submitted. Cancelling must leave the button
// usable and send nothing; submitting starts a further interaction that carries the fields.
TEST_F(MessageComponentsTest, AFormAnswerOpensTheModalCancellingLeavesNothingSubmittingSendsTheFields) {
    auto components = view(kPickRow);
    const Json form = {{"type", "modal"},
                       {"modal", {{"custom_id", "f"}, {"title", "Tell me"}, {"fields", Json::array({{{"custom_id", "why"}, {"label", "Why"}, {"required", true}}})}}}};
    QTest::mouseClick(button(*components, "pick"), Qt::LeftButton);
    answer(1, form);
    ASSERT_TRUE(settleUntil([] { return shownTopLevel<ComponentModal>("component_modal") != nullptr; }));
    EXPECT_FALSE(components->findChild<FormattedText*>("ephemeral-body")) << "a form alone shows no answer block";
    QTest::mouseClick(shownTopLevel<ComponentModal>("component_modal")->findChild<QPushButton*>("component_modal_cancel"),
                      Qt::LeftButton);
    ASSERT_TRUE(settleUntil([&] { return !components->answer().has_value(); }));
    EXPECT_TRUE(button(*components, "pick")->isEnabled());
    // Waits out the full limit, so that a request sent late would be counted on the next line.
    waitUntil([] { return false; }, 100);
    EXPECT_EQ(started().size(), 1) << "cancelling sends nothing";

    QTest::mouseClick(button(*components, "pick"), Qt::LeftButton);
    // The cancelled run was interaction 1, so the second press is number 2 and the submit will be
    // number 3.
    answer(2, form);
    ASSERT_TRUE(settleUntil([] { return shownTopLevel<ComponentModal>("component_modal") != nullptr; }));
    ComponentModal* modal = shownTopLevel<ComponentModal>("component_modal");
    modal->setTextOf("why", "because ");
    QTest::mouseClick(modal->findChild<QPushButton*>("component_modal_submit"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return started().size() == 3; }));
    const Json submitted = started()[2];
    EXPECT_EQ(submitted.value("type", ""), "modal_submit");
    EXPECT_EQ(submitted.value("custom_id", ""), "f");
    // The trailing space typed into the field arrives at the server unchanged.
    EXPECT_EQ(submitted["fields"], (Json{{"why", "because "}}));
    // The submit names the interaction whose answer brought this form, which is the second one and
    // not the cancelled first.
    EXPECT_EQ(submitted.value("interaction_id", ""), started()[1].value("id", ""));
    answer(3, {{"type", "ephemeral"}, {"content", "Thanks"}});
    ASSERT_TRUE(settleUntil([&] { return components->answer().has_value(); }));
}

TEST_F(MessageComponentsTest, ACommandStartsOnceShownAndOnlyAPublicAnswerEndsIt) {
    int done = 0;
    // No rows and no click: showing the view is enough to start the command. The callback counts
    // how often a run reports that it has ended.
    auto publicRun = view(Json::array(), "roll", [&] { ++done; });
    answer(1, {{"type", "message"}, {"content", "4"}});
    ASSERT_TRUE(settleUntil([&] { return done == 1; }));
    EXPECT_EQ(started().front().value("type", ""), "command");
    EXPECT_EQ(started().front().value("command", ""), "roll");
    EXPECT_FALSE(started().front().contains("message_id"));

    // The first view is still alive here, so the count of two below also shows that it did not
    // start its command again.
    auto privateRun = view(Json::array(), "roll", [&] { ++done; });
    answer(2, {{"type", "ephemeral"}, {"content", "You rolled 6"}});
    ASSERT_TRUE(settleUntil([&] { return privateRun->answer().has_value(); }));
    EXPECT_EQ(done, 1) << "a private answer stays on screen";
    EXPECT_EQ(started().size(), 2) << "each view started its command once";
}

// A bot's edit can take its buttons away while their press still waits for the answer.
TEST_F(MessageComponentsTest, AViewThatGoesWhileTheBotThinksLetsItsPollEndQuietly) {
    auto components = view(kPickRow);
    QTest::mouseClick(button(*components, "pick"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return started().size() == 1; }));
    // The view is destroyed while its interaction has no answer yet, so the poll has to cope
    // without it.
    components.reset();
    // The server still accepts the answer, because the interaction exists there independently of
    // the view.
    answer(1, {{"type", "ephemeral"}, {"content", "too late"}});
    // The poll runs on and ends with nobody to show it to.
    settleUntil([] { return false; });
    EXPECT_EQ(started().size(), 1);
}

TEST_F(MessageComponentsTest, AStartTheServerRefusesShowsItsTextAndLeavesTheRowsUsable) {
    // Done before the click, so the start request itself is refused and no interaction comes into
    // being.
    state().botInstalls.installed.clear();
    auto components = view(kPickRow);
    QTest::mouseClick(button(*components, "pick"), Qt::LeftButton);
    // The refusal is the reply to the start request, not something found by polling, so the clock
    // need not move.
    ASSERT_TRUE(waitUntil([&] { return components->error().has_value(); }));
    EXPECT_EQ(*components->error(), "that bot is not installed here");
    EXPECT_TRUE(components->findChild<QLabel*>("interaction_error")->isVisible());
    // After a refusal the user can press again, and the view holds no state of a running
    // interaction.
    EXPECT_TRUE(button(*components, "pick")->isEnabled());
    EXPECT_FALSE(components->state());
}

} // namespace
