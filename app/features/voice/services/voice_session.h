#pragma once

#include "core/livekit/belmiq_voice_client.h"
#include "core/livekit/camera_effects.h"
#include "core/livekit/voice_target.h"
#include "core/sound/sound_type.h"
#include "core/utils/installed_or.h"
#include "core/utils/stream_subscription.h"
#include "features/home/services/home_voice.h"
#include "features/voice/services/mic_gain_gate.h"
#include "features/voice/services/voice_session_guard.h"
#include "features/voice/services/volume_persist_queue.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

namespace rtcweave {
class MediaStreamNative;
class MediaStreamTrackNative;
struct MediaDeviceInfo;
} // namespace rtcweave

namespace belmiq {

class ApiConfig;
class ChannelService;
class Clock;
class DmCallService;
class ModerationService;
class ProfileService;
class ReconnectWatchdog;
template <typename T> class SharedResult;
struct Done;
class TokenManager;
class VoicePresenceService;
class WsClient;

// What the voice session talks through; process() gives the app's own, the services installed at
// each use, as the process's one session outlives the ones installed when it was made.
struct VoiceSessionServices {
    ApiConfig& endpoints;
    InstalledOr<ChannelService> channels;
    InstalledOr<ProfileService> profiles;
    InstalledOr<VoicePresenceService> presence;
    InstalledOr<ModerationService> moderation;
    InstalledOr<DmCallService> calls;
    InstalledOr<TokenManager> tokens;
    BelmiqVoiceClient& client;
    // A translated text for the app-wide notice.
    std::function<void(const QString& text)> notice;
    std::function<void(SoundType type)> sound;
    // A product event and its properties.
    std::function<void(const QString& event, const Json& properties)> analytics;
    // Saves one member's volume (the account's setting); started, not awaited.
    std::function<void(const QString& userId, double volume)> saveUserVolume;

    static VoiceSessionServices process();
};

// The user's one voice session: a community voice channel or a direct-message call. It checks
// the rights, fetches the room token, announces the join on the community socket, connects the
// room and publishes the microphone, follows the room and the moderators' events, and tears all
// of it down on every way out. The epoch of its guard orders everything asynchronous: each step
// that waited re-checks it and the home view, and stops without side effects when either changed.
class VoiceSession : public QObject, public HomeVoice {
    Q_OBJECT
public:
    static constexpr int kAudioBitrate = 64000;
    static constexpr int kJoinAttempts = 3;
    static constexpr qint64 kPingIntervalMs = 12000;
    // How long a watch asked for before joining waits for the member's share.
    static constexpr qint64 kPendingWatchMs = 20000;
    static constexpr qint64 kOwnEchoMs = 3000;
    static constexpr qint64 kSocketWaitMs = 5000;
    static constexpr qint64 kPreMicWaitMs = 2000;
    static constexpr qint64 kDeviceChangeDebounceMs = 400;
    static constexpr qint64 kPlayoutRestartMs = 250;

    static VoiceSession& instance();
    // Not owning; nullptr restores the process's session.
    static void setInstance(VoiceSession* session);
    explicit VoiceSession(VoiceSessionServices services, QObject* parent = nullptr);
    ~VoiceSession() override;

    // Background releases of left rooms (with their leave beacons) still running.
    static int cleanupsRunning();
    // 2^(attempt-1) s, within 1..8 s.
    static qint64 joinBackoffMs(int attempt);

    // HomeVoice.
    void attachView(QObject* view, HomeVoiceHooks hooks) override;
    bool isConnected() const override { return _connected; }
    bool isJoining() const override { return _connecting; }
    std::optional<Json> connectedChannel() const override;
    void connectVoice(const Json& channel) override;
    void disconnectVoice() override;
    void resyncAfterResume(const QString& reason) override;
    void recoverVideosAfterResume() override;
    void setVoicePresenceIdentityToUserId(const TextMap& map) override { _identityToUserId = map; }
    // A later request replaces the pending one and waits its full time again.
    void requestWatchAfterJoin(const QString& identity) override;
    // The member whose share opens once the room receives it; empty for none.
    const QString& pendingWatch() const { return _pendingWatch; }
    // For a test whose machine may carry the share slower than users' do; 0 restores kPendingWatchMs.
    void setPendingWatchWindowForTesting(qint64 ms) { _pendingWatchMs = ms > 0 ? ms : kPendingWatchMs; }
    HomeVoiceFlags flags() const override;
    QList<VoiceRoomMember> roomMembers() const override;
    void leaveVoiceByUser() override;
    void toggleMicByUser() override;
    void toggleDeafenByUser() override;

    // Joins `target`; completes when the join ended, live or not, and never fails.
    QCoro::Task<> connectToVoiceTarget(VoiceTargetPtr target, std::optional<QString> fallbackAvatar,
                                       bool fromAutoRejoin = false);
    // A channel map without "id" does nothing.
    QCoro::Task<> connectToVoice(Json channel, std::optional<QString> fallbackAvatar);
    // The user's leave.
    QCoro::Task<> leaveVoice();
    QCoro::Task<> disconnect(bool skipBeacon = false);

    // Moderation of another member of the room; the outcome is not used.
    QCoro::Task<> voiceServerMuteMember(QString userId, bool muted);
    QCoro::Task<> voiceServerDeafenMember(QString userId, bool deafened);
    QCoro::Task<> voiceDisconnectMember(QString userId);

    // The microphone: the user's toggle, the push-to-talk key and the modes.
    QCoro::Task<> toggleMic();
    void activatePtt() override;
    void deactivatePtt() override;
    QCoro::Task<> setPttEnabled(bool enabled);
    QCoro::Task<> setMuteSoundsEnabled(bool enabled);
    QCoro::Task<> setInputVolume(double volume);
    // Around the settings' microphone test: the microphone stays off while the input is monitored.
    void setVoiceMicMutedForMonitoring(bool muted);

    // The camera: on only with Use Camera (or Administrator), off always; a saved camera that
    // cannot be opened falls back to the default one and is forgotten.
    QCoro::Task<> toggleCamera();
    void toggleCameraByUser();
    bool cameraEnabled() const { return _cameraEnabled; }
    // The published camera track while the camera is on, else null.
    rtcweave::TrackPtr liveCameraTrack() const;
    // The stream of that track, for showing it.
    rtcweave::StreamPtr liveCameraStream() const;
    // The running camera turns to the other facing; a chosen camera gives way to the facing.
    QCoro::Task<> flipCamera();
    // Stores the choice and moves a running camera to it; a saved camera that cannot be opened
    // falls back to the default one and is forgotten.
    QCoro::Task<> switchCameraDevice(QString deviceId);
    // The saved background effect on the running camera (after a change in the settings).
    QCoro::Task<> reapplyBackgroundEffect();

    // What the user hears.
    QCoro::Task<> toggleDeafen();
    QCoro::Task<> setOutputVolume(double volume);
    // `identity`: the room participant to apply it to at once, when known.
    void setUserVolume(const QString& userId, double volume, const std::optional<QString>& identity = {});
    // Share sound plays only while the user watches a share full screen, at its own volume (0..2).
    void setViewingScreenShare(bool viewing);
    QCoro::Task<> setScreenShareVolume(double volume);
    double screenShareVolume() const { return _screenShareVolume; }
    // A remote track's playback volume by the output volume, the member's and the watched share's.
    static double remoteTrackVolume(double outputVolume, double userVolume, bool screenShareAudio,
                                    bool viewingScreenShare, double screenShareVolume);

    // Voice isolation by the saved input profile.
    QCoro::Task<> applyAudioSettings();
    // The published microphone starts again on that device (empty: the default), keeping its
    // voice processing; true when it did. The choice is not stored here.
    QCoro::Task<bool> switchMicDevice(QString deviceId);
    // After the output was selected: the playout starts again so that it follows the new output.
    QCoro::Task<> switchAudioOutput(QString deviceId);
    // The audio-blocked banner's action, and the same after the app resumed.
    QCoro::Task<> resumeAudioPlayback();
    QCoro::Task<> recoverAudioPlaybackAfterResume();
    bool audioPlaybackBlocked() const { return _audioPlaybackBlocked; }

    // After the machine or the app resumed: a dead room is joined again.
    void resyncVoiceAfterResume(const QString& reason);
    bool isRejoining() const { return _guard.rejoining; }
    // The automatic rejoin of a lost room, until it is live, the user leaves or another join takes over.
    QCoro::Task<> startAutoRejoin(VoiceTargetPtr target);

    const VoiceSessionGuard& guard() const { return _guard; }
    bool isReconnecting() const { return _reconnecting; }
    int joinAttempt() const { return _joinAttempt; }
    VoiceTargetPtr target() const { return _target; }
    std::optional<QString> channelId() const { return _channelId; }
    RoomClient* room() const { return _room.get(); }
    bool micEnabled() const { return _micEnabled; }
    bool micPublished() const { return _micPublished; }
    bool deafened() const { return _deafened; }
    bool pushToTalk() const { return _pttEnabled; }
    bool pttActive() const { return _pttActive; }
    bool pttMuted() const { return _pttMuted; }
    double inputVolume() const { return _inputVolume; }
    double outputVolume() const { return _outputVolume; }
    const QHash<QString, double>& userVolumes() const { return _userVolumes; }
    MicGainGate& micGate() { return *_gate; }
    VolumePersistQueue& volumeQueue() { return *_volumeQueue; }
    bool serverMuted() const { return _serverMuted; }
    bool serverDeafened() const { return _serverDeafened; }
    bool micEnabledBeforeDeafen() const { return _micEnabledBeforeDeafen; }
    // Whether the rewards' in-call signal is on: connected, connecting, reconnecting or a target set.
    bool inCall() const override { return _connected || _connecting || _reconnecting || _target; }
    const QList<RoomParticipant>& participants() const { return _participants; }
    const QHash<QString, RoomConnectionQuality>& connectionQualities() const { return _qualities; }
    // How many times the participant list was rebuilt (a view rebuild).
    int participantRebuilds() const { return _participantRebuilds; }

    bool canSpeak() const { return _guard.holds(VoiceSessionGuard::kSpeak); }
    bool canUseCamera() const { return _guard.holds(VoiceSessionGuard::kUseCamera); }
    bool canStream() const { return _guard.holds(VoiceSessionGuard::kStream); }
    bool canMuteMembers() const { return _guard.holds(VoiceSessionGuard::kMuteMembers); }
    bool canDeafenMembers() const { return _guard.holds(VoiceSessionGuard::kDeafenMembers); }
    bool canDisconnectMembers() const { return _guard.holds(VoiceSessionGuard::kManageMembers); }

    QHash<QString, QString> voicePresenceIdentityToUserId() const { return _identityToUserId; }

    // The participant list from the room, rebuilt only when the room's snapshot changed.
    void updateParticipants(bool force = false);

signals:
    // Any field the views show changed.
    void changed();
    // The share that the channel column asked to watch before joining has arrived in the room.
    void watchShareReady(const QString& identity);

private:
    struct JoinRun;
    struct PreMic;

    bool isShown() const { return !_view.isNull(); }
    void checkPendingWatch();
    void clearPendingWatch();
    CameraPosition cameraPosition() const;
    // The room's camera track whatever the camera flag says; null without one.
    rtcweave::TrackPtr publishedCameraTrack() const;
    void showCameraError(const QString& error);
    // From the end of a join to the teardown: device changes, 400 ms after the last of a burst.
    void startDeviceChangeWatch();
    void stopDeviceChangeWatch();
    QCoro::Task<> onDevicesChanged(QList<rtcweave::MediaDeviceInfo> devices);
    // The saved output, when the engine lists it; every error is ignored (the default plays).
    static QCoro::Task<> selectListedOutput(QString deviceId);
    void rebuild(const std::function<void()>& change = {});
    // `awaitRelease`: ends only once the room is released and the leave beacon answered, for a
    // switch to another room, whose seat the server must not take for the old one's leave.
    QCoro::Task<> teardown(bool skipBeacon, bool awaitRelease = false);
    QCoro::Task<> cleanupRoom(std::optional<QString> channelId, std::unique_ptr<RoomClient> room,
                              std::unique_ptr<QObject> listener, std::optional<QString> beaconBaseUrl,
                              std::optional<QString> beaconToken);
    QCoro::Task<JoinHandle> connectRoomOnce(VoiceAudioCapture capture, quint64 epoch, QString url,
                                            QString token);
    void disposeOrphanHandle(JoinHandle handle);
    void discardPreMic(const std::shared_ptr<PreMic>& preMic);
    QCoro::Task<> publishPreMicWhenReady(std::shared_ptr<PreMic> preMic, quint64 epoch);
    QCoro::Task<bool> publishMicrophone(std::shared_ptr<PreMic> preMic, VoiceAudioCapture capture);
    QCoro::Task<> publishMicrophoneNow();
    void sendVoiceJoin(const VoiceTarget& target, const std::optional<QString>& avatarUrl, bool deafened,
                       bool micEnabled, const QString& userName);
    void subscribeModeration();
    void cancelModeration();
    WsClient* voiceWsOrGlobal() const;
    void setLocalMicrophone(bool enabled);
    bool roomSettled() const;
    QCoro::Task<> applyIsolationProfile(QString profile);
    bool micWanted() const;
    bool pttPressAllowed() const;
    void reportVoiceState(bool micEnabled, bool pttActive);
    QCoro::Task<> setMicrophoneEnabledWhenSettled(bool enabled);
    QCoro::Task<> republishMicAfterReconnect(quint64 epoch);
    QCoro::Task<> republishMicLoop(quint64 epoch);
    void showMicLostAfterReconnect(quint64 epoch);
    void applyMicGate();
    void refreshHotKeys();
    void onRoomReconnecting(quint64 epoch);
    void onRoomReconnected(quint64 epoch);
    void onRoomDisconnected(RoomDisconnectReason reason, quint64 epoch);
    QCoro::Task<> teardownDeadRoom();
    void applyDeafenedToRemoteTracks();
    void applyVolumeToRemoteTracks();
    void applyVolumeToParticipant(const RoomParticipant& participant, double userVolume);
    void onRoomUpdate();
    void onForceDisconnect(const Json& event);
    void onMove(const Json& event);
    void onKick(const Json& event);
    void onServerMute(const Json& event);
    void onServerDeafen(const Json& event);

    VoiceSessionServices _s;
    VoiceSessionGuard _guard;
    QPointer<QObject> _view;
    HomeVoiceHooks _hooks;

    std::unique_ptr<RoomClient> _room;
    std::unique_ptr<QObject> _roomEvents;
    VoiceTargetPtr _target;
    std::optional<QString> _channelId;
    std::optional<Json> _channel;
    bool _connecting = false;
    bool _connected = false;
    bool _reconnecting = false;
    int _joinAttempt = 0;
    std::unique_ptr<WsClient> _voiceWs;
    std::optional<QString> _voiceUsername;
    std::optional<QString> _voiceAvatarUrl;
    std::optional<qint64> _voiceJoinSentAtMs;
    std::optional<QString> _leaveBeaconBaseUrl;
    std::optional<QString> _leaveBeaconToken;

    int _pingTimer = 0;
    QString _pendingWatch; // the identity whose share opens once it arrives
    int _pendingWatchTimer = 0;
    qint64 _pendingWatchMs = kPendingWatchMs;
    QMetaObject::Connection _deviceChangeSubscription;
    int _deviceChangeDebounce = 0;
    QMetaObject::Connection _voiceWsStateSub;
    QMetaObject::Connection _authSub;
    StreamSubscription _forceDisconnectSub;
    StreamSubscription _moveSub;
    StreamSubscription _kickSub;
    StreamSubscription _serverMuteSub;
    StreamSubscription _serverDeafenSub;

    bool _micEnabled = true;
    bool _micPublished = false;
    // The microphone publication is muted in the room.
    bool _micMutedInRoom = false;
    VoiceAudioCapture _micCapture;
    bool _pttEnabled = false;
    bool _pttActive = false;
    bool _pttMuted = false;
    std::optional<bool> _micEnabledBeforePtt;
    std::optional<bool> _micEnabledBeforeMonitoring;
    std::unique_ptr<MicGainGate> _gate;
    std::unique_ptr<ReconnectWatchdog> _watchdog;
    // The running microphone republish: one per join epoch.
    struct MicRepublishRun {
        quint64 epoch = 0;
        quint64 id = 0;
        std::shared_ptr<SharedResult<Done>> result;
    };
    std::optional<MicRepublishRun> _micRepublish;
    quint64 _micRepublishIds = 0;
    QHash<QString, double> _userVolumes;
    // The volume last handed to the engine, by remote track id.
    QHash<QString, double> _appliedTrackVolumes;
    std::unique_ptr<VolumePersistQueue> _volumeQueue;
    bool _viewingScreenShare = false;
    bool _muteSoundsEnabled = true;
    bool _deafened = false;
    bool _cameraEnabled = false;
    // The facing used when no camera is chosen.
    bool _cameraBack = false;
    bool _micEnabledBeforeDeafen = true;
    bool _serverMuted = false;
    bool _serverDeafened = false;
    double _inputVolume = 1.0;
    double _outputVolume = 1.0;
    double _screenShareVolume = 1.0;
    bool _audioPlaybackBlocked = false;
    std::shared_ptr<rtcweave::MediaStreamNative> _micStream;

    QList<RoomParticipant> _participants;
    QHash<QString, RoomConnectionQuality> _qualities;
    std::optional<QList<QVariant>> _lastRoomSnapshot;
    int _participantRebuilds = 0;
    QHash<QString, QString> _identityToUserId;
};

} // namespace belmiq
