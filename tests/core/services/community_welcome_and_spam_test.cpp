/*
 * Checks what the community server does by itself when a member joins or posts. The tests write
 * the settings straight into the server's state, then send plain requests as peer users and look
 * at the reply, the stored messages and the events on a socket. Settings, profiles and listening
 * sockets must be in place before the request that triggers the server, since the greeting or the
 * refusal is made while that request is handled.
 */
#include "tests/support/community_fixture.h"

#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::CommunityTest;
using belmiq::testing::PeerUser;

namespace {

// What the community server does by its own settings: greeting a new member and timing out a
// member who sends faster than its spam rule allows.
class CommunityWelcomeAndSpamTest : public CommunityTest {
protected:
    // Returns a reference into the running server's state, so an assignment through it changes the
    // server's settings without a request.
    Json& settings() { return state().membership.settings; }
    // Gives nullptr for a channel without messages, so a test must check the pointer before it
    // reads a field. The address is that of the message itself, not of an entry in the local list,
    // and so outlives this call.
    const Json* lastMessageIn(const QString& channelId) {
        const auto messages = state().messages.inChannel(channelId);
        return messages.isEmpty() ? nullptr : &messages.last()->message;
    }
};

TEST_F(CommunityWelcomeAndSpamTest, ANewMemberIsGreetedInTheWelcomeChannelWithTheirNameOnTheImage) {
    addTextChannel(QStringLiteral("lobby"));
    settings()["welcome_enabled"] = true;
    settings()["welcome_channel_id"] = "lobby";
    settings()["welcome_message"] = "Hi {username}, glad you came";
    // With a single image in the list, the attachment of the greeting is known in advance. The
    // overlay below is found by that same URL, so the two strings must match.
    settings()["welcome_image_urls"] = Json::array({"https://img.example/a.png"});
    settings()["welcome_mode"] = "name_on_image";
    settings()["welcome_image_overlays"] = {
        {"https://img.example/a.png",
         {{"x", 0.5}, {"y", 0.4}, {"size", 0.08}, {"text", "{username} joined {server}"}}}};
    // The watcher is a member with an open socket before anyone joins; an event sent earlier than
    // that would not reach it.
    PeerUser& watcher = addPeer(QStringLiteral("watcher@example.com"));
    watcher.becomeMember();
    ASSERT_TRUE(watcher.connectSocket());
    PeerUser& newcomer = addPeer(QStringLiteral("newcomer@example.com"));
    const QString name = QStringLiteral("Nell Newcomer");
    // Both names are set so that the test can tell which is used: the greeting must carry the
    // display name, and "nell" must not appear.
    community.state().profiles[newcomer.userId().toStdString()] = {{"username", "nell"},
                                                                   {"display_name", name}};

    EXPECT_EQ(newcomer.request("POST", QStringLiteral("/members/join"), Json::object()).first, 201);

    const Json* welcome = lastMessageIn(QStringLiteral("lobby"));
    ASSERT_NE(welcome, nullptr);
    EXPECT_EQ((*welcome)["is_system"], true);
    EXPECT_EQ((*welcome)["welcome_user_id"], newcomer.userId().toStdString());
    // {username} in the setting becomes the display name: "Hi {username}, glad you came" turns
    // into "Hi Nell Newcomer, glad you came". The overlay text gets the same replacement but keeps
    // {server} as it is.
    EXPECT_EQ((*welcome)["content"], ("Hi " + name + ", glad you came").toStdString());
    EXPECT_EQ((*welcome)["attachment_url"], "https://img.example/a.png");
    EXPECT_EQ((*welcome)["welcome_overlay"]["name"], name.toStdString());
    EXPECT_EQ((*welcome)["welcome_overlay"]["text"], (name + " joined {server}").toStdString())
        << "the server's name is the client's to fill";
    EXPECT_TRUE(watcher.waitForEvent(QStringLiteral("new_message"), [&](const Json& event) {
        return event["message"]["welcome_user_id"] == newcomer.userId().toStdString();
    }));
}

TEST_F(CommunityWelcomeAndSpamTest, NoWelcomeWhenItIsOffOrItsChannelIsGone) {
    addTextChannel(QStringLiteral("lobby"));
    // Breaks one condition at a time. The first join has greetings on but a channel that does not
    // exist; the second has a real channel but greetings off. Both joins still answer 201, so a
    // greeting that cannot be sent does not fail the join, and the one check at the end covers
    // both.
    settings()["welcome_enabled"] = true;
    settings()["welcome_channel_id"] = "gone";
    PeerUser& first = addPeer(QStringLiteral("first@example.com"));
    EXPECT_EQ(first.request("POST", QStringLiteral("/members/join"), Json::object()).first, 201);
    settings()["welcome_channel_id"] = "lobby";
    settings()["welcome_enabled"] = false;
    PeerUser& second = addPeer(QStringLiteral("second@example.com"));
    EXPECT_EQ(second.request("POST", QStringLiteral("/members/join"), Json::object()).first, 201);
    EXPECT_EQ(lastMessageIn(QStringLiteral("lobby")), nullptr);
}

TEST_F(CommunityWelcomeAndSpamTest, TheMessageOverTheSpamRateIsRefusedAndTimesTheSenderOutForTheRulesLength) {
    addTextChannel(QStringLiteral("lobby"));
    // Three messages in a minute are allowed, so the loop sends exactly three that must pass and
    // the fourth is the first over the rate.
    settings()["spam_max_messages_per_minute"] = 3;
    settings()["spam_timeout_seconds"] = 600;
    PeerUser& sender = addPeer(QStringLiteral("sender@example.com"));
    sender.becomeMember();
    ASSERT_TRUE(sender.connectSocket());
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(
            sender.request("POST", QStringLiteral("/channels/lobby/messages"), {{"content", "hello"}}).first,
            201)
            << "message " << i;
    const auto [status, refusal] =
        sender.request("POST", QStringLiteral("/channels/lobby/messages"), {{"content", "hello"}});
    EXPECT_EQ(status, 403);
    EXPECT_EQ(refusal["code"], "timed_out");
    EXPECT_EQ(refusal["reason"], "spam");
    // If "until" is missing, value() gives an empty text and the date is invalid. secsTo() then
    // returns 0, so the comparison with 600 fails plainly instead of throwing.
    const QDateTime until =
        QDateTime::fromString(QString::fromStdString(refusal.value("until", "")), Qt::ISODateWithMs);
    EXPECT_NEAR(QDateTime::currentDateTimeUtc().secsTo(until), 600, 5)
        << "the server's length, not the client's";
    EXPECT_EQ(state().messages.inChannel(QStringLiteral("lobby")).size(), 3) << "the fourth is not posted";
    // The event goes to the punished member's own socket too, so the client can learn of the
    // timeout without reading the refusal.
    EXPECT_TRUE(sender.waitForEvent(QStringLiteral("member_timed_out"), [&](const Json& event) {
        return event["user_id"] == sender.userId().toStdString() && event["reason"] == "spam";
    }));
}

} // namespace
