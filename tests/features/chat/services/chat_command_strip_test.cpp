/*
 * Drives a real ChatView against the in-process server state while a peer plays the bot. A typed
 * command becomes an interaction record in that state; started() reads the records, answer() posts
 * the bot's reply to one, and the client picks the reply up by polling on the test's clock.
 * Because of that polling, a test that expects an answer has to move the clock, while one that
 * checks what must not happen yet has to hold it still. Messages with buttons are written straight
 * into the stored messages and come back as rows with extras under their text.
 */
#include "core/api/ws_client.h"
#include "core/constants/app_colors.h"
#include "core/services/composer_draft.h"
#include "core/services/interaction_service.h"
#include "core/theme/theme_palette.h"
#include "core/utils/clock.h"
#include "features/chat/services/command_refresh.h"
#include "features/chat/services/message_list_extras.h"
#include "features/chat/widgets/commands/command_answer_strip.h"
#include "features/chat/widgets/components/component_modal.h"
#include "features/chat/widgets/components/component_rows_view.h"
#include "features/chat/widgets/components/message_components.h"
#include "features/chat/widgets/message_list_view.h"
#include "shared/widgets/formatted_text.h"
#include "tests/features/chat/services/chat_view_services_fixture.h"
#include "tests/support/user_input.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::ChatViewServicesTest;
using belmiq::testing::doubleClick;
using belmiq::testing::PeerUser;
using belmiq::testing::waitUntil;

namespace {

const Json kCommands = Json::array({{{"name", "quiz"}, {"description", "A question"}}});

// A channel with a bot the test plays: its commands run in the strip above the composer, its
// messages carry buttons, and it answers what it is asked.
class ChatCommandStripTest : public ChatViewServicesTest {
protected:
    // The base SetUp has to run first, since the peer and both servers' state come from it. The
    // bot is entered under one id in three places: as a bot with its commands, as an installed
    // bot, and as a member marked is_bot.
    void SetUp() override {
        ChatViewServicesTest::SetUp();
        bot = &addPeer("bot@example.com");
        botId = bot->userId().toStdString();
        community.state().bots[botId] = {{"id", botId}, {"name", "Dicer"}, {"owner_id", "someone"}, {"commands", kCommands}};
        state().botInstalls.installed.insert(bot->userId(), {{"bot_id", botId}, {"permissions", 2}});
        community.state().members[botId] = {{"user_id", botId}, {"nickname", "Dicer"}, {"is_bot", true}};
    }
    // Waits until the composer holds exactly count commands, so a test types only once the list
    // has loaded. The check is an EXPECT because gtest's ASSERT macros return without a value and
    // cannot be used in a function that returns the view.
    std::unique_ptr<ChatView> openWithCommands(qsizetype count = 1) {
        auto view = open("c1");
        EXPECT_TRUE(waitUntil([&] { return input->botCommands().size() == count; }));
        return view;
    }
    // Gives the interactions in the order they were started, whatever order the container holds
    // them in. The ids are compared by the number after their first three characters: 10 then
    // sorts after 9, which a comparison as text would reverse.
    QList<Json> started() {
        QList<Json> all(state().botInstalls.interactions.cbegin(), state().botInstalls.interactions.cend());
        std::sort(all.begin(), all.end(), [](const Json& a, const Json& b) {
            return QString::fromStdString(a.value("id", "")).mid(3).toInt() < QString::fromStdString(b.value("id", "")).mid(3).toInt();
        });
        return all;
    }
    // The client polls the bot's answer on the test's clock: it moves on while we wait.
    bool settleUntil(const std::function<bool()>& done) {
        // Each look at the condition moves the clock on by 50 ms, so the time that has passed
        // afterwards depends on how often it looked. Checks on exact times use waitUntil and
        // advance the clock themselves.
        return waitUntil([&] {
            clock.advance(50);
            return done();
        });
    }
    // Answers the n-th interaction since the test began, counted from 1, and returns the HTTP
    // status. It first waits for that interaction to be stored; if it never is, the result is 0,
    // which equals no status a test expects, so the caller's check fails instead of indexing past
    // the end.
    int answer(int n, const Json& body) {
        if (!waitUntil([&] { return started().size() >= n; }))
            return 0;
        return bot->request("POST", "/interactions/" + QString::fromStdString(started()[n - 1].value("id", "")) + "/respond",
                            body)
            .first;
    }
    // A message of the bot with buttons, stored and announced as the server does.
    QString postWithButtons(const QString& content, Json rows) {
        // The same number serves as the message's place in the order and as its id, so taking it
        // also moves nextSeq on for the next message. Both callers store the message before they
        // open the view, so it is there when the channel loads.
        const qint64 seq = state().messages.nextSeq++;
        const QString id = QStringLiteral("m-%1").arg(seq);
        state().messages.messages.push_back({seq,
                                             {{"id", id},
                                              {"channel_id", "c1"},
                                              {"author_id", botId},
                                              {"content", content},
                                              {"created_at", devserver::nextTimestamp()},
                                              {"components", std::move(rows)}}});
        return id;
    }

    PeerUser* bot = nullptr;
    std::string botId;
};

// Two buttons carry a custom_id and the third is a link with a url instead. The custom_id is what
// a test finds a button by: "again" becomes the widget name component_button_again.
Json pickRow() {
    return Json::array({{{"type", "row"},
                         {"components", Json::array({{{"type", "button"}, {"label", "Again"}, {"style", "primary"}, {"custom_id", "again"}},
                                                     {{"type", "button"}, {"label", "Stop"}, {"style", "danger"}, {"custom_id", "stop"}},
                                                     {{"type", "button"}, {"label", "Rules"}, {"style", "link"}, {"url", "https://dice.example/rules"}}})}}});
}

TEST_F(ChatCommandStripTest, ACommandRunsInTheStripAndAPublicAnswerClosesIt) {
    const auto view = openWithCommands();
    type(QStringLiteral("/quiz"));
    ASSERT_TRUE(waitUntil([&] { return view->commandStrip() && view->commandStrip()->isVisible(); }));
    EXPECT_EQ(composerText(), QString());
    // Moves the clock past the draft's debounce, so a save still pending would have happened by
    // now. Without this step the next check would pass merely because no save was due yet.
    clock.advance(ComposerDraft::kDebounceMs);
    EXPECT_FALSE(DraftStore::instance().load(DraftKey::channel("s1", "c1"))) << "the command leaves no draft behind";
    // A public answer is accepted with 201, while the ephemeral answers and updates in the other
    // tests get 200.
    ASSERT_EQ(answer(1, {{"type", "message"}, {"content", "You rolled 4"}}), 201);
    ASSERT_TRUE(settleUntil([&] { return !view->commandStrip(); }));
    EXPECT_FALSE(view->runningCommand());
    EXPECT_TRUE(waitUntil([&] { return contentsOf(view->messages()).contains("You rolled 4"); }));
    // The interaction stores the bare command name, without the slash that was typed.
    EXPECT_EQ(started().front().value("command", ""), "quiz");
}

TEST_F(ChatCommandStripTest, ANewCommandReplacesTheStripAndThePreviousAnswerIsGone) {
    const auto view = openWithCommands();
    type(QStringLiteral("/quiz"));
    ASSERT_EQ(answer(1, {{"type", "ephemeral"}, {"content", "first answer"}}), 200);
    ASSERT_TRUE(settleUntil([&] { return view->commandStrip() && view->commandStrip()->answer()->answer().has_value(); }));
    // A QPointer turns null when its widget is deleted. The checks below therefore hold whether
    // the old strip is already destroyed or only hidden, and never touch a dangling pointer.
    QPointer<CommandAnswerStrip> first = view->commandStrip();
    type(QStringLiteral("/quiz"));
    ASSERT_TRUE(waitUntil([&] { return view->commandStrip() && view->commandStrip() != first; }));
    EXPECT_TRUE(!first || !first->isVisible());
    EXPECT_FALSE(view->commandStrip()->answer()->answer()) << "the new strip starts from nothing";
    // The first interaction stays in the server's state after its strip is replaced, so the second
    // command's is number 2.
    ASSERT_EQ(answer(2, {{"type", "ephemeral"}, {"content", "second answer"}}), 200);
    ASSERT_TRUE(settleUntil([&] { return view->commandStrip()->answer()->answer().has_value(); }));
    FormattedText* body = view->commandStrip()->findChild<FormattedText*>("ephemeral-body");
    EXPECT_EQ(body->text(), "second answer");
    // Its text can be selected with the mouse and copied.
    const int middle = body->height() / 2;
    // The drag runs at half height from one pixel inside the left edge to one inside the right,
    // which covers the whole single line of text.
    QTest::mousePress(body, Qt::LeftButton, {}, QPoint(1, middle));
    QTest::mouseMove(body, QPoint(body->width() - 1, middle));
    QTest::mouseRelease(body, Qt::LeftButton, {}, QPoint(body->width() - 1, middle));
    EXPECT_EQ(body->selectedText(), "second answer");
    QTest::keyClick(body, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "second answer");
    // Its close button closes it.
    QTest::mouseClick(view->commandStrip()->findChild<QToolButton*>("command_strip_close"), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return !view->commandStrip(); }));
}

TEST_F(ChatCommandStripTest, ABurstOfCommandChangesReloadsTheListOnceAfterTheLastAndACancelReloadsNothing) {
    const auto view = openWithCommands();
    int seen = 0;
    QObject counting;
    // The counter shows when an event has reached the client, not just when the server took the
    // request. The connection ends with the object counting, which is declared after seen and so
    // is destroyed before it.
    QObject::connect(config.communityWs()->on("bot_commands_updated"), &WsEventChannel::event, &counting, [&] { ++seen; });
    const int loadsBefore = requests("GET /commands");
    Json commands = kCommands;
    // Each round sends the whole list again with one more command, and waits for its event before
    // moving the clock, so the delay is measured from that event. The clock goes on by 4 x 100 +
    // 299 = 699 ms in all, but only 299 ms after the fifth event. A delay counted from the first
    // event would have run out after the third step, at 300 ms.
    for (int i = 1; i <= 5; ++i) {
        commands.push_back({{"name", "cmd" + std::to_string(i)}});
        ASSERT_EQ(bot->request("PUT", "/bots/" + bot->userId() + "/commands", {{"commands", commands}}).first, 200);
        ASSERT_TRUE(waitUntil([&] { return seen == i; }));
        clock.advance(i < 5 ? 100 : 299);
    }
    // The condition is never true, so this just lets 50 ms of real time pass. A reload sent too
    // early gets the chance to reach the server and be counted.
    waitUntil([] { return false; }, 50);
    EXPECT_EQ(requests("GET /commands"), loadsBefore) << "still within 300 ms of the fifth";
    clock.advance(1);
    // Six commands are quiz and cmd1 to cmd5. Together with the single extra request below, this
    // shows that one reload brought the result of all five changes.
    EXPECT_TRUE(waitUntil([&] { return input->botCommands().size() == 6; }));
    EXPECT_EQ(requests("GET /commands"), loadsBefore + 1);

    int reloads = 0;
    // A second CommandRefresh with its own callback follows the same socket, so reloads counts
    // this object's firings and not those of the view.
    CommandRefresh refresh([&] { ++reloads; });
    refresh.follow(config.communityWs());
    ASSERT_EQ(bot->request("PUT", "/bots/" + bot->userId() + "/commands", {{"commands", kCommands}}).first, 200);
    ASSERT_TRUE(waitUntil([&] { return seen == 6; }));
    // Cancelling at 200 ms comes before the 300 ms delay is over. The clock then moves to 500 ms
    // after the event, well past the point where the reload would have run.
    clock.advance(200);
    refresh.cancel();
    clock.advance(300);
    EXPECT_EQ(reloads, 0);
}

TEST_F(ChatCommandStripTest, ABotMessagesButtonsStandUnderItsTextAndAPressIsSentOnce) {
    const QString id = postWithButtons("Roll again?", pickRow());
    const auto view = openWithCommands();
    MessageExtras* extras = nullptr;
    // The assignment inside the condition keeps the extras found by the last look, so the pointer
    // is set once the wait succeeds. Until the row has its extras the pointer is null and the wait
    // goes on.
    ASSERT_TRUE(waitUntil([&] { return (extras = view->messageExtras()->extrasOf(id)) && extras->isVisible(); }));
    ASSERT_TRUE(extras->components());
    // The row keeps the room the buttons take, right under the text.
    const QRect content = *view->list().contentRect(id);
    const QRect room = *view->list().extrasRect(id);
    EXPECT_TRUE(content.contains(room));
    EXPECT_GE(room.height(), ComponentRowsView::kButtonHeight);
    QPushButton* again = extras->findChild<QPushButton*>("component_button_again");
    ASSERT_TRUE(again && again->isVisible());
    // Two quick clicks must give one interaction. The count is checked here as soon as the first
    // arrives and once more at the end, when a second one would have had time to show up.
    doubleClick(again);
    ASSERT_TRUE(waitUntil([&] { return started().size() == 1; }));
    EXPECT_EQ(started().front().value("message_id", ""), id.toStdString());
    // The update replaces the message's components with an empty list, which takes away its extras
    // along with the buttons.
    ASSERT_EQ(answer(1, {{"type", "update"}, {"content", "Rolled: 6"}, {"components", Json::array()}}), 200);
    EXPECT_TRUE(settleUntil([&] { return contentsOf(view->messages()).contains("Rolled: 6"); }));
    EXPECT_TRUE(waitUntil([&] { return !view->messageExtras()->extrasOf(id); })) << "no buttons left, no room kept";
    // The run of the buttons that went ends on its next poll.
    clock.advance(InteractionService::kWindowMs);
    waitUntil([] { return false; }, 50);
    EXPECT_EQ(started().size(), 1);
}

// Pictures for a look, only when BELMIQ_SHOTS_DIR is set: a bot's embed and buttons in the
// channel, its private answer in the strip, and its form.
TEST_F(ChatCommandStripTest, PicturesOfBotAnswers) {
    const QString dir = qEnvironmentVariable("BELMIQ_SHOTS_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "BELMIQ_SHOTS_DIR not set";
    const Json embeds = Json::array({{{"title", "Weekly dice report"},
                                      {"url", "https://dice.example/report"},
                                      {"color", 0x3BA55C},
                                      {"author", {{"name", "Dicer"}}},
                                      {"description", "The table rolled **142** dice this week. Luck was *above* average."},
                                      {"fields", Json::array({{{"name", "Highest"}, {"value", "20"}, {"inline", true}},
                                                              {{"name", "Lowest"}, {"value", "1"}, {"inline", true}},
                                                              {{"name", "Most rolled"}, {"value", "d20"}, {"inline", true}},
                                                              {{"name", "Note"}, {"value", "Rolls in threads count too."}}})},
                                      {"footer", {{"text", "Dicer stats"}}},
                                      {"timestamp", "2026-01-05T10:00:00Z"}}});
    // Both messages are stored once, ahead of the loop, so the views of both themes load the same
    // channel.
    const qint64 seq = state().messages.nextSeq++;
    state().messages.messages.push_back({seq,
                                         {{"id", QStringLiteral("m-%1").arg(seq)},
                                          {"channel_id", "c1"},
                                          {"author_id", botId},
                                          {"content", "Here is your report"},
                                          {"created_at", devserver::nextTimestamp()},
                                          {"embeds", embeds}}});
    postWithButtons("Roll again?", pickRow());
    for (const bool light : {false, true}) {
        // The palette is set before the view is created, so the view is built with the colors of
        // this round.
        AppColors::setPalette(paletteFor(AppThemeType::blue, light));
        const QString theme = light ? "light" : "dark";
        const auto view = openWithCommands();
        for (const int width : {1280, 900}) {
            view->resize(width, 760);
            // Waits like this one pass real time without moving the test's clock, so layout and
            // painting can settle before the grab.
            waitUntil([] { return false; }, 300);
            view->grab().save(QDir(dir).filePath("bot_embed_and_buttons_" + theme + "_" + QString::number(width) + ".png"));
        }
        type(QStringLiteral("/quiz"));
        // Interactions of the earlier round stay in the state, so the one just typed is number 1
        // in the dark round and number 2 in the light one.
        const int asked = int(started().size()) + 1;
        waitUntil([] { return false; }, 200);
        view->grab().save(QDir(dir).filePath("bot_strip_thinking_" + theme + ".png"));
        answer(asked, {{"type", "ephemeral"},
                       {"content", "You rolled **17**. Only you can see this roll."},
                       {"components", pickRow()}});
        settleUntil([&] { return view->commandStrip() && view->commandStrip()->answer()->answer().has_value(); });
        waitUntil([] { return false; }, 200);
        view->grab().save(QDir(dir).filePath("bot_strip_answer_" + theme + ".png"));
        // fromJson returns an optional that is dereferenced unchecked, so this form has to stay
        // one that it accepts.
        ComponentModal modal(*InteractionModal::fromJson(
            {{"custom_id", "f"},
             {"title", "Report a bad roll"},
             {"fields", Json::array({{{"custom_id", "die"}, {"label", "Which die?"}, {"placeholder", "d20"}, {"required", true}},
                                     {{"custom_id", "why"}, {"label", "What happened?"}, {"style", "paragraph"}}})}}));
        modal.show();
        // Submits while the required field "die" is still empty, so the picture shows the form
        // after an attempt with nothing filled in.
        modal.submit();
        waitUntil([] { return false; }, 100);
        modal.grab().save(QDir(dir).filePath("bot_modal_" + theme + ".png"));
        view->setRunningCommand(std::nullopt);
    }
    // The palette is shared by the whole process. Without this, tests that run later would draw
    // with the light palette of the last round.
    AppColors::setPalette(paletteFor(AppThemeType::blue, false));
}

} // namespace
