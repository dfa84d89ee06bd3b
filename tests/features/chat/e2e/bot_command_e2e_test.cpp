/*
 * Runs a devserver, two driven clients and a bot together and follows slash commands from the
 * composer to the bot and back. The bot is an ordinary peer user entered in the server's bot,
 * install and member records; it takes interactions off its socket and answers them over HTTP.
 * Client checks poll the JSON state each client reports, so a step starts only once the effect it
 * depends on is visible. The steps share one channel and one running count of handled
 * interactions, so their order matters.
 */
#include "core/utils/json.h"
#include "tests/features/chat/e2e/chat_clients.h"
#include "tests/support/community_fixture.h"
#include "tests/support/driver_process.h"
#include "tools/devserver/community_state.h"
#include "tools/devserver/dev_server.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>

using belmiq::Json;
using belmiq::testing::PeerUser;

namespace {

// The labels and custom ids are repeated in the test: clients must show "Paris" and "Rome" in this
// order, the click target ends in answer_paris, and the bot must be sent that same id. Json::array
// keeps the single row a list.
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
    // Registration uses the id the server gave the signed-in user, so _user has to be built before
    // this body runs.
    explicit QuizBot(belmiq::devserver::DevServer& server) : _server(server), _user(server, server, "quizbot@example.com") {
        const std::string id = _user.userId().toStdString();
        // The same id keys the bot record, the install and the membership, which ties all three to
        // the account whose socket hears the interactions.
        server.state().bots[id] = {{"id", id},
                                   {"name", "Quiz"},
                                   {"owner_id", "u-founder"},
                                   {"commands", Json::array({{{"name", "quiz"}, {"description", "A question"}},
                                                             {{"name", "secret"}, {"description", "A whisper"}}})}};
        server.community().botInstalls.installed.insert(_user.userId(), {{"bot_id", id}, {"permissions", 2}});
        server.state().members[id] = {{"user_id", id}, {"nickname", "Quiz"}, {"is_bot", true}};
    }
    // Bots hear interactions on the community's socket.
    bool connect() { return _user.connectSocket(_server.communityUrl()); }
    // The interaction the bot is asked next, once it arrived on the bot's socket.
    Json nextInteraction() {
        // Events pile up in the user's list and are not removed, so the count already handled
        // marks where the next one will be. After one interaction _handled is 1: the next call
        // waits for a list of two and reads index 1.
        const qsizetype seen = _handled;
        if (!_user.waitForEvent(QStringLiteral("interaction_create"), [&](const Json&) {
                return _user.eventsOf(QStringLiteral("interaction_create")).size() > seen;
            }))
            return nullptr;
        // The count advances only on success. A timeout returns null and leaves it alone, so a
        // later call still waits for the same entry; callers test is_object() before using the
        // result.
        return _user.eventsOf(QStringLiteral("interaction_create"))[_handled++]["interaction"];
    }
    // Returns only the HTTP status. The test expects 201 when the answer posts a new message and
    // 200 for an update or an ephemeral answer.
    int answer(const Json& interaction, const Json& body) {
        return _user.request("POST", "/interactions/" + QString::fromStdString(interaction.value("id", "")) + "/respond", body)
            .first;
    }

private:
    belmiq::devserver::DevServer& _server;
    PeerUser _user;
    qsizetype _handled = 0;
};

// Matches the whole text of a row, not a part of it.
bool showsMessage(const Json& state, const std::string& text) {
    return belmiq::testing::messageReading(state, text).is_object();
}

// The composer's list of commands offers one that reads `command`.
std::function<bool(const Json&)> offers(std::string command) {
    // Captured by value, because the returned function outlives the parameter.
    return [command](const Json& state) {
        // The chat must be an object before its suggestions are indexed; until then the answer is
        // simply no, and the wait goes on.
        if (!state["chat"].is_object())
            return false;
        for (const Json& text : state["chat"]["suggestions"])
            if (text.get<std::string>().find(command) != std::string::npos)
                return true;
        return false;
    };
}

// Also false while no chat is open, so a negated check alone does not prove that a channel is
// showing.
bool stripShown(const Json& state) {
    return state["chat"].is_object() && state["chat"]["strip"].is_object();
}

// A user runs a bot's slash command in a channel; the bot answers in public with buttons, which
// every member sees; the user presses one and both clients show the bot's edited answer. A
// private answer reaches only the user who ran the command.
TEST(e2eBotCommandTest, ASlashCommandsButtonsEditTheAnswerAndAPrivateAnswerStaysWithItsUser) {
    // Declared first so that it is destroyed last: the bot keeps a reference to it.
    belmiq::devserver::DevServer server;
    ASSERT_TRUE(server.listen());
    belmiq::testing::openGeneralChannel(server);
    QuizBot bot(server);
    ASSERT_TRUE(bot.connect());

    auto ada = belmiq::testing::signedInClient(server, QStringLiteral("ada"), QStringLiteral("Ada"));
    auto bob = belmiq::testing::signedInClient(server, QStringLiteral("bob"), QStringLiteral("Bob"));
    // An ASSERT inside a helper leaves only that helper. This check stops the test here if the
    // channel setup or a sign-in recorded a failure, before the clients are dereferenced.
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(belmiq::testing::openGeneral(*ada)) << ada->state().dump();
    ASSERT_TRUE(belmiq::testing::openGeneral(*bob)) << bob->state().dump();

    // The composer offers the bot's command as it is typed; Return takes the offer, then sends.
    ada->command("type composer_field /quiz");
    // Return acts on the offered command, so the offer has to be visible before the keys are sent.
    ASSERT_TRUE(ada->waitForState(offers("quiz"))) << ada->state().dump();
    ada->command("key Return");
    ada->command("key Return");
    ASSERT_TRUE(ada->waitForState(stripShown)) << ada->state().dump();
    const Json asked = bot.nextInteraction();
    ASSERT_TRUE(asked.is_object()) << ada->state().dump() << belmiq::testing::errorsOf(*ada);
    EXPECT_EQ(asked.value("type", ""), "command");
    EXPECT_EQ(asked.value("command", ""), "quiz");
    EXPECT_EQ(asked.value("user_id", ""), ada->userId().toStdString());
    ASSERT_EQ(bot.answer(asked, {{"type", "message"}, {"content", "Capital of France?"}, {"components", kQuizButtons}}), 201);

    // Answered in public with nothing private: the strip closes by itself and the question is
    // in both channels, with its buttons.
    const auto question = [](const Json& state) {
        // The strip condition matters for Ada, whose strip was open a moment ago; the same
        // predicate serves Bob, who ran nothing.
        const Json message = belmiq::testing::messageReading(state, "Capital of France?");
        return message.is_object() && message["buttons"] == Json::array({"Paris", "Rome"}) &&
               !stripShown(state);
    };
    ASSERT_TRUE(ada->waitForState(question)) << ada->state().dump() << ada->log().toStdString();
    ASSERT_TRUE(bob->waitForState(question)) << bob->state().dump();

    // The button is addressed by its custom id, not by its label.
    ada->command("click component_button_answer_paris");
    const Json pressed = bot.nextInteraction();
    ASSERT_TRUE(pressed.is_object()) << ada->state().dump() << ada->log().toStdString();
    EXPECT_EQ(pressed.value("type", ""), "component");
    EXPECT_EQ(pressed.value("custom_id", ""), "answer_paris");
    EXPECT_FALSE(pressed.value("message_id", "").empty());
    EXPECT_FALSE(pressed.contains("interaction_id")) << "a message's own button names its message";
    // The empty component list is what takes the buttons away, which the next predicate checks
    // along with the new text and the edited mark.
    ASSERT_EQ(bot.answer(pressed, {{"type", "update"}, {"content", "Paris is right!"}, {"components", Json::array()}}),
              200);
    const auto edited = [](const Json& state) {
        const Json message = belmiq::testing::messageReading(state, "Paris is right!");
        return message.is_object() && message["edited"] == true && message["buttons"].empty();
    };
    EXPECT_TRUE(ada->waitForState(edited)) << ada->state().dump();
    EXPECT_TRUE(bob->waitForState(edited)) << bob->state().dump();

    ada->command("type composer_field /secret");
    ASSERT_TRUE(ada->waitForState(offers("secret"))) << ada->state().dump();
    ada->command("key Return");
    ada->command("key Return");
    const Json whispered = bot.nextInteraction();
    ASSERT_TRUE(whispered.is_object());
    ASSERT_EQ(bot.answer(whispered, {{"type", "ephemeral"}, {"content", "Only Ada reads this"}}), 200);
    // An open strip is not enough, since it also shows before the bot has answered; the wait ends
    // when it holds the answer's text.
    ASSERT_TRUE(ada->waitForState([](const Json& state) {
        return stripShown(state) && state["chat"]["strip"]["answer"] == "Only Ada reads this";
    })) << ada->state().dump()
        << ada->log().toStdString();
    // Read after Ada's strip shows the answer, so the bot's reply has already gone through the
    // server by now.
    EXPECT_FALSE(showsMessage(ada->state(), "Only Ada reads this")) << "not posted in the channel";
    EXPECT_FALSE(showsMessage(bob->state(), "Only Ada reads this"));
    EXPECT_FALSE(stripShown(bob->state()));
    // Nobody else can fetch it, not even knowing the interaction.
    PeerUser cleo(server, server, "cleo@example.com");
    // Cleo sends the real interaction id, so the 404 does not come from a made-up one.
    EXPECT_EQ(cleo.request("GET", "/interactions/" + QString::fromStdString(whispered.value("id", "")) + "/ephemeral").first,
              404);
    // Checked last so that errors from any earlier step count.
    EXPECT_EQ(belmiq::testing::errorsOf(*ada), "");
    EXPECT_EQ(belmiq::testing::errorsOf(*bob), "");
}

} // namespace
