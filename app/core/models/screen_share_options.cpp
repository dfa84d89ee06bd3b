/*
 * Translates screen share options to and from a list of key and value entries, where each value is
 * written as text. toEntries and fromEntries must agree on the key names and on words such as
 * "manual" and "text". Reading does not fail on an unknown choice: it starts from default options
 * and overwrites only what it recognises.
 */
#include "core/models/screen_share_options.h"

#include "core/utils/number_text.h"

#include <QHash>

#include <limits>

namespace belmiq {

ScreenShareOptimizeFor ScreenShareSettings::parseOptimizeFor(const QString& text) {
    return text == u"text" ? ScreenShareOptimizeFor::text : ScreenShareOptimizeFor::motion;
}

// The manual bitrate is written in automatic mode too, so the user's number is still there after
// switching back.
Json ScreenShareOptions::toEntries() const {
    const auto entry = [](const char* key, const QString& value) {
        return Json{{"key", key}, {"value", value.toStdString()}};
    };
    return Json::array({
        entry("screen_share_resolution", settings.resolution),
        entry("screen_share_max_fps", QString::number(settings.fps)),
        entry("screen_share_bitrate", QString::number(settings.manualBitrateKbps)),
        entry("screen_share_bitrate_mode", settings.autoBitrate ? QStringLiteral("auto") : QStringLiteral("manual")),
        entry("screen_share_optimize_for",
              settings.optimizeFor == ScreenShareOptimizeFor::text ? QStringLiteral("text") : QStringLiteral("motion")),
        entry("screen_share_show_cursor", boolText(showCursor)),
        entry("screen_share_audio", boolText(shareSound)),
    });
}

// Collects the entries by key first, so their order is free and the last of two equal keys wins. A
// missing or null value becomes an empty text, which matches none of the choices below.
ScreenShareOptions ScreenShareOptions::fromEntries(const Json& entries) {
    QHash<QString, QString> values;
    if (entries.is_array())
        for (const Json& entry : entries)
            if (entry.is_object() && entry.contains("key") && entry["key"].is_string())
                values.insert(jsonToQString(entry["key"]),
                              entry.contains("value") && !entry["value"].is_null() ? jsonTextForm(entry["value"])
                                                                                    : QString());
    ScreenShareOptions options;
    const QString resolution = values.value(QStringLiteral("screen_share_resolution"));
    if (resolution == u"360p" || resolution == u"720p" || resolution == u"1080p" || resolution == u"1440p")
        options.settings.resolution = resolution;
    const auto fps = parseInteger(values.value(QStringLiteral("screen_share_max_fps")));
    // An empty optional equals no number, so the value is read only when there is one. An fps of
    // 45 leaves the default 30.
    if (fps == 15 || fps == 30 || fps == 60)
        options.settings.fps = int(*fps);
    const auto bitrate = parseInteger(values.value(QStringLiteral("screen_share_bitrate")));
    // The upper bound keeps the cast to int from overflowing; 0 and negative numbers leave the
    // default 1700.
    if (bitrate && *bitrate >= 1 && *bitrate <= std::numeric_limits<int>::max())
        options.settings.manualBitrateKbps = int(*bitrate);
    // The direction of each comparison sets the default for missing or unknown text: `!= "manual"`
    // gives automatic and `!= "false"` gives sound, while `== "true"` leaves the cursor hidden.
    options.settings.autoBitrate = values.value(QStringLiteral("screen_share_bitrate_mode")) != u"manual";
    options.settings.optimizeFor =
        ScreenShareSettings::parseOptimizeFor(values.value(QStringLiteral("screen_share_optimize_for")));
    options.showCursor = values.value(QStringLiteral("screen_share_show_cursor")) == u"true";
    options.shareSound = values.value(QStringLiteral("screen_share_audio")) != u"false";
    return options;
}

} // namespace belmiq
