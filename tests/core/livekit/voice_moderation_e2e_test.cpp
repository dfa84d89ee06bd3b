#include "tests/core/livekit/voice_clients.h"
#include "tests/support/wait.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <algorithm>

using belmiq::Json;
using namespace belmiq::testing;

namespace {

// Ada owns the demo community and Bob is a member; both sit in voice channel "v1" beside an
// empty "v2". Each is the whole app in its own process, with a test tone for a microphone.
class e2eVoiceModerationTest : public VoiceClientsTest {
protected:
    void SetUp() override {
        VoiceClientsTest::SetUp();
        ASSERT_FALSE(HasFailure());
        addVoiceChannel(server, "v2", "lounge three");
        for (const char* name : {"ada", "bob"}) {
            const QString email = QString::fromLatin1(name) + QStringLiteral("@example.com");
            server.auth().signIn(email);
            const std::string id = server.auth().accountIdByEmail(email).value_or(QString()).toStdString();
            server.state().members[id] = {{"user_id", id}, {"roles", Json::array()}};
        }
        const QString adaId =
            server.auth().accountIdByEmail(QStringLiteral("ada@example.com")).value_or(QString());
        (*server.state().server(QStringLiteral("s1")))["owner_id"] = adaId.toStdString();
        // Ada chose a top hat and a katana before her welcome beanie came; Bob wears the beanie.
        server.rewards().users[adaId.toStdString()]["hat"] = "top_hat";
        server.rewards().users[adaId.toStdString()]["weapon"] = "katana";
        // Both clients' microphones play tones, which the server would mark as speech.
        announceSpeakers("v1", {});
        ada = startVoiceClient(server, QStringLiteral("ada"), kAdaToneHz);
        bob = startVoiceClient(server, QStringLiteral("bob"), kBobToneHz);
        ASSERT_FALSE(HasFailure());
        ada->command(joinCommand("v1"));
        bob->command(joinCommand("v1"));
        for (DriverProcess* each : {ada.get(), bob.get()})
            ASSERT_TRUE(each->waitForState([&](const Json& s) {
                return inRoom(s) && listsMember(s, "v1", ada->userId()) &&
                       listsMember(s, "v1", bob->userId());
            })) << each->state().dump()
                << errorsOf(*each);
        ASSERT_TRUE(ada->waitForState([](const Json& s) { return hearsPitch(s, kBobToneHz); }))
            << ada->state().dump();
    }

    void TearDown() override {
        EXPECT_EQ(errorsOf(*ada), "");
        EXPECT_EQ(errorsOf(*bob), "");
    }

    static QString rowOf(const char* channelId, const QString& userId) {
        return QStringLiteral("member:") + QString::fromLatin1(channelId) + u':' + userId;
    }
    static bool menuOffers(const Json& state, const char* button) {
        const Json& menu = voiceOf(state)["member_menu"];
        return menu.is_array() && std::find(menu.begin(), menu.end(), Json(button)) != menu.end();
    }
    static bool marked(const Json& state, const char* channelId, const QString& userId, const char* mark) {
        for (const Json& member : voiceOf(state)["members"].value(channelId, Json::array()))
            if (member["user"] == userId.toStdString())
                return std::find(member["marks"].begin(), member["marks"].end(), Json(mark)) !=
                       member["marks"].end();
        return false;
    }

    // The "hat" or "weapon" drawn on a member's row under the channel; null for none or no such row.
    static Json cosmeticOn(const Json& state, const char* channelId, const QString& userId,
                           const char* kind) {
        for (const Json& member : voiceOf(state)["members"].value(channelId, Json::array()))
            if (member["user"] == userId.toStdString())
                return member[kind];
        return nullptr;
    }

    static bool speaks(const Json& state, const char* channelId, const QString& userId) {
        for (const Json& member : voiceOf(state)["members"].value(channelId, Json::array()))
            if (member["user"] == userId.toStdString())
                return member["speaking"] == true;
        return false;
    }
    // The media server tells a channel's room who speaks, as it does from their sound; from the
    // first call on, the test's word stands for the room in place of the clients' test tones.
    void announceSpeakers(const char* channelId, const QStringList& identities) {
        QNetworkRequest request(QUrl(server.url().toString() + QStringLiteral("/_test/livekit/speakers")));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        Json speakers = Json::array();
        for (const QString& identity : identities)
            speakers.push_back({{"identity", identity.toStdString()}, {"level", 0.8}});
        const Json body = {{"room", std::string("channel_") + channelId}, {"speakers", speakers}};
        QNetworkReply* reply = network.post(request, QByteArray::fromStdString(body.dump()));
        EXPECT_TRUE(waitUntil([&] { return reply->isFinished(); }));
        reply->deleteLater();
    }

    static constexpr const char* kModeration[] = {"voice_member_server_mute", "voice_member_server_deafen",
                                                  "voice_member_disconnect", "voice_member_kick",
                                                  "voice_member_ban"};

    QNetworkAccessManager network;
    std::unique_ptr<DriverProcess> ada;
    std::unique_ptr<DriverProcess> bob;
};

TEST_F(e2eVoiceModerationTest, TheOwnerServerMutesMovesAndKicksFromTheColumnAndAMemberCannot) {
    const QString adaId = ada->userId();
    const QString bobId = bob->userId();

    // Bob's column shows the hat Ada wears and the weapon she holds on her row in the room,
    // beside his own hat on his.
    EXPECT_TRUE(bob->waitForState([&](const Json& s) {
        return cosmeticOn(s, "v1", adaId, "hat") == "top_hat" &&
               cosmeticOn(s, "v1", adaId, "weapon") == "katana" &&
               cosmeticOn(s, "v1", bobId, "hat") == "beanie" &&
               cosmeticOn(s, "v1", bobId, "weapon").is_null();
    })) << bob->state().dump();

    // The room hears Ada: Bob's column rings her row, not his.
    EXPECT_FALSE(speaks(bob->state(), "v1", adaId));
    announceSpeakers("v1", {adaId});
    EXPECT_TRUE(bob->waitForState([&](const Json& s) { return speaks(s, "v1", adaId); }))
        << bob->state().dump();
    EXPECT_FALSE(speaks(bob->state(), "v1", bobId));

    // Bob has no rights: Ada's row in his room offers him her volume alone, and does not move
    // when he drags it.
    bob->command(QStringLiteral("click-right-row channel_list_rows ") + rowOf("v1", adaId));
    ASSERT_TRUE(bob->waitForState([](const Json& s) { return menuOffers(s, "voice_member_volume"); }))
        << bob->state().dump() << errorsOf(*bob);
    for (const char* entry : kModeration)
        EXPECT_FALSE(menuOffers(bob->state(), entry)) << entry << " in " << bob->state().dump();
    bob->command("key Escape");
    ASSERT_TRUE(bob->waitForState([](const Json& s) { return voiceOf(s)["member_menu"].is_null(); }))
        << bob->state().dump();
    const QString bobDrag =
        QStringLiteral("drag-row channel_list_rows ") + rowOf("v1", adaId) + QStringLiteral(" v2");
    bob->command(bobDrag);
    ASSERT_TRUE(bob->waitForState([&](const Json& s) { return inputMs(s, bobDrag) > 0; })) << errorsOf(*bob);

    // Ada server-mutes Bob from his row: his microphone goes off, he is told, and her column marks it.
    ada->command(QStringLiteral("click-right-row channel_list_rows ") + rowOf("v1", bobId));
    ASSERT_TRUE(ada->waitForState([](const Json& s) { return menuOffers(s, "voice_member_server_mute"); }))
        << ada->state().dump() << errorsOf(*ada);
    for (const char* entry : kModeration)
        EXPECT_TRUE(menuOffers(ada->state(), entry)) << entry << " in " << ada->state().dump();
    ada->command("click voice_member_server_mute");
    ASSERT_TRUE(bob->waitForState([](const Json& s) { return inRoom(s) && !micOn(s); }))
        << bob->state().dump();
    EXPECT_TRUE(bob->waitForState([](const Json& s) {
        return s["notice"] == "You have been server muted by a moderator";
    })) << bob->state().dump();
    ASSERT_TRUE(ada->waitForState([](const Json& s) { return voiceOf(s)["hears"] == false; }))
        << ada->state().dump();
    EXPECT_TRUE(ada->waitForState([&](const Json& s) {
        return marked(s, "v1", bobId, "voice_server_muted_tooltip");
    })) << ada->state().dump();

    // Ada drags Bob onto v2: both columns list him there and his session joined that room.
    ada->command(QStringLiteral("drag-row channel_list_rows ") + rowOf("v1", bobId) + QStringLiteral(" v2"));
    for (DriverProcess* each : {ada.get(), bob.get()})
        EXPECT_TRUE(each->waitForState([&](const Json& s) {
            return listsMember(s, "v2", bobId) && !listsMember(s, "v1", bobId);
        })) << each->state().dump();
    EXPECT_TRUE(bob->waitForState([](const Json& s) {
        return inRoom(s) &&
               voiceOf(s)["panel"]["channel"].get<std::string>().find("lounge three") != std::string::npos;
    })) << bob->state().dump();
    EXPECT_EQ(server.community().voice.seats.value(bobId).channelId, "v2");
    EXPECT_EQ(server.community().voice.seats.value(adaId).channelId, "v1") << "Bob's drag moved nobody";

    // And kicks him from his row under v2, once she confirms.
    ada->command(QStringLiteral("click-right-row channel_list_rows ") + rowOf("v2", bobId));
    ASSERT_TRUE(ada->waitForState([](const Json& s) { return menuOffers(s, "voice_member_kick"); }))
        << ada->state().dump();
    ada->command("click voice_member_kick");
    ada->command("click kick_confirm");
    EXPECT_TRUE(belmiq::testing::waitUntil(
        [&] { return !server.state().members.contains(bobId.toStdString()); }, DriverProcess::kWaitMs));
}

} // namespace
