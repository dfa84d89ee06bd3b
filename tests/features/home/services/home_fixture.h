#pragma once

#include "core/api/api_client.h"
#include "core/config/app_mode_controller.h"
#include "core/models/rivovur_bookmark.h"
#include "core/services/community_ws_pool.h"
#include "core/services/dm_service.h"
#include "core/services/rivovur_server_store.h"
#include "features/home/models/home_state.h"
#include "features/home/screens/home_screen.h"
#include "features/home/services/home_services.h"
#include "features/home/services/home_voice.h"
#include "tests/support/two_communities_fixture.h"
#include "tests/support/wait.h"

#include <memory>

namespace belmiq::testing {

// The voice session as the home shell sees it, recording what it is asked.
class RecordingVoice : public HomeVoice {
public:
    bool isConnected() const override { return connectedTo.has_value(); }
    bool isJoining() const override { return joining; }
    std::optional<Json> connectedChannel() const override { return connectedTo; }
    void connectVoice(const Json& channel) override { joined << jsonToQString(channel["id"]); }
    void disconnectVoice() override {
        ++disconnects;
        connectedTo.reset();
    }
    void resyncAfterResume(const QString& reason) override { resyncs << reason; }
    void recoverVideosAfterResume() override { ++videoRecoveries; }

    std::optional<Json> connectedTo;
    bool joining = false;
    QStringList joined;
    QStringList resyncs;
    int disconnects = 0;
    int videoRecoveries = 0;
};

// The fixture's devserver is the core server; two community servers accept its sessions. The
// home screen runs over this test's own services, with the app's user signed in.
class HomeTest : public TwoCommunitiesTest {
protected:
    void SetUp() override {
        TwoCommunitiesTest::SetUp();
        RivovurServerStore::setInstance(&bookmarks);
        server->state().servers = Json::array();
    }

    void TearDown() override {
        screen.reset();
        // The pool reads the user's names on every server it connects to, with clients of its
        // own; those reads must end on this test's servers and clock.
        for (const QString& url : pool.pooledUrls()) {
            if (AppModeController::isRivovur())
                EXPECT_TRUE(waitUntil([&] { return lookupsAnswered(url); }));
            else
                EXPECT_TRUE(waitUntil([&] { return !mentions.patternsFor(url).isEmpty(); })) << url.toStdString();
        }
        settleRequests();
        pool.disconnectAll();
        RivovurServerStore::setInstance(nullptr);
        TwoCommunitiesTest::TearDown();
    }

    // A self-hosted server without a session gives the pool no names; its last read has come.
    bool lookupsAnswered(const QString& url) {
        for (const auto& community : communities)
            if (community->url().toString() == url)
                return community->api().requestCount(QStringLiteral("GET /profiles/me")) > 0;
        return true;
    }
    devserver::CommunityState& community(int index) { return communities[size_t(index)]->community(); }
    int communityRequests(int index, const QString& label) { return communities[size_t(index)]->api().requestCount(label); }

    // A server of the user's list, served by community `index` (or at `apiUrl`).
    void addServer(const QString& id, int index, bool online = true, std::optional<QString> apiUrl = {}) {
        const QString url = apiUrl.value_or(communityUrl(index));
        server->state().servers.push_back({{"id", id.toStdString()},
                                           {"name", ("Server " + id).toStdString()},
                                           {"owner_id", "someone-else"},
                                           {"api_url", url.toStdString()},
                                           {"online", online}});
        Json& list = server->state().serverLists[ownId()];
        if (!list.is_array())
            list = Json::array();
        list.push_back({{"server_id", id.toStdString()}, {"position", int(list.size())}, {"joined_at", "2026-01-01"}});
    }

    void addChannel(int index, const QString& id, const QString& type, qint64 position) {
        community(index).channels.channels.push_back({{"id", id.toStdString()},
                                                      {"name", id.toStdString()},
                                                      {"type", type.toStdString()},
                                                      {"visibility", "public"},
                                                      {"position", position},
                                                      {"category_id", nullptr},
                                                      {"topic", ""}});
    }

    HomeServices services() {
        return {config,   servers,   channels, pool,
                *tokens,  *preferences, bookmarks, dms,
                voice,    [this](const QString& key) { notices << key; },
                [this](RivovurBookmark bookmark) -> QCoro::Task<bool> {
                    signInPrompts << bookmark.url;
                    co_return false;
                }};
    }

    HomeScreen& openHome() {
        screen = std::make_unique<HomeScreen>(services());
        return *screen;
    }
    const HomeStateData& home() const { return screen->state().data(); }

    // Every request the home screen started has ended and every socket finished its handshake,
    // and that stays so for a few turns of the event loop: one step of a chain may start the next.
    void settleRequests() {
        const auto quiet = [&] {
            for (const auto& community : communities)
                if (config.apiClientFor(community->url().toString())->requestsInFlight() > 0 ||
                    community->events().authenticatedCount() != community->webSocketCount())
                    return false;
            const WsClient* socket = config.communityWs();
            return config.communityApi()->requestsInFlight() == 0 && config.coreApi()->requestsInFlight() == 0 &&
                   (!socket || socket->state() != WsConnectionState::connecting);
        };
        for (int calmTurns = 0; calmTurns < 20;) {
            ASSERT_TRUE(waitUntil(quiet));
            QCoreApplication::processEvents();
            calmTurns = quiet() ? calmTurns + 1 : 0;
        }
    }
    // The first load, any restore and channel choice have ended.
    bool settled() {
        const bool done = waitUntil([&] {
            const HomeStateData& data = home();
            return !data.loadingServers && data.restoreAttempted && !data.restoringServer && !data.channelsLoading &&
                   (!data.selectedServer || data.serverReachable.has_value());
        });
        settleRequests();
        return done;
    }

    CommunityWsPool pool{profiles, mentions};
    DMService dms{config};
    RivovurServerStore bookmarks;
    RecordingVoice voice;
    QStringList notices;
    QStringList signInPrompts;
    std::unique_ptr<HomeScreen> screen;
};

} // namespace belmiq::testing
