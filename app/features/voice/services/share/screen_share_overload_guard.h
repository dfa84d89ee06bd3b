#pragma once

#include "core/models/screen_share_options.h"

#include <QStringList>
#include <optional>

namespace belmiq {

// Steps a share down when a software encoder cannot keep up: three overloaded samples in a row
// cause a step, and the three samples after a step are skipped. The first step also switches the
// lower layers to light ones; no step goes below 720p at 30 fps.
class ScreenShareOverloadGuard {
public:
    int strikeLimit = 3;
    int cooldownSamples = 3;
    int strikes = 0;
    int cooldownLeft = 0;
    QStringList steps; // one label per step, oldest first
    bool lightApplied = false;

    // The settings to switch to, or none for no change.
    std::optional<ScreenShareSettings> next(bool bandwidthLimited, const ScreenShareSettings& settings,
                                            std::optional<double> encodeMsPerFrame,
                                            const std::optional<QString>& encoderImplementation,
                                            std::optional<double> sentFps, std::optional<double> sourceFps);

    static QString label(const ScreenShareSettings& settings); // "1080p60"
    static std::optional<ScreenShareSettings> stepDown(const ScreenShareSettings& settings);
    static bool isSoftware(const std::optional<QString>& encoderImplementation);
    // The encoder of the top layer, which a simulcast adapter names last in its parentheses.
    static bool topIsHardware(const std::optional<QString>& encoderImplementation);
};

} // namespace belmiq
