/*
 * Turns one sender sample at a time into either no change or lower share settings. Only next keeps
 * state: it counts strikes, waits out the cooldown and records its steps, while the static helpers
 * judge the encoder name and work out the following step. Both counters are measured in calls, so
 * it expects one call per sample.
 */
#include "features/voice/services/share/screen_share_overload_guard.h"

#include <algorithm>

namespace belmiq {

QString ScreenShareOverloadGuard::label(const ScreenShareSettings& settings) {
    return settings.resolution + QString::number(settings.fps);
}

// The frame rate goes down before the picture does: 1440p60 becomes 1440p30, then 1080p30, then
// 720p30, then none. A resolution missing from the list has index -1 and gives none once fps is 30
// or less.
std::optional<ScreenShareSettings> ScreenShareOverloadGuard::stepDown(const ScreenShareSettings& settings) {
    if (settings.fps > 30) {
        ScreenShareSettings stepped = settings;
        stepped.fps = 30;
        return stepped;
    }
    static const QStringList order{QStringLiteral("360p"), QStringLiteral("720p"), QStringLiteral("1080p"),
                                   QStringLiteral("1440p")};
    const qsizetype index = order.indexOf(settings.resolution);
    if (index <= 1)
        return std::nullopt;
    ScreenShareSettings stepped = settings;
    stepped.resolution = order[index - 1];
    stepped.fps = std::clamp(settings.fps, 0, 30);
    return stepped;
}

bool ScreenShareOverloadGuard::isSoftware(const std::optional<QString>& encoderImplementation) {
    if (!encoderImplementation)
        return false;
    const QString name = encoderImplementation->toLower();
    return name.contains(u"openh264") || name.contains(u"libvpx") || name.contains(u"libaom");
}

// In "adapter (libvpx, hw)" only "hw" is judged. An absent or blank name counts as not hardware,
// which keeps the encode time check in next active.
bool ScreenShareOverloadGuard::topIsHardware(const std::optional<QString>& encoderImplementation) {
    if (!encoderImplementation || encoderImplementation->trimmed().isEmpty())
        return false;
    const QString& name = *encoderImplementation;
    const qsizetype open = name.indexOf(u'(');
    const qsizetype close = name.lastIndexOf(u')');
    QString part = name;
    if (open >= 0 && open < close)
        part = name.mid(open + 1, close - open - 1).split(u',').last();
    if (part.trimmed().isEmpty())
        return false;
    return !isSoftware(part);
}

std::optional<ScreenShareSettings>
ScreenShareOverloadGuard::next(bool bandwidthLimited, const ScreenShareSettings& settings,
                               std::optional<double> encodeMsPerFrame,
                               const std::optional<QString>& encoderImplementation,
                               std::optional<double> sentFps, std::optional<double> sourceFps) {
    if (cooldownLeft > 0) {
        --cooldownLeft;
        return std::nullopt;
    }
    const double fps = settings.fps;
    // At 30 fps a frame has 33.3 ms, so anything above 26.7 ms counts.
    const bool cpuBound =
        !topIsHardware(encoderImplementation) && encodeMsPerFrame && *encodeMsPerFrame > 0.8 * (1000.0 / fps);
    bool starved = sentFps && *sentFps < fps / 2 && !bandwidthLimited;
    // A slow capture is not the encoder's fault: at 30 fps, 10 sent of 20 captured is starved, but
    // 10 of 12 is not.
    if (starved)
        starved =
            sourceFps ? *sourceFps >= fps / 2 && *sentFps < 0.6 * *sourceFps : !encodeMsPerFrame.has_value();
    if (isSoftware(encoderImplementation) && (cpuBound || starved))
        ++strikes;
    else
        strikes = 0;
    if (strikes < strikeLimit)
        return std::nullopt;
    strikes = 0;
    const std::optional<ScreenShareSettings> stepped = stepDown(settings);
    const bool first = !lightApplied;
    // With no lower step left, the first overload still returns the unchanged settings so that the
    // light layers get applied; later ones return none.
    if (!stepped && !first)
        return std::nullopt;
    lightApplied = true;
    cooldownLeft = cooldownSamples;
    steps << label(settings) + u'>' + label(stepped.value_or(settings)) +
                 (first ? QStringLiteral("+light") : QString());
    return stepped.value_or(settings);
}

} // namespace belmiq
