/*
 * Tests two community settings with Ada's and Bob's clients in the same general channel: a
 * member's own nickname and picture, and the message limit that leads to a timeout. In the first
 * test Bob changes his profile, the server's record is polled, and Ada's chat and member list must
 * then follow. In the second the limits are written straight into the server's state and Bob sends
 * messages until he is stopped. Expected states are polled, as they reach the clients some time
 * after the command.
 */
#include "core/utils/json.h"
#include "tests/features/chat/e2e/chat_clients.h"
#include "tests/features/servers/e2e/member_rows.h"
#include "tests/support/driver_process.h"

#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using belmiq::Json;
using belmiq::testing::DriverProcess;
using belmiq::testing::errorsOf;
using belmiq::testing::messageReading;

using belmiq::testing::listHolds;
using belmiq::testing::memberRowOf;

namespace {

class CommunitySettingsE2eTest : public belmiq::testing::GeneralChannelTest {
protected:
    // A reference into the server's live state: what a test assigns here is the rule the server
    // then applies.
    Json& settings() { return server.community().membership.settings; }
};

// Bob gives himself a nickname and a picture in the server settings' My profile; Ada's chat
// and members panel show both without a reload.
TEST_F(CommunitySettingsE2eTest, e2eANicknameAndAvatarSetInMyProfileShowInTheOthersChatAndMemberList) {
    QTemporaryDir folder;
    QImage picture(96, 96, QImage::Format_ARGB32);
    picture.fill(QColor(0xFF2E7D32));
    const QString photo = folder.filePath(QStringLiteral("bob.png"));
    ASSERT_TRUE(picture.save(photo, "PNG"));
    bob->command("type composer_field hello from bob");
    bob->command("key Return");
    ASSERT_TRUE(ada->waitForState([](const Json& state) {
        const Json message = messageReading(state, "hello from bob");
        // The starting point matters: the message first has to show "Bob" without a picture, so
        // that the later checks prove a change.
        return message.is_object() && message["author"] == "Bob" && message["author_picture"] == false;
    })) << ada->state().dump();

    bob->command("click server_options");
    bob->command("click server_settings");
    ASSERT_TRUE(bob->waitForState([](const Json& state) {
        const Json& settings = state["servers"]["server_settings"];
        // The settings open on My profile for Bob, so no tab has to be clicked before the nickname
        // field is used.
        return settings.is_object() && settings["title"] == "My profile";
    })) << bob->state().dump()
        << errorsOf(*bob);
    bob->command("click server_nickname");
    bob->command("type server_nickname Bobby");
    // The nickname is stored without a save click. It is kept in the member's record for this
    // community, and an absent one reads as an empty string.
    ASSERT_TRUE(belmiq::testing::waitUntil(
        [&] { return server.state().members[bob->userId().toStdString()].value("nickname", "") == "Bobby"; },
        DriverProcess::kWaitMs))
        << server.state().members[bob->userId().toStdString()].dump() << errorsOf(*bob);

    ASSERT_TRUE(ada->waitForState([](const Json& state) {
        // Looks up the same message as before, so a message already on screen has to take the new
        // name, not just later ones.
        const Json message = messageReading(state, "hello from bob");
        return message.is_object() && message["author"] == "Bobby";
    })) << ada->state().dump();
    const QString bobId = bob->userId();
    ASSERT_TRUE(ada->waitForState([&](const Json& state) {
        return listHolds(memberRowOf(state, bobId)["texts"], "Bobby");
    })) << ada->state()["members"].dump();
    // Counted just before the picture is set. The later check asks only for more than this, so it
    // does not depend on how many pictures a row normally holds.
    const int picturesBefore = memberRowOf(ada->state(), bobId)["pictures"].get<int>();

    // Dropping the file is not enough; the picture is stored only after it is saved in the editor.
    bob->command("drop community_avatar_drop " + photo);
    bob->command("click avatar_editor_save");
    ASSERT_TRUE(belmiq::testing::waitUntil(
        [&] { return server.state().members[bob->userId().toStdString()].value("avatar_url", "") != ""; },
        DriverProcess::kWaitMs))
        << errorsOf(*bob) << bob->state().dump();
    ASSERT_TRUE(ada->waitForState([](const Json& state) {
        const Json message = messageReading(state, "hello from bob");
        return message.is_object() && message["author_picture"] == true;
    })) << ada->state().dump();
    ASSERT_TRUE(ada->waitForState([&](const Json& state) {
        const Json row = memberRowOf(state, bobId);
        return row.is_object() && row["pictures"].get<int>() > picturesBefore;
    })) << ada->state()["members"].dump();
}

// The community allows three messages a minute: Bob's fourth is refused by the server, which
// puts him in timeout, and his composer gives way to the time-out banner.
TEST_F(CommunitySettingsE2eTest, e2eTheFourthMessageInAMinuteTimesTheSenderOutByTheServersRule) {
    // Set before the first message, so all of them fall under the rule. A timeout of 600 seconds
    // leaves ample room to observe it before it runs out.
    settings()["spam_max_messages_per_minute"] = 3;
    settings()["spam_timeout_seconds"] = 600;
    for (int i = 1; i <= 3; ++i) {
        const std::string text = "quick " + std::to_string(i);
        bob->command(QStringLiteral("type composer_field ") + QString::fromStdString(text));
        bob->command("key Return");
        // Each message must reach Ada before the next is sent, which shows that all three were
        // accepted and not merely typed.
        ASSERT_TRUE(ada->waitForState([&](const Json& state) {
            return messageReading(state, text).is_object();
        })) << ada->state().dump();
    }
    // The limit is inclusive: with 3 allowed, the third message still leaves Bob free, and the
    // fourth trips the rule.
    EXPECT_EQ(bob->state()["chat"]["timed_out"], false);
    bob->command("type composer_field quick 4");
    bob->command("key Return");
    ASSERT_TRUE(bob->waitForState([](const Json& state) { return state["chat"]["timed_out"] == true; }))
        << bob->state().dump();
    // The server must also have noted why, so that a timeout with another cause would not pass.
    EXPECT_EQ(server.community().messages.timeouts[bob->userId().toStdString()]["reason"], "spam");
    EXPECT_TRUE(messageReading(ada->state(), "quick 4").is_null()) << "the fourth was not posted";
}

} // namespace
