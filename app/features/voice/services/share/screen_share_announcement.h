#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace belmiq {

struct ScreenShareProfile;

// The participant attribute a sharer sets so that viewers know which layers it sends.
inline constexpr auto kScreenShareAttribute = "belmiq.screen_share";

struct ScreenShareLayerInfo {
    int width = 0;
    int height = 0;
    qint64 bitrateBps = 0;

    bool operator==(const ScreenShareLayerInfo&) const = default;
};

struct ScreenShareAnnouncement {
    QList<ScreenShareLayerInfo> layers; // never empty; the top layer first

    const ScreenShareLayerInfo& top() const { return layers.first(); }
    bool operator==(const ScreenShareAnnouncement&) const = default;

    // The top layer, then the lower layers from the largest down.
    static ScreenShareAnnouncement fromProfile(const ScreenShareProfile& profile);
    // "1920x1080@5000,960x540@1400,480x270@600" (kbps rounded).
    QString encode() const;
    // None for an empty or malformed value, or one whose numbers are zero or out of range: a
    // peer's attribute is outside input and may hold anything.
    static std::optional<ScreenShareAnnouncement> parse(const std::optional<QString>& text);
};

} // namespace belmiq
