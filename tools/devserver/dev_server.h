#pragma once

#include "tools/devserver/account_state.h"
#include "tools/devserver/account_settings_routes.h"
#include "tools/devserver/api_routes.h"
#include "tools/devserver/auth_module.h"
#include "tools/devserver/community_state.h"
#include "tools/devserver/demo_state.h"
#include "tools/devserver/event_hub.h"
#include "tools/devserver/self_hosted_module.h"
#include "tools/devserver/sign_in_routes.h"
#include "tools/devserver/rewards_routes.h"
#include "tools/devserver/sparks_routes.h"
#include "tools/devserver/staff_routes.h"
#include "tools/devserver/key_directory_state.h"
#include "tools/devserver/update_routes.h"
#include "tools/devserver/media_room_double.h"
#include "tools/devserver/marble_world_routes.h"

#include <QHttpServer>
#include <QObject>
#include <QSslCertificate>
#include <QUrl>

#include <optional>

namespace belmiq::devserver {

struct DevServerOptions {
    qint64 tokenLifetimeSeconds = 900;
    int refreshDelayMs = 0;
    // Serve HTTPS and WSS with a self-signed certificate made at start.
    bool tls = false;
    // Run as a self-hosted server: its own accounts with passwords, registration and "/info".
    bool selfHosted = false;
    // Answer the paths that the core and a community server both have (GET "/settings", the
    // "/emojis" family) as a community server, not as the core server.
    bool sharedPathsAsCommunity = false;
    // The media-room double's API key and secret, which sign its room tokens as a media server's
    // key pair does; an empty secret is replaced by a random one made at start.
    MediaRoomKeys roomKeys = {};
};

// HTTP and WebSocket on one loopback port, over the in-memory demo state: sign-in and
// refresh, the signed-in API, the event socket and the test controls.
class DevServer : public QObject {
    Q_OBJECT
public:
    explicit DevServer(DevServerOptions options = {}, QObject* parent = nullptr);
    ~DevServer() override;

    // Listens on 127.0.0.1; port 0 picks a free one. Returns false when it cannot listen.
    bool listen(quint16 port = 0);
    // http:// or https://.
    QUrl url() const;
    quint16 port() const { return _port; }
    // The certificate served in TLS mode.
    std::optional<QSslCertificate> certificate() const { return _certificate; }

    DemoState& state() { return _state; }
    // Serves the demo community from this server itself, on a port of its own, and puts every
    // account on it, for running the app by hand. From then on, sockets on the main port are
    // core sockets and those on the community's port community sockets. False when the port
    // cannot be opened.
    bool openDemoCommunity();
    // Gives the open demo community the game channel "tabletop", run by the first account seated
    // in the community, so that a user who signs up by hand reaches the tabletop.
    void openDemoTable();
    // Where the community is served: the demo community's own port once it is open, else this
    // server's port, which answers as the core and the community server both.
    QUrl communityUrl() const;
    // Puts `count` more servers on every account's list, all served by the open demo community,
    // which gains `channelsEach` text channels for each: a large account for timing the app.
    void seedServers(int count, int channelsEach);
    // The community server's areas: channels, messages, read state, reactions, voice.
    CommunityState& community() { return _community; }
    // The core server's account areas: profile batches, health, people, friends.
    AccountState& account() { return _account; }
    // Moves the hosting clock on (0 stops it where it stands), and the servers whose build has
    // come to a running server go online.
    void advanceHostingClock(qint64 seconds);
    // The core server's key directory.
    KeyDirectoryState& keys() { return _keys; }
    AuthModule& auth() { return _auth; }
    ApiRoutes& api() { return _api; }
    EventHub& events() { return _events; }
    // The self-hosted side; its routes answer only in self-hosted mode.
    SelfHostedModule& selfHosted() { return _selfHosted; }
    AccountSettingsRoutes& accountSettings() { return _accountSettings; }
    SparksRoutes& sparks() { return _sparks; }
    RewardsRoutes& rewards() { return _rewards; }
    StaffRoutes& staff() { return _staff; }
    SignInRoutes& signIn() { return _signIn; }
    // The download site of directly installed copies.
    UpdateDownloads& updates() { return _updates; }
    MediaRoomDouble& media() { return _media; }
    // The core server's world game.
    MarbleWorldRoutes& world() { return _world; }
    // Serves the users signed in on `issuer` too, as a community server of that core server.
    void acceptTokensOf(const DevServer& issuer) { _auth.acceptTokensOf(issuer._auth); }
    int webSocketCount() const { return _events.socketCount(); }

private:
    void addRoutes();
    void addCaptureRoutes();
    void acceptWebSockets();
    SocketRoles socketRolesAt(quint16 port) const;

    QHttpServer _http;
    quint16 _port = 0;
    quint16 _communityPort = 0;
    DemoState _state = DemoState::seeded();
    CommunityState _community;
    AccountState _account;
    KeyDirectoryState _keys;
    AuthModule _auth;
    ApiRoutes _api;
    EventHub _events;
    SelfHostedModule _selfHosted{_auth, _state};
    bool _selfHostedMode = false;
    bool _sharedPathsAsCommunity = false;
    AccountSettingsRoutes _accountSettings{_auth};
    SparksRoutes _sparks{_auth, _state, _events.core(), [this] { return url(); }};
    RewardsRoutes _rewards{_auth, _events.core(), _sparks.balances, _sparks.wallets, _state};
    StaffRoutes _staff{_auth};
    SignInRoutes _signIn{_auth, _state};
    UpdateDownloads _updates;
    MediaRoomDouble _media;
    MarbleWorldRoutes _world{_auth, _state, _events.core()};
    std::optional<QSslCertificate> _certificate;
};

} // namespace belmiq::devserver
