#include "core/l10n/translations.h"
#include "core/utils/json.h"
#include "tests/features/chat/e2e/chat_clients.h"
#include "tests/support/driver_process.h"
#include "tools/devserver/dev_server.h"
#include "tools/devserver/route_context.h"

#include <gtest/gtest.h>

using belmiq::Json;
using belmiq::testing::errorsOf;
using belmiq::testing::messageReading;
using belmiq::testing::shownMessages;

namespace {

const char* const kThreadId = "th-pie";

// A message of `authorId` stored straight into the community's channel; its id.
QString storeMessage(belmiq::devserver::DevServer& server, const QString& channelId, const QString& authorId,
                     const QString& content) {
    belmiq::devserver::MessageState& stored = server.community().messages;
    const qint64 seq = stored.nextSeq++;
    const QString id = QStringLiteral("m-%1").arg(seq);
    stored.messages.push_back({seq,
                               {{"id", id},
                                {"channel_id", channelId},
                                {"author_id", authorId},
                                {"content", content},
                                {"created_at", belmiq::devserver::nextTimestamp()}}});
    return id;
}

// The shown message whose body or covered text holds `text`, null for none.
Json messageHolding(const Json& state, const std::string& text) {
    for (const Json& message : shownMessages(state))
        if (message["text"].get<std::string>().find(text) != std::string::npos ||
            message["hidden"].dump().find(text) != std::string::npos)
            return message;
    return nullptr;
}

// Ada types commands in #general from the home screen by keys and Bob sees what they post; Bob,
// who holds no right, is refused a moderation command; then Ada searches the server for what
// Bob wrote and jumps from a hit into the thread that holds it.
TEST(e2eCommandsAndSearchTest, CommandsPostTheirResultAndASearchHitOpensItsThreadAtTheMessage) {
    belmiq::devserver::DevServer server;
    ASSERT_TRUE(server.listen());
    belmiq::testing::openGeneralChannel(server);
    const QString created = belmiq::devserver::nextTimestamp();
    server.community().channels.channels.push_back({{"id", kThreadId},
                                                    {"name", "pie talk"},
                                                    {"type", "text"},
                                                    {"visibility", "public"},
                                                    {"position", 0},
                                                    {"topic", ""},
                                                    {"category_id", nullptr},
                                                    {"parent_channel_id", "general"},
                                                    {"is_pinned", false},
                                                    {"is_archived", false},
                                                    {"created_at", created},
                                                    {"last_activity_at", created}});
    auto ada = belmiq::testing::signedInClient(server, QStringLiteral("ada"), QStringLiteral("Ada"));
    auto bob = belmiq::testing::signedInClient(server, QStringLiteral("bob"), QStringLiteral("Bob"));
    ASSERT_FALSE(HasFailure());
    for (const auto* client : {ada.get(), bob.get()})
        server.state().members[client->userId().toStdString()] = {
            {"user_id", client->userId()},
            {"nickname", client == ada.get() ? "Ada" : "Bob"},
            {"roles", Json::array()}};
    ASSERT_TRUE(belmiq::testing::openGeneral(*ada)) << ada->state().dump();
    ASSERT_TRUE(belmiq::testing::openGeneral(*bob)) << bob->state().dump();

    // "/shrug" goes out as the shrug. While the typed word names a command the first Return
    // takes it from the command list, the second sends it.
    ada->command("type composer_field /shrug");
    ada->command("key Return");
    ada->command("key Return");
    // Its arms' underscores pair up as the markup's italics, so it reads without them.
    const std::string shrug = "¯\\(ツ)/¯";
    ASSERT_TRUE(bob->waitForState([&](const Json& state) {
        const Json message = messageReading(state, shrug);
        return message.is_object() && message["author"] == "Ada";
    })) << bob->state().dump();
    EXPECT_EQ(server.community().messages.messages.front().message["content"], "¯\\_(ツ)_/¯");

    // A spoiler reaches Bob covered, and a click lifts the cover.
    ada->command("type composer_field /spoiler secret words");
    ada->command("key Return");
    Json covered;
    ASSERT_TRUE(bob->waitForState([&](const Json& state) {
        covered = messageHolding(state, "secret");
        return covered.is_object() && covered["hidden"] == Json({"secret words"});
    })) << bob->state().dump();
    EXPECT_EQ(covered["text"].get<std::string>().find("secret"), std::string::npos) << covered.dump();
    bob->command(QStringLiteral("click-at message_list %1 %2")
                     .arg(covered["hidden_at"][0].get<int>())
                     .arg(covered["hidden_at"][1].get<int>()));
    ASSERT_TRUE(bob->waitForState([&](const Json& state) {
        const Json shown = messageHolding(state, "secret");
        return shown.is_object() && shown["hidden"].empty() && shown["text"] == "secret words";
    })) << bob->state().dump();

    // "/spoiler" alone sends nothing and says why.
    ada->command("type composer_field /spoiler");
    ada->command("key Return");
    ada->command("key Return");
    const std::string empty = belmiq::l10n::tr(QStringLiteral("spoiler_empty")).toStdString();
    ASSERT_TRUE(ada->waitForState([&](const Json& state) { return state["notice"] == empty; }))
        << ada->state().dump();
    EXPECT_EQ(server.community().messages.messages.size(), 2u);

    // Bob may not lift time-outs: refused with the action's own text, and nothing is asked.
    bob->command("type composer_field /untimeout Ada");
    bob->command("key Return");
    ASSERT_TRUE(bob->waitForState([](const Json& state) {
        return state["chat"]["notice"] == "Could not remove the timeout";
    })) << bob->state().dump();
    EXPECT_EQ(server.api().requestCount("DELETE /members/" + ada->userId() + "/timeout"), 0);

    // Bob writes "apple pie" in #general by keys, and in the thread.
    bob->command("type composer_field apple pie");
    bob->command("key Return");
    ASSERT_TRUE(ada->waitForState([](const Json& state) {
        return messageReading(state, "apple pie").is_object();
    })) << ada->state().dump();
    const QString inThread =
        storeMessage(server, kThreadId, bob->userId(), QStringLiteral("more apple pie here"));

    ada->command("click chat_search_button");
    ada->command("type search_field apple");
    Json search;
    ASSERT_TRUE(ada->waitForState([&](const Json& state) {
        search = state["search"];
        return search.is_object() && search["shown"] == "results" && search["hits"].size() == 2 &&
               search["hits"][0]["author"] == "Bob";
    })) << ada->state().dump();
    EXPECT_EQ(search["status"], "2 RESULTS");
    ASSERT_EQ(search["groups"].size(), 2u);
    EXPECT_EQ(search["groups"][0]["key"], "general");
    EXPECT_EQ(search["groups"][0]["label"], "general");
    EXPECT_EQ(search["groups"][1]["key"], kThreadId);
    EXPECT_EQ(search["groups"][1]["label"], "pie talk");
    EXPECT_EQ(search["hits"][0]["text"], "apple pie");
    EXPECT_EQ(search["hits"][1]["text"], "more apple pie here");
    for (const Json& hit : search["hits"])
        EXPECT_EQ(hit["marked"], Json({"apple"})) << hit.dump();

    ada->command(QStringLiteral("click-row search_results ") + inThread);
    ASSERT_TRUE(ada->waitForState([&](const Json& state) {
        const Json shown = messageReading(state, "more apple pie here");
        return shown.is_object() && shown["key"] == inThread.toStdString() &&
               !messageReading(state, shrug).is_object();
    })) << ada->state().dump();
    EXPECT_EQ(errorsOf(*ada), "");
    EXPECT_EQ(errorsOf(*bob), "");
}

} // namespace
