/*
 * Types slash commands into a channel and checks which interaction the community server is asked
 * to start. A test installs its bots first, then opens the channel and waits until the composer
 * knows their commands, because text sent earlier would find no command to run. A command whose
 * bot and required options are settled starts at once; otherwise a chooser or an options dialog
 * asks, and cancelling it leaves the text in the composer. A bot picked in the command list is
 * remembered for one run, and the last test checks the rule for that memory without any window.
 */
#include "core/l10n/translations.h"
#include "core/services/interaction_service.h"
#include "features/chat/widgets/commands/bot_chooser_dialog.h"
#include "features/chat/widgets/commands/command_options_dialog.h"
#include "features/chat/widgets/composer/composer_notice.h"
#include "tests/features/chat/services/chat_view_services_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::ChatViewServicesTest;
using belmiq::testing::PeerUser;
using belmiq::testing::waitUntil;

namespace {

// Bot commands typed in a channel: the bot settled, the missing options asked for, the command
// started on the community server instead of going out as text.
class ChatBotCommandsTest : public ChatViewServicesTest {
protected:
    // The commands started wait for a bot nobody plays: their polls end with the window.
    void TearDown() override {
        // One millisecond past the window, so that the polls still waiting find their time used
        // up.
        clock.advance(InteractionService::kWindowMs + 1);
        // The condition never holds, so this merely spends its time limit, giving the polls a
        // chance to end before the base class takes down what they use.
        waitUntil([] { return false; }, 50);
        ChatViewServicesTest::TearDown();
    }
    // A bot needs two entries: its own record with the commands it offers, and an installation
    // under the same id. Call this before opening the channel, as the tests here do.
    void installBot(const std::string& id, const std::string& name, Json commands) {
        community.state().bots[id] = {
            {"id", id}, {"name", name}, {"owner_id", "someone"}, {"commands", std::move(commands)}};
        state().botInstalls.installed.insert(QString::fromStdString(id),
                                             {{"bot_id", id}, {"permissions", 2}});
    }
    // Opens the channel and waits until exactly this many commands have arrived. A timeout fails
    // the test but still returns the view, so later checks run as well.
    std::unique_ptr<ChatView> openWithCommands(int count) {
        auto view = open("c1");
        EXPECT_TRUE(waitUntil([&] { return input->botCommands().size() == count; }));
        return view;
    }
    // The interactions the community was asked to start, oldest first.
    QList<Json> interactions() {
        QList<Json> started;
        for (const Json& interaction : state().botInstalls.interactions)
            started.append(interaction);
        // "ix-1", "ix-2"...: in the order they were started.
        std::sort(started.begin(), started.end(), [](const Json& a, const Json& b) {
            // Compares the number after "ix-" and not the text, in which "ix-10" would come before
            // "ix-2".
            return QString::fromStdString(a.value("id", "")).mid(3).toInt() <
                   QString::fromStdString(b.value("id", "")).mid(3).toInt();
        });
        return started;
    }
    // Finds the first visible top-level widget of the type, or null. A dialog that is closed but
    // not yet deleted does not count, so a null result can be waited for as the sign of closing.
    // The caller does not own the pointer.
    template <typename T> static T* shownDialog() {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<T*>(widget); found && found->isVisible())
                return found;
        return nullptr;
    }
};

// One required text option, so the words typed after the command are enough to fill it and no
// dialog is needed.
const Json kWeather = Json::array(
    {Json{{"name", "weather"},
          {"description", "Forecast"},
          {"options", Json::array({{{"name", "city"}, {"type", "string"}, {"required", true}}})}}});

TEST_F(ChatBotCommandsTest, ATypedArgumentRunsTheCommandWithoutADialog) {
    installBot("b-sky", "Sky", kWeather);
    const auto view = openWithCommands(1);
    // The capital, the double space and the trailing space are deliberate: the server must still
    // receive the command "weather" with the city "Oslo".
    type(QStringLiteral("/Weather  Oslo "));
    ASSERT_TRUE(waitUntil([&] { return interactions().size() == 1; }));
    const Json started = interactions().front();
    EXPECT_EQ(started.value("bot_id", ""), "b-sky");
    EXPECT_EQ(started.value("type", ""), "command");
    EXPECT_EQ(started.value("command", ""), "weather");
    EXPECT_EQ(started.value("channel_id", ""), "c1");
    EXPECT_EQ(started["options"], (Json{{"city", "Oslo"}}));
    EXPECT_EQ(composerText(), QString());
    EXPECT_EQ(shownDialog<CommandOptionsDialog>(), nullptr);
    // The command leaves no trace as a message, neither in the view nor as a send request.
    EXPECT_TRUE(view->messages().isEmpty());
    EXPECT_EQ(sendRequests("c1"), 0);
}

// A required member option without an argument: the dialog offers the server's members, and
// what the user runs is what the bot receives.
TEST_F(ChatBotCommandsTest, MissingOptionsAreAskedForAndCancellingKeepsTheText) {
    PeerUser& bob = addPeer(QStringLiteral("bob@example.org"));
    // Entered before the channel is opened, so that the view can load Bob along with the other
    // members.
    community.state().members[bob.userId().toStdString()] = {
        {"user_id", bob.userId()}, {"nickname", "Bob"}, {"roles", Json::array()}};
    installBot(
        "b-q", "Quartermaster",
        Json::array({Json{{"name", "promote"},
                          {"options", Json::array({{{"name", "who"}, {"type", "user"}, {"required", true}},
                                                   {{"name", "rank"}, {"type", "role"}},
                                                   {{"name", "where"}, {"type", "channel"}}})}}}));
    const auto view = openWithCommands(1);
    // The dialog lists members the view already has, so the command is typed only after they have
    // arrived.
    ASSERT_TRUE(waitUntil([&] { return !view->mentionSuggestions().isEmpty(); }));

    type(QStringLiteral("/promote"));
    CommandOptionsDialog* dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (dialog = shownDialog<CommandOptionsDialog>()) != nullptr; }));
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("command_options_cancel")),
                      Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return shownDialog<CommandOptionsDialog>() == nullptr; }));
    EXPECT_EQ(composerText(), QStringLiteral("/promote")) << "a cancelled dialog keeps the command";
    EXPECT_TRUE(interactions().isEmpty());

    type(QStringLiteral("/promote"));
    ASSERT_TRUE(waitUntil([&] { return (dialog = shownDialog<CommandOptionsDialog>()) != nullptr; }));
    auto* who = dialog->findChild<QComboBox*>(QStringLiteral("command_option_who"));
    ASSERT_NE(who, nullptr) << "the members come as a list";
    // An entry shows the nickname but carries the user id as its data, and that id is what the bot
    // receives below.
    EXPECT_EQ(who->itemText(who->findData(bob.userId())), QStringLiteral("Bob"));
    const int bobIndex = who->findData(bob.userId());
    ASSERT_GE(bobIndex, 0);
    EXPECT_NE(dialog->findChild<QLineEdit*>(QStringLiteral("command_option_rank")), nullptr)
        << "no role table was asked for: a text field";
    who->setCurrentIndex(bobIndex);
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("command_run")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return interactions().size() == 1; }));
    // The optional rank and channel were left blank and are absent from the options, rather than
    // sent as empty values.
    EXPECT_EQ(interactions().front()["options"], (Json{{"who", bob.userId()}}));
    EXPECT_EQ(composerText(), QString());
}

// Two bots offer /weather: the row picked in the command list settles it until a command runs;
// after that, or after picking another row, the chooser asks.
TEST_F(ChatBotCommandsTest, ThePickedBotRunsWithoutAskingUntilACommandRan) {
    installBot("b-sky", "Sky", kWeather);
    installBot("b-rain", "Rain", kWeather);
    const auto view = openWithCommands(2);

    // Emits what picking a row in the command list would. With two bots offering the same word,
    // this is what keeps the chooser from opening.
    emit input->slashCommandPicked(QStringLiteral("/weather"), QStringLiteral("b-rain"));
    type(QStringLiteral("/weather Bergen"));
    ASSERT_TRUE(waitUntil([&] { return interactions().size() == 1; }));
    EXPECT_EQ(interactions().back().value("bot_id", ""), "b-rain");
    EXPECT_FALSE(view->sendPipeline().botPick().has_value()) << "used up by the run";

    // The same word again, now without a pick, so the chooser must ask. Cancelling it starts
    // nothing, and the count stays at 1.
    type(QStringLiteral("/weather Oslo"));
    BotChooserDialog* chooser = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (chooser = shownDialog<BotChooserDialog>()) != nullptr; }));
    QTest::mouseClick(chooser->findChild<QPushButton*>(QStringLiteral("bot_chooser_cancel")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return shownDialog<BotChooserDialog>() == nullptr; }));
    EXPECT_EQ(composerText(), QStringLiteral("/weather Oslo"));
    EXPECT_EQ(interactions().size(), 1);

    // A pick of a built-in row clears the bot's; a pick whose word no longer begins the text
    // does not apply.
    emit input->slashCommandPicked(QStringLiteral("/weather"), QStringLiteral("b-sky"));
    // An empty bot id marks a built-in row and replaces the pick of "b-sky" made just before.
    emit input->slashCommandPicked(QStringLiteral("/roll"), QString());
    EXPECT_FALSE(view->sendPipeline().botPick().has_value());
    type(QStringLiteral("/weather Oslo"));
    ASSERT_TRUE(waitUntil([&] { return (chooser = shownDialog<BotChooserDialog>()) != nullptr; }));
    // Rows are looked up by their accessible name, so the test does not depend on the order in
    // which the chooser lists the bots.
    QAbstractButton* sky = nullptr;
    for (QAbstractButton* row : chooser->findChildren<QAbstractButton*>())
        if (row->objectName().startsWith(u"bot_choice_") && row->accessibleName() == u"Sky")
            sky = row;
    ASSERT_NE(sky, nullptr) << "each bot is listed by the name its commands carry";
    QTest::mouseClick(sky, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return interactions().size() == 2; }));
    EXPECT_EQ(interactions().back().value("bot_id", ""), "b-sky");
    EXPECT_EQ(interactions().back()["options"], (Json{{"city", "Oslo"}}));
}

TEST(BotPickTest, ThePickAppliesOnlyToItsOwnCommandWord) {
    const QList<BotCommand> matching = {BotCommand::fromJson({{"name", "weather"}, {"bot_id", "b-sky"}}),
                                        BotCommand::fromJson({{"name", "Weather"}, {"bot_id", "b-rain"}})};
    // The stored word has spaces around it and capitals, yet it must match "/weather": both sides
    // are compared trimmed and without regard to case.
    const BotPick rain{QStringLiteral("b-rain"), QStringLiteral(" /WEATHER ")};
    const auto chosen = [&](const std::optional<BotPick>& pick, const char* text) {
        const std::optional<BotCommand> command = rememberedChoice(matching, pick, QString::fromUtf8(text));
        return command ? command->botId : QStringLiteral("none");
    };
    EXPECT_EQ(chosen(rain, "/weather Bergen"), "b-rain");
    EXPECT_EQ(chosen(rain, "  /Weather"), "b-rain");
    // The whole first word has to match, so a longer word with the same beginning does not count,
    // nor does one without the slash.
    EXPECT_EQ(chosen(rain, "/weatherx Bergen"), "none");
    EXPECT_EQ(chosen(rain, "weather"), "none");
    EXPECT_EQ(chosen(std::nullopt, "/weather"), "none");
    EXPECT_EQ(chosen(BotPick{QString(), QStringLiteral("/weather")}, "/weather"), "none");
    // The word fits, but this bot is not among the matching commands, so there is no choice and no
    // fallback to another bot.
    EXPECT_EQ(chosen(BotPick{QStringLiteral("b-gone"), QStringLiteral("/weather")}, "/weather"), "none");
    EXPECT_FALSE(rememberedChoice({}, rain, QStringLiteral("/weather")).has_value());
}

} // namespace
