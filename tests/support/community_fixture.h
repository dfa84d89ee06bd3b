#pragma once

#include "tests/core/services/endpoints_fixture.h"
#include "tests/support/wait.h"

#include <QNetworkAccessManager>
#include <QWebSocket>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <vector>

namespace belmiq::testing {

// A member record of a community's state whose one role holds `permissions` (no role for 0).
// The role stands at `position`: by default above the roles a test makes, which a role right
// reaches only below its holder's highest.
inline constexpr qint64 kGrantedRolePosition = 50;
Json memberRecord(const std::string& userId, qint64 permissions = 0, qint64 position = kGrantedRolePosition);

// Another signed-in user of a devserver, speaking to it directly: requests with its own
// token and its own event socket, whose events it collects.
class PeerUser {
public:
    // Signed in on `issuer` (the core server, whose sessions `server` accepts), so that its
    // id differs from the app user's.
    PeerUser(devserver::DevServer& server, devserver::DevServer& issuer, const QString& email);
    // The same account as a session the app already holds, as another device of that user.
    PeerUser(devserver::DevServer& server, const QString& accessToken, const QString& userId);

    QString userId() const { return _userId; }
    // Puts the user on the server's member list with the permission bits, in a role at `position`.
    void becomeMember(qint64 permissions = 0, qint64 position = kGrantedRolePosition);
    // Opens the socket on the server's main port, unless told another address, and
    // authenticates; true once the server counts it as signed in.
    bool connectSocket(std::optional<QUrl> at = {});
    void sendFrame(const Json& frame);
    // Status and decoded body.
    std::pair<int, Json> request(const QByteArray& method, const QString& path, const Json& body = nullptr);
    // Sends a message to `channelId` and gives its id.
    QString post(const QString& channelId, const QString& content);

    // The events received so far, and those of one type.
    const QList<Json>& events() const { return _events; }
    QList<Json> eventsOf(const QString& type) const;
    // Waits until an event of `type` arrived for which `matches` holds.
    bool waitForEvent(const QString& type, const std::function<bool(const Json&)>& matches = {});

private:
    devserver::DevServer& _server;
    QString _token;
    QString _userId;
    QNetworkAccessManager _network;
    std::unique_ptr<QWebSocket> _socket;
    QList<Json> _events;
};

// The fixture's devserver is the core server; `community` is the selected community server,
// accepting the core's sessions. The app's user is signed in, with the community socket up.
class CommunityTest : public EndpointsTest {
protected:
    void SetUp() override;
    // Waits for fire-and-forget requests: they read the test's clock when they end.
    void TearDown() override;

    QString communityUrl() const { return community.url().toString(); }
    devserver::CommunityState& state() { return community.community(); }
    // The app user's own id on the community.
    QString userId() const { return QString::fromStdString(ownId()); }
    // Gives the app's user the permission bits on the community.
    void grant(qint64 bits);
    // A channel in the community's state, seen by everyone.
    void addTextChannel(const QString& id);
    void addVoiceChannel(const QString& id);
    // Another user of the community, signed in on the core server.
    PeerUser& addPeer(const QString& email);
    int requests(const QString& label) { return community.api().requestCount(label); }

    devserver::DevServer community{devserver::DevServerOptions{.sharedPathsAsCommunity = true}};
    std::vector<std::unique_ptr<PeerUser>> peers;
};

} // namespace belmiq::testing
