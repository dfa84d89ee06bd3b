/*
 * Builds the entries of a device picker from the engine's device list, keeping its order after the
 * default entry.
 */
#include "core/livekit/device_choices.h"

#include "rtcweave/media_device_native.h"

#include <QSet>

namespace belmiq {

QList<VoiceDeviceChoice> voiceDeviceChoices(const QList<rtcweave::MediaDeviceInfo>& devices, const QString& kind,
                                            const QString& defaultLabel) {
    QList<VoiceDeviceChoice> choices{{QString(), defaultLabel}};
    QSet<QString> seen;
    for (const rtcweave::MediaDeviceInfo& device : devices) {
        // A device without a kind is compared as empty text, so it is left out whenever a real
        // kind is asked for.
        if (device.kind.value_or(QString()) != kind || device.deviceId.isEmpty() || seen.contains(device.deviceId))
            continue;
        seen.insert(device.deviceId);
        choices.append({device.deviceId, device.label.isEmpty() ? device.deviceId : device.label});
    }
    return choices;
}

} // namespace belmiq
