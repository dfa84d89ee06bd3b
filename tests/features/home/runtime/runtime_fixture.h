#pragma once

#include "core/push/push_messaging.h"
#include "core/push/push_service.h"
#include "core/services/friend_service.h"
#include "core/services/friend_store.h"
#include "core/services/presence_service.h"
#include "core/services/read_state_service.h"
#include "core/services/voice_presence_service.h"
#include "core/sound/file_sound_source.h"
#include "core/sound/sound_notification_service.h"
#include "core/sound/sound_sink.h"
#include "features/home/models/home_state.h"
#include "features/home/runtime/runtime_services.h"
#include "tests/features/home/services/home_fixture.h"

#include <QDateTime>

#include <memory>
#include <optional>

namespace belmiq::testing {

// Counts what would be played.
class CountingSoundSink : public SoundSink {
public:
    class Player : public SoundPlayer {
    public:
        explicit Player(int& plays) : _plays(plays) {}
        void setVolume(double) override {}
        void setLooping(bool) override {}
        void play(const PlayableSound&) override { ++_plays; }
        void stop() override {}

    private:
        int& _plays;
    };
    std::unique_ptr<SoundPlayer> createPlayer() override { return std::make_unique<Player>(plays); }

    int plays = 0;
};

// The home fixture with the runtime's services of this test, over its devservers and clock, and
// a home state of its own. Community 0 can be made the selected one.
class RuntimeTest : public HomeTest {
protected:
    void SetUp() override {
        HomeTest::SetUp();
        homeServices.emplace(services());
        friends = std::make_unique<FriendStore>(friendService, config, *tokens);
        services_.emplace(runtime());
    }

    void TearDown() override {
        settleRequests();
        HomeTest::TearDown();
    }

    RuntimeServices runtime() {
        return {readState, mentions, voicePresence, profiles, presence, *friends, push, sounds, muteStates, clock,
                [this] { return call; }};
    }

    // The selected community server, with its socket up.
    void selectCommunity(int index) {
        awaitTask(config.setCurrentCommunityBaseUrl(communityUrl(index)));
        ASSERT_TRUE(waitUntil([&] { return communities[size_t(index)]->events().authenticatedCount() == 1; }));
    }
    void connectCoreSocket() {
        awaitTask(config.coreWs()->connect());
        ASSERT_TRUE(waitUntil([&] { return server->events().authenticatedCount() == 1; }));
    }
    // A server of the state's list, served by community `index`.
    Server serverOf(const QString& id, int index, bool online = true) {
        Server made;
        made.id = id;
        made.name = id;
        made.apiUrl = communityUrl(index);
        made.online = online;
        return made;
    }
    void setServers(QList<Server> list) {
        state.update([&](HomeStateData& data) { data.servers = std::move(list); });
    }
    // Someone in a voice channel of community `index`.
    void seat(int index, const QString& userId, const QString& channelId) {
        devserver::VoiceState::Seat seat;
        seat.channelId = channelId;
        seat.user = {{"user_id", userId.toStdString()}, {"username", ("user " + userId).toStdString()},
                     {"avatar_url", ""}};
        // As by its last ping just now, so the server's sweep keeps it for the case.
        seat.lastPingMs = QDateTime::currentMSecsSinceEpoch();
        community(index).voice.seats.insert(userId, seat);
    }

    HomeState state{false};
    std::optional<HomeServices> homeServices;
    ReadStateService readState{config};
    VoicePresenceService voicePresence{config};
    PresenceService presence{config};
    FriendService friendService{config};
    std::unique_ptr<FriendStore> friends; // made once the session exists
    std::optional<RuntimeServices> services_; // subjects are made in SetUp, once this exists
    InertPushMessaging pushPlatform;
    PushService push{config, pushPlatform};
    CountingSoundSink sink;
    SoundNotificationService sounds{sink, std::make_unique<FileSoundSource>(),
                                    []() -> QCoro::Task<double> { co_return 0.5; }};
    MuteStateCache muteStates;
    VoiceCallState call;
};

} // namespace belmiq::testing
