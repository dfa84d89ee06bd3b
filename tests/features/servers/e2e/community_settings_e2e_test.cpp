#include "core/utils/json.h"
#include "tests/features/chat/e2e/chat_clients.h"
#include "tests/support/driver_process.h"

#include <gtest/gtest.h>

using belmiq::Json;
using belmiq::testing::DriverProcess;
using belmiq::testing::errorsOf;
using belmiq::testing::messageReading;

namespace {

// The texts on the user's row of the members panel; null while the row is not shown.
Json memberTexts(const Json& state, const QString& userId) {
    if (!state["members"].is_object())
        return nullptr;
    for (const Json& row : state["members"]["rows"])
        if (belmiq::jsonToQString(row["key"]).endsWith(u'_' + userId))
            return row["texts"];
    return nullptr;
}

bool holds(const Json& texts, const std::string& text) {
    return texts.is_array() && std::find(texts.begin(), texts.end(), Json(text)) != texts.end();
}

class CommunitySettingsE2eTest : public belmiq::testing::GeneralChannelTest {
protected:
    Json& settings() { return server.community().membership.settings; }
};

// Bob gives himself a nickname in the server settings' My profile; Ada's chat and members
// panel show it without a reload.
TEST_F(CommunitySettingsE2eTest, e2eANicknameSetInMyProfileShowsInTheOthersChatAndMemberList) {
    bob->command("type composer_field hello from bob");
    bob->command("key Return");
    ASSERT_TRUE(ada->waitForState([](const Json& state) {
        const Json message = messageReading(state, "hello from bob");
        return message.is_object() && message["author"] == "Bob";
    })) << ada->state().dump();

    bob->command("click server_options");
    bob->command("click server_settings");
    ASSERT_TRUE(bob->waitForState([](const Json& state) {
        const Json& settings = state["servers"]["server_settings"];
        return settings.is_object() && settings["title"] == "My profile";
    })) << bob->state().dump()
        << errorsOf(*bob);
    bob->command("click server_nickname");
    bob->command("type server_nickname Bobby");
    ASSERT_TRUE(belmiq::testing::waitUntil(
        [&] { return server.state().members[bob->userId().toStdString()].value("nickname", "") == "Bobby"; },
        DriverProcess::kWaitMs))
        << server.state().members[bob->userId().toStdString()].dump() << errorsOf(*bob);

    ASSERT_TRUE(ada->waitForState([](const Json& state) {
        const Json message = messageReading(state, "hello from bob");
        return message.is_object() && message["author"] == "Bobby";
    })) << ada->state().dump();
    const QString bobId = bob->userId();
    ASSERT_TRUE(ada->waitForState([&](const Json& state) {
        return holds(memberTexts(state, bobId), "Bobby");
    })) << ada->state()["members"].dump();
}

// The community allows three messages a minute: Bob's fourth is refused by the server, which
// puts him in timeout, and his composer gives way to the time-out banner.
TEST_F(CommunitySettingsE2eTest, e2eTheFourthMessageInAMinuteTimesTheSenderOutByTheServersRule) {
    settings()["spam_max_messages_per_minute"] = 3;
    settings()["spam_timeout_seconds"] = 600;
    for (int i = 1; i <= 3; ++i) {
        const std::string text = "quick " + std::to_string(i);
        bob->command(QStringLiteral("type composer_field ") + QString::fromStdString(text));
        bob->command("key Return");
        ASSERT_TRUE(ada->waitForState([&](const Json& state) {
            return messageReading(state, text).is_object();
        })) << ada->state().dump();
    }
    EXPECT_EQ(bob->state()["chat"]["timed_out"], false);
    bob->command("type composer_field quick 4");
    bob->command("key Return");
    ASSERT_TRUE(bob->waitForState([](const Json& state) { return state["chat"]["timed_out"] == true; }))
        << bob->state().dump();
    EXPECT_EQ(server.community().messages.timeouts[bob->userId().toStdString()]["reason"], "spam");
    EXPECT_TRUE(messageReading(ada->state(), "quick 4").is_null()) << "the fourth was not posted";
}

} // namespace
