#pragma once

#include "core/models/screen_share_options.h"
#include "features/voice/services/share/screen_share_change.h"
#include "features/voice/services/share/screen_share_overload_guard.h"
#include "features/voice/services/share/screen_share_profile.h"
#include "features/voice/services/share/screen_share_audio_stats.h"
#include "features/voice/services/share/screen_share_metrics.h"
#include "features/voice/services/share/screen_share_stats.h"
#include "features/voice/services/share/screen_share_viewer_reports.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

namespace rtcweave {
class MediaStreamNative;
class MediaStreamTrackNative;
struct StatsReport;
} // namespace rtcweave

namespace belmiq {

class RoomClient;
class VoiceSession;
struct RoomPublishOptions;

// What the user picked in the source picker.
struct ScreenShareSelection {
    QString sourceId;
    QString name;
    bool isWindow = false;
    ScreenShareOptions options;
};

// What a share needs of the voice session around it and of the screens.
struct ScreenShareHooks {
    std::function<RoomClient*()> room;
    // The session's rights hold Stream (or Administrator).
    std::function<bool()> mayStream;
    // Tells the channel's members whether the user shares (a channel target only).
    std::function<void(bool sharing)> voiceState;
    std::function<void(const QString& text)> notice;
    std::function<void()> started; // the start sound
    // The source picker; none means the user cancelled. Without a picker the platform chooses.
    std::function<QCoro::Task<std::optional<ScreenShareSelection>>(ScreenShareOptions saved)> pickSource;
    // While sharing: the picker in its manage mode, opened on the running source, and the
    // quality dialog (`cursorSupported`: the running source can draw the cursor).
    std::function<QCoro::Task<std::optional<ScreenShareSelection>>(
        ScreenShareOptions saved, std::optional<QString> currentSourceId, bool currentIsWindow)>
        pickNewSource;
    std::function<QCoro::Task<std::optional<ScreenShareOptions>>(ScreenShareOptions saved, bool cursorSupported)>
        askQuality;
    std::function<QCoro::Task<ScreenShareOptions>()> loadOptions;
    std::function<QCoro::Task<bool>(ScreenShareOptions options)> saveOptions;
    // A share of `durationMs` ended by the user or with the room, with what it measured (null
    // before its first sample): the rating survey may follow.
    std::function<void(qint64 durationMs, const Json& metrics)> ended;
    // Window capture can draw the cursor.
    bool windowCursorSupported = true;
};

// The user's own share in the voice room: starting it (picker, capture, publishing the video and
// the sound, the sender plan, the announcement, the process priority), changing it and ending it.
class ScreenShareSession : public QObject {
    Q_OBJECT
public:
    // The track name of a share's sound; its stereo Opus, 128 kbit/s and no DTX hold for every
    // share sound, the first and one added later.
    static constexpr auto kAudioTrackName = "screen_share_audio";
    static constexpr int kAudioMaxBitrate = 128000;

    explicit ScreenShareSession(ScreenShareHooks hooks, QObject* parent = nullptr);
    ~ScreenShareSession() override;

    // The source picker the start asks; without one the platform chooses the screen.
    void setSourcePicker(
        std::function<QCoro::Task<std::optional<ScreenShareSelection>>(ScreenShareOptions)> pick) {
        _hooks.pickSource = std::move(pick);
    }
    bool hasSourcePicker() const { return bool(_hooks.pickSource); }
    // The dialogs that change a running share (see ScreenShareHooks).
    void setEndedHook(decltype(ScreenShareHooks::ended) ended) { _hooks.ended = std::move(ended); }
    void setChangeDialogs(decltype(ScreenShareHooks::pickNewSource) pickNewSource,
                          decltype(ScreenShareHooks::askQuality) askQuality) {
        _hooks.pickNewSource = std::move(pickNewSource);
        _hooks.askQuality = std::move(askQuality);
    }
    // The share of the process's voice session, made on first use and wired to its room.
    static ScreenShareSession& of(VoiceSession& session);

    // Starts a share when none runs, else ends it; never fails. A toggle while a start is still
    // capturing or publishing does nothing.
    QCoro::Task<> toggle();
    QCoro::Task<> end();
    // The room went away underneath the share: drop the tracks, nothing left to unpublish.
    // `ended`: the user left the room, so the share counts as ended (not a rejoin).
    QCoro::Task<> forgetRoom(bool ended);
    // While sharing, with no change running: the quality dialog's or the manage picker's
    // choice, saved and then applied (a cancelled dialog changes nothing).
    QCoro::Task<> changeQuality();
    QCoro::Task<> changeSource();
    // Settings changed (quality dialog, overload guard): `forceEncoderApply` keeps the capture.
    QCoro::Task<> applyChange(ScreenShareOptions options, bool forceEncoderApply = false,
                              std::optional<QString> sourceId = std::nullopt, bool isWindow = false);

    bool sharing() const { return _sharing; }
    bool starting() const { return _starting; }
    bool changing() const { return _changing; }
    const std::optional<ScreenShareCaptureState>& capture() const { return _capture; }
    const std::optional<std::pair<ScreenShareProfile, QSize>>& appliedProfile() const { return _profile; }
    std::shared_ptr<rtcweave::MediaStreamTrackNative> videoTrack() const { return _video; }
    std::shared_ptr<rtcweave::MediaStreamTrackNative> audioTrack() const { return _audio; }
    std::shared_ptr<rtcweave::MediaStreamNative> stream() const { return _stream; }
    // The picture of a share publication in `room` for the share views: the user's own capture,
    // or the stream the room received for a remote one; null while its track has not arrived.
    static std::shared_ptr<rtcweave::MediaStreamNative> shareStream(const RoomClient& room,
                                                                    const QString& identity,
                                                                    const QString& trackSid,
                                                                    const ScreenShareSession* own);
    bool lightLowerLayers() const { return _lightLowerLayers; }
    // The viewers' latest summaries of the running share.
    const ScreenShareViewerInbox& viewers() const { return _inbox; }

    // One look at the share's sender: what the overload guard needs of it.
    struct SenderSample {
        std::optional<QString> rid;
        double framesEncoded = 0;
        double totalEncodeTime = 0;
        double framesPerSecond = -1; // -1: not reported
        std::optional<QString> encoderImplementation;
        bool bandwidthLimited = false;
    };
    // The guard's step on one sample; the change it asks for runs in the background.
    void checkOverload(const SenderSample& sample, std::optional<double> sourceFps);
    const ScreenShareOverloadGuard& overloadGuard() const { return _guard; }
    static constexpr qint64 kStatsIntervalMs = 5000;

    // The room's publish options of a share's sound and of its video.
    static RoomPublishOptions audioPublishOptions();
    static RoomPublishOptions videoPublishOptions(const ScreenShareProfile& profile);

signals:
    void changed();

private:
    struct Captured {
        std::shared_ptr<rtcweave::MediaStreamNative> stream;
        std::shared_ptr<rtcweave::MediaStreamTrackNative> video, audio;
        std::optional<QSize> size;
        ScreenShareProfile profile;
    };

    QCoro::Task<> start();
    bool mayChange() const;
    QCoro::Task<Captured> captureShare(ScreenShareOptions options, bool cursor,
                                       std::optional<QString> sourceId, bool sound);
    QCoro::Task<> fitToFirstFrame(Captured& captured);
    // A new capture sent in place of the running one, with its first frame's size and profile.
    QCoro::Task<Captured> swapCapture(const ScreenShareChangeDecision& decision, ScreenShareOptions options,
                                      bool cursor, std::optional<QString> sourceId);
    QCoro::Task<bool> applySenderPlan(const ScreenShareProfile& profile, QSize source);
    void announce(const std::optional<ScreenShareProfile>& profile);
    void failed(const QString& error);
    void setPriorityHigh(bool high);
    QCoro::Task<> dropTracks();
    void setSharing(bool sharing);
    void tellEnded();
    void startStats();
    void stopStats();
    QCoro::Task<> statsTick();
    void startAudioStats();
    QCoro::Task<> audioStatsTick();
    QCoro::Task<> stepDown(ScreenShareSettings settings);

    ScreenShareHooks _hooks;
    QPointer<RoomClient> _room;
    bool _sharing = false;
    bool _starting = false;
    bool _changing = false;
    bool _lightLowerLayers = false;
    qint64 _startedAtMs = 0;
    std::optional<ScreenShareCaptureState> _capture;
    ScreenShareSettings _captureSettings;
    std::optional<std::pair<ScreenShareProfile, QSize>> _profile;
    std::shared_ptr<rtcweave::MediaStreamNative> _stream;
    std::shared_ptr<rtcweave::MediaStreamTrackNative> _video, _audio;
    // The stream the share's sound runs in: the video's, or an earlier capture's after a swap.
    std::shared_ptr<rtcweave::MediaStreamNative> _audioStream;
    ScreenShareViewerInbox _inbox;
    ScreenShareOverloadGuard _guard;
    std::optional<SenderSample> _lastSample;
    std::optional<ScreenShareStatsLog> _statsLog;
    ShareMetricsCollector _metrics;
    int _statsTimer = 0;
    int _audioStatsTimer = 0;
    ScreenShareAudioStatsLog _audioStatsLog;
    QMetaObject::Connection _viewerReports;
};

} // namespace belmiq
