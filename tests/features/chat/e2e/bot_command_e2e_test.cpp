#include "core/utils/json.h"
#include "tests/features/chat/e2e/general_channel.h"
#include "tests/support/community_fixture.h"
#include "tests/support/driver_process.h"
#include "tools/devserver/community_state.h"
#include "tools/devserver/dev_server.h"

#include <gtest/gtest.h>

using belmiq::Json;
using belmiq::testing::PeerUser;

namespace {

class BotCommandClient : public belmiq::testing::DriverProcess {
public:
    explicit BotCommandClient(const QUrl& server)
        : DriverProcess(QStringLiteral(BELMIQ_CHAT_E2E_DRIVER), server) {}
};

const Json kQuizButtons = Json::array({{{"type", "row"},
                                        {"components", Json::array({{{"type", "button"},
                                                                     {"label", "Paris"},
                                                                     {"style", "primary"},
                                                                     {"custom_id", "answer_paris"}},
                                                                    {{"type", "button"},
                                                                     {"label", "Rome"},
                                                                     {"style", "secondary"},
                                                                     {"custom_id", "answer_rome"}}})}}});

// The bot, a user of its own with its socket up, installed on the community with two commands.
class QuizBot {
public:
    explicit QuizBot(belmiq::devserver::DevServer& server) : _server(server), _user(server, server, "quizbot@example.com") {
        const std::string id = _user.userId().toStdString();
        server.state().bots[id] = {{"id", id},
                                   {"name", "Quiz"},
                                   {"owner_id", "u-founder"},
                                   {"commands", Json::array({{{"name", "quiz"}, {"description", "A question"}},
                                                             {{"name", "secret"}, {"description", "A whisper"}}})}};
        server.community().botInstalls.installed.insert(_user.userId(), {{"bot_id", id}, {"permissions", 2}});
        server.state().members[id] = {{"user_id", id}, {"nickname", "Quiz"}, {"is_bot", true}};
    }
    bool connect() { return _user.connectSocket(); }
    // The interaction the bot is asked next, once it arrived on the bot's socket.
    Json nextInteraction() {
        const qsizetype seen = _handled;
        if (!_user.waitForEvent(QStringLiteral("interaction_create"), [&](const Json&) {
                return _user.eventsOf(QStringLiteral("interaction_create")).size() > seen;
            }))
            return nullptr;
        return _user.eventsOf(QStringLiteral("interaction_create"))[_handled++]["interaction"];
    }
    int answer(const Json& interaction, const Json& body) {
        return _user.request("POST", "/interactions/" + QString::fromStdString(interaction.value("id", "")) + "/respond", body)
            .first;
    }

private:
    belmiq::devserver::DevServer& _server;
    PeerUser _user;
    qsizetype _handled = 0;
};

bool showsMessage(const Json& state, const std::string& content) {
    for (const Json& message : state["messages"])
        if (message["content"] == content)
            return true;
    return false;
}

// A user runs a bot's slash command in a channel; the bot answers in public with buttons, which
// every member sees; the user presses one and both clients show the bot's edited answer. A
// private answer reaches only the user who ran the command.
TEST(e2eBotCommandTest, ASlashCommandsButtonsEditTheAnswerAndAPrivateAnswerStaysWithItsUser) {
    belmiq::devserver::DevServer server;
    ASSERT_TRUE(server.listen());
    belmiq::testing::addGeneralChannel(server);
    server.state().servers.push_back({{"id", "e2e"}, {"name", "e2e"}, {"owner_id", "u-founder"}});
    QuizBot bot(server);
    ASSERT_TRUE(bot.connect());

    BotCommandClient ada(server.url());
    BotCommandClient bob(server.url());
    ASSERT_TRUE(ada.ready()) << ada.log().toStdString();
    ASSERT_TRUE(bob.ready()) << bob.log().toStdString();
    ada.command("open general");
    bob.command("open general");
    const auto offersCommands = [](const Json& state) { return state["commands"] == 2; };
    ASSERT_TRUE(ada.waitForState(offersCommands)) << ada.state().dump();
    ASSERT_TRUE(bob.waitForState(offersCommands)) << bob.state().dump();

    ada.command("type /quiz");
    ada.command("send");
    ASSERT_TRUE(ada.waitForState([](const Json& state) { return state["strip"]["shown"] == true; })) << ada.state().dump();
    const Json asked = bot.nextInteraction();
    ASSERT_TRUE(asked.is_object());
    EXPECT_EQ(asked.value("type", ""), "command");
    EXPECT_EQ(asked.value("command", ""), "quiz");
    EXPECT_EQ(asked.value("user_id", ""), ada.userId().toStdString());
    ASSERT_EQ(bot.answer(asked, {{"type", "message"}, {"content", "Capital of France?"}, {"components", kQuizButtons}}), 201);

    // Answered in public with nothing private: the strip closes by itself and the question is
    // in both channels, with its buttons.
    const auto question = [](const Json& state) {
        for (const Json& message : state["messages"])
            if (message["content"] == "Capital of France?")
                return message["buttons"] == Json::array({"Paris", "Rome"}) && state["strip"]["shown"] == false;
        return false;
    };
    ASSERT_TRUE(ada.waitForState(question)) << ada.state().dump() << ada.log().toStdString();
    ASSERT_TRUE(bob.waitForState(question)) << bob.state().dump();

    ada.command("press Paris");
    const Json pressed = bot.nextInteraction();
    ASSERT_TRUE(pressed.is_object()) << ada.state().dump() << ada.log().toStdString();
    EXPECT_EQ(pressed.value("type", ""), "component");
    EXPECT_EQ(pressed.value("custom_id", ""), "answer_paris");
    EXPECT_FALSE(pressed.value("message_id", "").empty());
    EXPECT_FALSE(pressed.contains("interaction_id")) << "a message's own button names its message";
    ASSERT_EQ(bot.answer(pressed, {{"type", "update"}, {"content", "Paris is right!"}, {"components", Json::array()}}),
              200);
    const auto edited = [](const Json& state) {
        for (const Json& message : state["messages"])
            if (message["content"] == "Paris is right!")
                return message["edited"] == true && message["buttons"].empty();
        return false;
    };
    EXPECT_TRUE(ada.waitForState(edited)) << ada.state().dump();
    EXPECT_TRUE(bob.waitForState(edited)) << bob.state().dump();

    ada.command("type /secret");
    ada.command("send");
    const Json whispered = bot.nextInteraction();
    ASSERT_TRUE(whispered.is_object());
    ASSERT_EQ(bot.answer(whispered, {{"type", "ephemeral"}, {"content", "Only Ada reads this"}}), 200);
    ASSERT_TRUE(ada.waitForState([](const Json& state) { return state["strip"]["answer"] == "Only Ada reads this"; }))
        << ada.state().dump() << ada.log().toStdString();
    EXPECT_FALSE(showsMessage(ada.state(), "Only Ada reads this")) << "not posted in the channel";
    EXPECT_FALSE(showsMessage(bob.state(), "Only Ada reads this"));
    EXPECT_EQ(bob.state()["strip"]["shown"], false);
    // Nobody else can fetch it, not even knowing the interaction.
    PeerUser cleo(server, server, "cleo@example.com");
    EXPECT_EQ(cleo.request("GET", "/interactions/" + QString::fromStdString(whispered.value("id", "")) + "/ephemeral").first,
              404);
}

} // namespace
