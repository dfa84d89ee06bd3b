#pragma once

#include "core/livekit/room_client.h"
#include "features/voice/services/share/screen_share_announcement.h"
#include "features/voice/services/share/screen_share_session.h"
#include "rtcweave/desktop_capture_probe.h"
#include "rtcweave/native/gst_webrtc_engine.h"
#include "rtcweave/web_rtc.h"
#include "tests/features/voice/media_room_join.h"

#include <QCoro/QCoroTimer>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>

namespace belmiq::testing {

using belmiq::devserver::Json;

// Ada shares into a room of the devserver's media double where bob watches; the engine's screen
// is its test pattern.
class ShareRoomFixture : public ::testing::Test {
protected:
    explicit ShareRoomFixture(bool testSources = true)
        : engine(rtcweave::native::EngineOptions{true, testSources, 440.0, "appsink"}) {
        rtcweave::WebRTC::resetForTesting();
    }
    ~ShareRoomFixture() override { rtcweave::WebRTC::resetForTesting(); }

    void SetUp() override {
        waitOutTheFirstFrame();
        ASSERT_TRUE(server.listen());
        QObject::connect(
            &bob, &RoomClient::trackSubscribed, &bob,
            [this](const QString& identity, const QString& sid, const rtcweave::TrackPtr& track) {
                if (track->kind == u"video")
                    bobsVideo.append(identity + u'|' + sid);
            });
        adaId = join(ada, "ada@example.com");
        join(bob, "bob@example.com");
    }

    void TearDown() override {
        share.reset();
        ada.disconnect();
        bob.disconnect();
        EXPECT_TRUE(waitUntil([this] { return engine.openPeerCount() == 0; }, 10000));
        rtcweave::DesktopCaptureProbe::setTimingForTesting({});
    }

    // A share takes its size from the capture's first frame, which it waits 1.5 s for; a loaded
    // machine can take longer to deliver it, and the share then goes out without its size. Here
    // the probe's clock moves 1 ms for each of its 50 ms pauses: the frame gets over a minute.
    static void waitOutTheFirstFrame() {
        auto pauses = std::make_shared<qint64>(0);
        rtcweave::DesktopCaptureProbe::setTimingForTesting({[pauses] { return *pauses; },
                                                            [pauses](qint64 ms) -> QCoro::Task<> {
                                                                ++*pauses;
                                                                co_await QCoro::sleepFor(
                                                                    std::chrono::milliseconds(ms));
                                                            }});
    }

    QString join(RoomClient& client, const char* email) {
        return joinMediaRoom(server, network, client, QString::fromLatin1(email));
    }

    ScreenShareSession& makeShare() {
        ScreenShareHooks hooks;
        hooks.room = [this] { return &ada; };
        hooks.mayStream = [this] { return mayStream; };
        hooks.voiceState = [this](bool sharing) { voiceStates.append(sharing); };
        hooks.notice = [this](const QString& text) { notices.append(text); };
        hooks.started = [this] { ++startSounds; };
        // A copy: g++ 12 moves from a member named in co_return.
        hooks.loadOptions = [this]() -> QCoro::Task<ScreenShareOptions> { co_return ScreenShareOptions(saved); };
        hooks.saveOptions = [this](ScreenShareOptions options) -> QCoro::Task<bool> {
            saved = options;
            ++saves;
            co_return true;
        };
        if (picker)
            hooks.pickSource =
                [this](ScreenShareOptions) -> QCoro::Task<std::optional<ScreenShareSelection>> {
                co_return *picker;
            };
        hooks.windowCursorSupported = windowCursor;
        share = std::make_unique<ScreenShareSession>(std::move(hooks));
        return *share;
    }

    // What bob knows of ada's share: the screen-share publication and the announced layers.
    const RoomTrackPublication* adasShareAtBob() const {
        const RoomParticipant* seen = bob.remoteParticipant(adaId);
        return seen ? seen->track(RoomTrackSource::screenShare) : nullptr;
    }
    const RoomTrackPublication* adasSoundAtBob() const {
        const RoomParticipant* seen = bob.remoteParticipant(adaId);
        return seen ? seen->track(RoomTrackSource::screenShareAudio) : nullptr;
    }
    QString adasAnnouncementAtBob() const {
        const RoomParticipant* seen = bob.remoteParticipant(adaId);
        return seen ? seen->attribute(QString::fromLatin1(kScreenShareAttribute)) : QString();
    }
    int adasSharePublications() const {
        int count = 0;
        for (const RoomTrackPublication& track : ada.localParticipant().tracks)
            count += track.source == RoomTrackSource::screenShare;
        return count;
    }

    // How long the media double may take to carry a change of ada's share to bob on a loaded
    // machine (a renegotiation of bob's subscriber connection at most); a wait that holds ends
    // at once.
    static constexpr int kCarriedMs = 60000;

    rtcweave::native::GstWebRtcEngine engine;
    devserver::DevServer server;
    QNetworkAccessManager network;
    RoomClient ada;
    RoomClient bob;
    QString adaId;
    QStringList bobsVideo;
    bool mayStream = true;
    bool windowCursor = true;
    std::optional<std::optional<ScreenShareSelection>> picker;
    ScreenShareOptions saved;
    int saves = 0;
    int startSounds = 0;
    QList<bool> voiceStates;
    QStringList notices;
    std::unique_ptr<ScreenShareSession> share;
};

} // namespace belmiq::testing
