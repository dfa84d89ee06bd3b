#include "tests/devserver/dev_server_user.h"
#include "tools/devserver/member_permissions.h"
#include "tools/devserver/provider_settings.h"

#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>
#include <memory>

using namespace belmiq::devserver;
using belmiq::devserver::testing::DevServerUser;

namespace {

// Every address-looking text anywhere in a JSON document.
void collectAddresses(const Json& value, QStringList& found) {
    static const QRegularExpression address(QStringLiteral(R"([a-z][a-z0-9+.-]*://[^\s"'<>]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    if (value.is_string()) {
        QRegularExpressionMatchIterator matches =
            address.globalMatch(QString::fromStdString(value.get<std::string>()));
        while (matches.hasNext())
            found << matches.next().captured();
    } else if (value.is_structured()) {
        for (const Json& element : value)
            collectAddresses(element, found);
    }
}

// The devserver as a user runs it by hand: the demo community on a port of its own, two accounts
// seated on it, one of which made a free server and an invite.
class LoopbackHosts : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.listen());
        ASSERT_TRUE(server.openDemoCommunity());
        ownPorts = {server.url().port(), server.communityUrl().port()};
    }

    // Fails on an address of `answer` that is not one of the devserver's own, leaving aside the
    // link a client asked about, which an answer may repeat.
    void expectOnlyOwnHosts(const QString& route, const Json& answer, const QString& askedAbout = {}) {
        QStringList addresses;
        collectAddresses(answer, addresses);
        for (const QString& text : addresses) {
            if (text == askedAbout)
                continue;
            EXPECT_TRUE(isOwn(QUrl(text))) << route.toStdString() << " names " << text.toStdString();
        }
    }
    bool isOwn(const QUrl& address) const {
        return address.host() == QLatin1String("127.0.0.1") && ownPorts.contains(address.port());
    }

    DevServer server;
    QSet<int> ownPorts;
};

// A one-file form as the app uploads it.
std::pair<QByteArray, QByteArray> fileForm(const QString& field, const QString& value) {
    const QByteArray boundary = "belmiq-form";
    QByteArray body = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + field.toUtf8() +
                      "\"\r\n\r\n" + value.toUtf8() + "\r\n";
    body += "--" + boundary +
            "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"face.png\"\r\n"
            "Content-Type: image/png\r\n\r\n\x89PNG-bytes\r\n--" +
            boundary + "--\r\n";
    return {"multipart/form-data; boundary=" + boundary, body};
}

// What an address answers to a plain GET, as a browser or the app's image loader asks.
struct Fetched {
    int status = 0;
    QString contentType;
    QByteArray body;
};
Fetched fetch(const QUrl& address) {
    QNetworkAccessManager network;
    std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(address)));
    belmiq::testing::waitUntil([&] { return reply->isFinished(); });
    return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
            reply->header(QNetworkRequest::ContentTypeHeader).toString(), reply->readAll()};
}

TEST_F(LoopbackHosts, NoAnswerNamesAHostOtherThanTheDevserversOwn) {
    DevServerUser owner(server, QStringLiteral("owner@example.test"));
    DevServerUser member(server, QStringLiteral("member@example.test"));
    for (DevServerUser* user : {&owner, &member})
        ASSERT_EQ(user->request("GET", "/me/servers").first, 200);
    const auto [created, madeServer] =
        owner.request("POST", "/servers", {{"name", "Caves"}, {"tier", "free"}, {"is_public", true}});
    ASSERT_EQ(created, 201);
    const QString freeServerId = QString::fromStdString(madeServer["server"]["id"].get<std::string>());
    server.state().members[owner.id.toStdString()] = {
        {"roles", Json::array({{{"permissions", grant::createInvite}}})}};
    const auto [invited, invite] = owner.request("POST", "/invites", Json::object());
    ASSERT_EQ(invited, 201);
    expectOnlyOwnHosts(QStringLiteral("POST /servers"), madeServer);
    expectOnlyOwnHosts(QStringLiteral("POST /invites"), invite);

    server.account().hosting.servers["h1"] = {{"owner_id", owner.id.toStdString()},
                                              {"status", {{"status", "suspended"}}}};

    const struct {
        DevServerUser& user;
        QByteArray method;
        QString path;
        Json body;
    } calls[] = {
        {owner, "GET", "/me/servers", nullptr},
        {member, "GET", "/me/servers", nullptr},
        {owner, "GET", "/servers/" + freeServerId, nullptr},
        {member, "GET", "/servers/discover?online=false", nullptr},
        {member, "GET", "/servers/discover/trending", nullptr},
        {member, "GET", "/invites/" + QString::fromStdString(invite.value("code", "")), nullptr},
        {member, "GET", "/giphy/trending", nullptr},
        {member, "GET", "/giphy/search?q=cat", nullptr},
        {owner, "POST", "/hosting/export/h1", Json::object()},
        {member, "POST", "/billing/sparks/checkout", {{"pack", "m"}}},
        {member, "POST", "/billing/sparks/checkout", {{"pack", "s"}, {"server_id", "s1"}}},
        {owner,
         "POST",
         "/billing/checkout",
         {{"server_id", "h1"},
          {"tier", "hosting_small"},
          {"interval", "monthly"},
          {"return_url", "belmiq://"}}},
        {owner, "POST", "/billing/portal", {{"return_url", "belmiq://"}, {"server_id", "h1"}}},
    };
    for (const auto& call : calls) {
        const QString route = call.method + ' ' + call.path;
        const auto [status, answer] = call.user.request(call.method, call.path, call.body);
        EXPECT_EQ(status, 200) << route.toStdString();
        expectOnlyOwnHosts(route, answer);
    }
}

// Uploads and the avatar made of one, link previews, call and voice grants, and every socket
// event that these cause on the core and community sockets of both users.
TEST_F(LoopbackHosts, NoAnswerOrEventOfFilesPreviewsOrCallsNamesAnotherHost) {
    DevServerUser owner(server, QStringLiteral("owner@example.test"));
    DevServerUser member(server, QStringLiteral("member@example.test"));
    DevServerUser ownerCommunity(server, QStringLiteral("owner@example.test"));
    DevServerUser memberCommunity(server, QStringLiteral("member@example.test"));
    for (DevServerUser* core : {&owner, &member})
        ASSERT_TRUE(core->connectSocket());
    for (DevServerUser* community : {&ownerCommunity, &memberCommunity})
        ASSERT_TRUE(community->connectSocket(server.communityUrl()));
    server.state().members[owner.id.toStdString()] = {
        {"roles", Json::array({{{"permissions", grant::all}}})}};

    const auto expectAnswer = [&](DevServerUser& user, const QByteArray& method, const QString& path,
                                  const Json& body, int wanted = 200) {
        const QString route = method + ' ' + path;
        const auto [status, answer] = user.request(method, path, body);
        EXPECT_EQ(status, wanted) << route.toStdString();
        expectOnlyOwnHosts(route, answer);
        return answer;
    };
    const auto expectUpload = [&](const QString& path, const QString& field, const QString& value,
                                  int wanted) {
        const auto [type, form] = fileForm(field, value);
        const auto [status, answer] = owner.requestBytes("POST", path, type, form);
        EXPECT_EQ(status, wanted) << path.toStdString();
        expectOnlyOwnHosts(QStringLiteral("POST ") + path, answer);
        return QString::fromStdString(answer.value("url", ""));
    };

    const QString avatar = expectUpload(QStringLiteral("/uploads/image"), QStringLiteral("purpose"),
                                        QStringLiteral("avatar"), 200);
    expectAnswer(owner, "GET", "/uploads/presign?key=" + QUrl::toPercentEncoding(avatar.mid(7)), nullptr);
    expectAnswer(owner, "PATCH", "/profiles/me", {{"avatar_url", avatar.toStdString()}});
    expectAnswer(member, "PATCH", "/profiles/me", {{"display_name", "Member"}});
    expectAnswer(member, "GET", "/profiles/" + owner.id, nullptr);
    expectAnswer(member, "POST", "/profiles/batch", {{"user_ids", Json::array({owner.id.toStdString()})}});

    const QString picture =
        expectUpload(QStringLiteral("/uploads"), QStringLiteral("channel_id"), QStringLiteral("c1"), 201);
    expectAnswer(owner, "POST", "/channels/c1/messages",
                 {{"content", "a picture"}, {"attachment_url", picture.toStdString()}}, 201);

    // A link the users wrote comes back in its preview; nothing else may come with it.
    const QString link = QStringLiteral("https://elsewhere.example/post/1");
    for (const QString& path : {QStringLiteral("/unfurl"), QStringLiteral("/oembed")}) {
        const QString asked = path + "?url=" + QUrl::toPercentEncoding(link);
        const auto [status, answer] = member.request("GET", asked);
        EXPECT_EQ(status, 200) << asked.toStdString();
        expectOnlyOwnHosts(QStringLiteral("GET ") + asked, answer, link);
    }

    ownerCommunity.send({{"type", "voice_join"},
                         {"channel_id", "c2"},
                         {"username", "owner"},
                         {"avatar_url", avatar.toStdString()}});
    expectAnswer(owner, "POST", "/livekit/token", {{"room", "channel_c2"}, {"username", "owner"}});
    const Json conversation = expectAnswer(owner, "POST", "/dm/conversations",
                                           {{"participant_ids", Json::array({member.id.toStdString()})}});
    expectAnswer(owner, "POST",
                 "/dm/conversations/" + QString::fromStdString(conversation.value("id", "")) + "/call",
                 Json::object());
    expectAnswer(member, "POST", "/billing/sparks/checkout", {{"pack", "m"}});
    ASSERT_EQ(member.request("POST", "/_test/sparks/pay", Json::object()).first, 200);

    EXPECT_TRUE(belmiq::testing::waitUntil([&] {
        return memberCommunity.count("new_message") == 1 &&
               memberCommunity.count("voice_presence_update") > 0 && member.count("call_state") == 1 &&
               member.count("sparks_credited") == 1;
    }));
    for (const DevServerUser* user : {&owner, &member, &ownerCommunity, &memberCommunity})
        for (const Json& event : user->events)
            expectOnlyOwnHosts(QStringLiteral("event ") + QString::fromStdString(event.value("type", "")),
                               event);
}

// Where the app opens or fetches what those answers name, the devserver answers itself: the GIFs
// with pictures, the export, checkout and portal links with a page that says what it stands for.
TEST_F(LoopbackHosts, EveryStandInAddressAnswersWithWhatTheAppExpectsThere) {
    DevServerUser owner(server, QStringLiteral("owner@example.test"));
    server.account().hosting.servers["h1"] = {{"owner_id", owner.id.toStdString()},
                                              {"status", {{"status", "suspended"}}}};
    const Json trending = owner.request("GET", "/giphy/trending").second;
    ASSERT_FALSE(trending.value("data", Json::array()).empty());
    const Json& gif = trending["data"][0];
    const struct {
        Json answer;
        const char* key;
        const char* type;
    } cases[] = {
        {gif, "url", "image/gif"},
        {gif, "previewUrl", "image/gif"},
        {owner.request("POST", "/hosting/export/h1", Json::object()).second, "download_url", "text/html"},
        {owner.request("POST", "/billing/sparks/checkout", {{"pack", "m"}}).second, "checkout_url",
         "text/html"},
        {owner.request("POST", "/billing/checkout", {{"server_id", "h1"}, {"tier", "hosting_small"}}).second,
         "checkout_url", "text/html"},
        {owner.request("POST", "/billing/portal", Json::object()).second, "portal_url", "text/html"},
    };
    for (const auto& c : cases) {
        const QUrl address(QString::fromStdString(c.answer.value(c.key, "")));
        SCOPED_TRACE(address.toString().toStdString());
        if (!isOwn(address)) {
            ADD_FAILURE() << "not the devserver's own address";
            continue;
        }
        const Fetched fetched = fetch(address);
        EXPECT_EQ(fetched.status, 200);
        EXPECT_TRUE(fetched.contentType.startsWith(QLatin1String(c.type)))
            << fetched.contentType.toStdString();
        if (fetched.contentType.startsWith(QLatin1String("image/")))
            EXPECT_FALSE(QImage::fromData(fetched.body).isNull());
        else
            EXPECT_TRUE(fetched.body.contains("stand-in")) << fetched.body.toStdString();
    }
}

// What scripts/run.sh sets for the app comes from the same list the devserver prints.
TEST_F(LoopbackHosts, EveryProviderSettingIsAStandInOfTheDevserver) {
    Json settings = Json::object();
    for (const auto& [key, value] : providerSettings(server.url()))
        settings[key.toStdString()] = value.toStdString();
    expectOnlyOwnHosts(QStringLiteral("provider settings"), settings);
}

} // namespace
