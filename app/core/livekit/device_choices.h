#pragma once

#include <QList>
#include <QString>

namespace rtcweave {
struct MediaDeviceInfo;
}

namespace belmiq {

// One entry of a device picker: "" is the system default.
struct VoiceDeviceChoice {
    QString deviceId;
    QString label;
    bool operator==(const VoiceDeviceChoice&) const = default;
};

// The default first, then each listed device of `kind` with a non-empty id once (the first
// with an id wins), by its label or, without one, its id.
QList<VoiceDeviceChoice> voiceDeviceChoices(const QList<rtcweave::MediaDeviceInfo>& devices, const QString& kind,
                                            const QString& defaultLabel);

} // namespace belmiq
