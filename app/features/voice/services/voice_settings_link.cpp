/*
 * Connects the voice part of the settings dialog to a running voice session. A single function
 * fills a struct of callbacks, and most of them check a guarded pointer, start the matching
 * operation on the session and hand it to spawn with a label naming the work. Microphone
 * monitoring, the camera stream and the share panel bypass spawn, since they act or answer at
 * once.
 */
#include "features/voice/services/voice_settings_link.h"

#include "core/utils/spawn.h"
#include "features/voice/services/voice_session.h"
#include "features/voice/widgets/share/screen_share_options_panel.h"
#include "rtcweave/media_stream_native.h"

#include <QPointer>

namespace belmiq {

SettingsVoiceCallbacks voiceSettingsCallbacks(VoiceSession& session) {
    // The callbacks copy this pointer and may outlive the session; QPointer turns null when the
    // session is destroyed, which the checks below rely on.
    QPointer<VoiceSession> live(&session);
    SettingsVoiceCallbacks callbacks;
    // The operation yields a bool, so spawn takes a result handler, and this one drops the answer.
    callbacks.onInputDeviceChanged = [live](QString id) {
        if (live)
            spawn<bool>(live->switchMicDevice(id), live, QStringLiteral("switching the microphone"), [](bool) {});
    };
    callbacks.onOutputDeviceChanged = [live](QString id) {
        if (live)
            spawn(live->switchAudioOutput(id), live, QStringLiteral("switching the audio output"));
    };
    callbacks.onInputVolumeChanged = [live](double volume) {
        if (live)
            spawn(live->setInputVolume(volume), live, QStringLiteral("setting the input volume"));
    };
    callbacks.onOutputVolumeChanged = [live](double volume) {
        if (live)
            spawn(live->setOutputVolume(volume), live, QStringLiteral("setting the output volume"));
    };
    // No value comes with the signal, so applyAudioSettings has to find the new profile by itself.
    callbacks.onInputProfileChanged = [live] {
        if (live)
            spawn(live->applyAudioSettings(), live, QStringLiteral("applying the input profile"));
    };
    callbacks.onPushToTalkChanged = [live](bool on) {
        if (live)
            spawn(live->setPttEnabled(on), live, QStringLiteral("switching push-to-talk"));
    };
    callbacks.onMuteSoundsChanged = [live](bool on) {
        if (live)
            spawn(live->setMuteSoundsEnabled(on), live, QStringLiteral("switching the push-to-talk sounds"));
    };
    callbacks.onCameraDeviceChanged = [live](QString id) {
        if (live)
            spawn(live->switchCameraDevice(id), live, QStringLiteral("switching the camera"));
    };
    callbacks.onBackgroundEffectChanged = [live] {
        if (live)
            spawn(live->reapplyBackgroundEffect(), live, QStringLiteral("applying the background effect"));
    };
    // Captures no session, so it works after the session is gone. The panel is created without a
    // parent, and the caller has to take ownership of it.
    callbacks.screenShareOptionsPanel =
        [](ScreenShareOptions options, std::function<void(const ScreenShareOptions&)> changed) -> QWidget* {
        auto* panel = new ScreenShareOptionsPanel(options, true, true, ScreenShareOptionsPanel::Layout::full);
        panel->onChanged = std::move(changed);
        return panel;
    };
    // Gives a null stream once the session is gone, so callers must test the result.
    callbacks.liveCameraStream = [live]() -> rtcweave::StreamPtr { return live ? live->liveCameraStream() : nullptr; };
    callbacks.onMicMonitoringChanged = [live](bool monitoring) {
        if (live)
            live->setVoiceMicMutedForMonitoring(monitoring);
    };
    return callbacks;
}

} // namespace belmiq
