#pragma once

#include "core/utils/json.h"

#include <QString>

namespace belmiq {

enum class ScreenShareOptimizeFor { text, motion };

struct ScreenShareSettings {
    QString resolution = QStringLiteral("720p");
    int fps = 30;
    int manualBitrateKbps = 1700;
    bool autoBitrate = true;
    ScreenShareOptimizeFor optimizeFor = ScreenShareOptimizeFor::motion;

    // "text" gives text, anything else motion.
    static ScreenShareOptimizeFor parseOptimizeFor(const QString& text);

    bool operator==(const ScreenShareSettings&) const = default;
};

// What a screen share sends, as the settings keep it.
struct ScreenShareOptions {
    ScreenShareSettings settings;
    bool showCursor = false;
    bool shareSound = true;

    // The seven "screen_share_*" entries, as {"key", "value"} objects.
    Json toEntries() const;
    // From such a list; values outside the offered choices take their defaults.
    static ScreenShareOptions fromEntries(const Json& entries);

    bool operator==(const ScreenShareOptions&) const = default;
};

} // namespace belmiq
