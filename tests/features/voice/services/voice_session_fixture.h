#pragma once

#include "core/l10n/translations.h"
#include "core/livekit/belmiq_voice_client.h"
#include "core/utils/pending_network_work.h"
#include "core/livekit/voice_token_cache.h"
#include "core/services/channel_service.h"
#include "core/services/device_settings_store.h"
#include "core/services/dm_call_service.h"
#include "core/services/moderation_service.h"
#include "core/services/profile_service.h"
#include "core/services/settings_service.h"
#include "core/services/voice_presence_service.h"
#include "features/voice/services/voice_session.h"
#include "tests/support/community_fixture.h"

#include <QAbstractEventDispatcher>
#include <QNetworkReply>

namespace belmiq::testing {

inline constexpr qint64 kVoiceConnect = 128;
inline constexpr qint64 kVoiceSpeak = 256;

// The app user's voice session over this test's services, against the community devserver and
// its media-room double. Rooms carry signalling only (no media connections), so publishing the
// microphone fails and a join with Speak goes on listen-only.
class VoiceSessionTest : public CommunityTest {
protected:
    void SetUp() override {
        CommunityTest::SetUp();
        deviceSettings = std::make_unique<DeviceSettingsStore>(
            preferences.get(), std::make_unique<FileDeviceSettingsBlobs>(dir.filePath("device_settings")));
        DeviceSettingsStore::setInstance(deviceSettings.get());
        SettingsService::resetImportState();
        VoiceTokenCache::clear();
        RoomClientOptions options;
        options.media = false;
        client.setRoomOptions(options);
        // Members hold only what the test grants them, beyond seeing and writing.
        community.state().everyonePermissions = 0x1 | 0x2 | 0x1000 | 0x2000;
        addVoiceChannel(QStringLiteral("v1"));
        addVoiceChannel(QStringLiteral("v2"));
        grant(kVoiceConnect | kVoiceSpeak);
        session = std::make_unique<VoiceSession>(services());
        HomeVoiceHooks hooks;
        hooks.moveRequested = [this](const QString& channelId) { moves << channelId; };
        session->attachView(&view, hooks);
    }

    void TearDown() override {
        if (session)
            awaitTask(session->disconnect(true));
        session.reset();
        // The beacons of left rooms run on this test's clock and server.
        EXPECT_TRUE(waitUntil([] { return VoiceSession::cleanupsRunning() == 0; }));
        VoiceTokenCache::clear();
        DeviceSettingsStore::setInstance(nullptr);
        SettingsService::resetImportState();
        CommunityTest::TearDown();
    }

    VoiceSessionServices services() {
        return {config,
                channels,
                profiles,
                presence,
                moderation,
                calls,
                *tokens,
                client,
                [this](const QString& text) { notices << text; },
                [this](SoundType type) { sounds << type; },
                [this](const QString& event, const Json& properties) {
                    events << QString::fromStdString(properties.dump()).prepend(event + ' ');
                },
                {}};
    }

    Json channelMap(const QString& id) const { return {{"id", id}, {"name", id}, {"type", "voice"}}; }

    // Runs `task` to its end, moving the test's clock on in `stepMs` steps while it waits.
    void driveToEnd(QCoro::Task<> task, qint64 stepMs = 250, qint64 limitMs = 200000) {
        bool done = false;
        auto runner = [](QCoro::Task<> t, bool& flag) -> QCoro::Task<> {
            co_await std::move(t);
            flag = true;
        }(std::move(task), done);
        qint64 moved = 0;
        while (!done && moved < limitMs) {
            waitUntil([&] { return done; }, 20);
            settle();
            if (!done) {
                clock.advance(stepMs);
                moved += stepMs;
            }
        }
        ASSERT_TRUE(done) << "the join never ended";
        awaitTask(std::move(runner));
    }

    // Moves the clock on by `ms` in small steps, letting the sockets answer in between (a room
    // whose pings go unanswered for 15 s takes itself for lost).
    void pass(qint64 ms, qint64 stepMs = 250) {
        for (qint64 moved = 0; moved < ms; moved += stepMs) {
            settle();
            clock.advance(std::min(stepMs, ms - moved));
            waitUntil([] { return false; }, 10);
        }
    }

    // Lets the session's work run out before the clock moves on: on a loaded machine an answer
    // can take longer than a step, and a wait for it must not read as time passing on the
    // session's clock. The network work is counted (HTTP runs on Qt's own thread); what the
    // answers set off runs here, until the event loop has nothing left. What the server holds on
    // purpose never ends: once waited for in vain, it no longer holds the clock back.
    void settle() {
        waitUntil([&] { return PendingNetworkWork::count() <= heldWork; }, 1000);
        heldWork = PendingNetworkWork::count();
        QAbstractEventDispatcher* events = QAbstractEventDispatcher::instance();
        for (int turn = 0; turn < 1000 && events->processEvents(QEventLoop::AllEvents); ++turn)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void join(const QString& channelId) {
        driveToEnd(session->connectToVoice(channelMap(channelId), std::nullopt));
    }

    // On the community's media-room double, or on the one of `base`.
    Json mediaControl(const QString& path, const Json& body = Json::object(), const QString& base = {}) {
        QNetworkRequest request(QUrl((base.isEmpty() ? communityUrl() : base) + path));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        std::unique_ptr<QNetworkReply> reply(
            body.is_null() ? network.get(request)
                           : network.post(request, QByteArray::fromStdString(body.dump())));
        // The double answers at once; a loaded machine can still take seconds to carry it.
        waitUntil([&] { return reply->isFinished(); }, 20000);
        const Json answer = Json::parse(reply->readAll().toStdString(), nullptr, false);
        return answer.is_discarded() ? Json() : answer;
    }
    Json roomsReport(const QString& base = {}) {
        return mediaControl(QStringLiteral("/_test/livekit/rooms"), nullptr, base);
    }
    bool seated(const QString& channelId) {
        return state().voice.seats.contains(userId()) &&
               state().voice.seats.value(userId()).channelId == channelId;
    }

    void setting(const QString& key, const QString& value) { ASSERT_TRUE(deviceSettings->set(key, value)); }

    std::unique_ptr<DeviceSettingsStore> deviceSettings;
    ChannelService channels{config};
    ProfileService profiles{config};
    VoicePresenceService presence{config};
    ModerationService moderation{config};
    DmCallService calls{[this] { return config.coreApi(); }};
    BelmiqVoiceClient client;
    QObject view;
    QNetworkAccessManager network;
    std::unique_ptr<VoiceSession> session;
    QStringList notices;
    QList<SoundType> sounds;
    QStringList events;
    QStringList moves;
    int heldWork = 0; // requests the server holds on purpose, as settle() last found them
};

} // namespace belmiq::testing
