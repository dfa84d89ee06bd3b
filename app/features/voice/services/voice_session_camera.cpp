#include "features/voice/services/voice_session.h"

#include "core/l10n/translations.h"
#include "core/livekit/camera_effects.h"
#include "core/services/settings_service.h"
#include "core/utils/debug_print.h"
#include "core/utils/spawn.h"

#include <QPointer>

namespace belmiq {

namespace {

// 1280×720 at 30 frames per second, automatic focus and exposure; the saved camera when one is
// chosen, else the facing.
QVariantMap voiceCameraConstraints(const QString& deviceId, bool back) {
    QVariantMap video{{QStringLiteral("width"), 1280},
                      {QStringLiteral("height"), 720},
                      {QStringLiteral("targetWidth"), 1280},
                      {QStringLiteral("targetHeight"), 720},
                      {QStringLiteral("frameRate"), 30},
                      {QStringLiteral("focusMode"), QStringLiteral("auto")},
                      {QStringLiteral("exposureMode"), QStringLiteral("auto")}};
    if (!deviceId.isEmpty()) {
        video.insert(QStringLiteral("deviceId"), deviceId);
        video.insert(QStringLiteral("facingMode"), QStringLiteral("user"));
    } else {
        video.insert(QStringLiteral("facingMode"),
                     back ? QStringLiteral("environment") : QStringLiteral("user"));
    }
    return video;
}

} // namespace

rtcweave::TrackPtr VoiceSession::liveCameraTrack() const {
    return _cameraEnabled && _room ? _room->cameraTrack() : nullptr;
}

void VoiceSession::toggleCameraByUser() {
    spawn(toggleCamera(), this, QStringLiteral("switching the camera"));
}

QCoro::Task<> VoiceSession::toggleCamera() {
    if (!_room || (!_cameraEnabled && !canUseCamera()))
        co_return;
    QPointer<VoiceSession> self(this);
    RoomClient* room = _room.get();
    const bool on = !_cameraEnabled;
    rebuild([&] { _cameraEnabled = on; });
    std::optional<QString> failure;
    try {
        if (on) {
            const std::optional<QString> stored = co_await SettingsService::getVoiceCameraDeviceId();
            const QString saved = stored.value_or(QString());
            if (!self || _room.get() != room)
                co_return;
            std::optional<QString> first;
            try {
                co_await room->setCameraEnabled(true, voiceCameraConstraints(saved, _cameraBack));
            } catch (const std::exception& error) {
                first = errorText(error);
            }
            if (!self || _room.get() != room)
                co_return;
            if (first) {
                if (saved.isEmpty() || !first->contains(QLatin1String("Overconstrained")))
                    throw std::runtime_error(first->toStdString());
                // The saved camera is gone (unplugged): the default one, and the choice forgotten.
                debugPrint(QStringLiteral("[VoiceMixin] saved camera failed, falling back to default"));
                co_await SettingsService::setVoiceCameraDeviceId(QString());
                if (!self || _room.get() != room)
                    co_return;
                co_await room->setCameraEnabled(true);
                if (!self || _room.get() != room)
                    co_return;
            }
            if (const rtcweave::TrackPtr camera = room->cameraTrack())
                co_await applySavedBackgroundEffect(camera);
        } else {
            co_await room->setCameraEnabled(false);
        }
        if (!self || _room.get() != room)
            co_return;
        reportVoiceState(_micEnabled, false);
    } catch (const std::exception& error) {
        failure = errorText(error);
    }
    if (!failure || !self)
        co_return;
    rebuild([&] { _cameraEnabled = false; });
    if (isShown())
        _s.notice(l10n::trArgs(QStringLiteral("camera_error"), {{QStringLiteral("error"), *failure}}));
}

} // namespace belmiq
