/*
 * Turns a share's layers into a short attribute text and reads such a text back. Sending goes from
 * profile to announcement to encode(); a viewer's side goes through parse(), which accepts the
 * whole text or nothing. Bitrates are bits per second in memory and whole kilobits in the text, so
 * a round trip can lose the remainder.
 */
#include "features/voice/services/share/screen_share_announcement.h"

#include "features/voice/services/share/screen_share_profile.h"

#include <QRegularExpression>
#include <cmath>
#include <limits>

namespace belmiq {

ScreenShareAnnouncement ScreenShareAnnouncement::fromProfile(const ScreenShareProfile& profile) {
    ScreenShareAnnouncement announcement;
    const auto add = [&](const ScreenShareLayer& layer) {
        announcement.layers << ScreenShareLayerInfo{layer.size.width(), layer.size.height(),
                                                    layer.bitrateBps};
    };
    add(profile.top);
    // Walked backwards, since the announcement wants the largest of the lower layers right after
    // the top one.
    for (auto it = profile.lower.crbegin(); it != profile.lower.crend(); ++it)
        add(*it);
    return announcement;
}

QString ScreenShareAnnouncement::encode() const {
    QStringList entries;
    // A bitrate of 1,399,600 becomes 1400 here and reads back as 1,400,000.
    for (const ScreenShareLayerInfo& layer : layers)
        entries << QStringLiteral("%1x%2@%3")
                       .arg(layer.width)
                       .arg(layer.height)
                       .arg(std::llround(double(layer.bitrateBps) / 1000.0));
    return entries.join(u',');
}

std::optional<ScreenShareAnnouncement> ScreenShareAnnouncement::parse(const std::optional<QString>& text) {
    if (!text || text->isEmpty())
        return std::nullopt;
    static const QRegularExpression entryPattern(QStringLiteral("^(\\d+)x(\\d+)@(\\d+)$"));
    ScreenShareAnnouncement announcement;
    // Empty pieces are kept by the split, so a trailing comma fails the pattern and rejects the
    // whole text.
    for (const QString& piece : text->split(u',')) {
        const QRegularExpressionMatch match = entryPattern.match(piece.trimmed());
        if (!match.hasMatch())
            return std::nullopt;
        bool widthOk = false, heightOk = false, kbpsOk = false;
        const int width = match.capturedView(1).toInt(&widthOk);
        const int height = match.capturedView(2).toInt(&heightOk);
        const qint64 kbps = match.capturedView(3).toLongLong(&kbpsOk);
        // The pattern allows digits of any length, so conversion may fail; the limit on kbps keeps
        // the multiplication by 1000 below from overflowing.
        if (!widthOk || !heightOk || !kbpsOk || width <= 0 || height <= 0 || kbps <= 0 ||
            kbps > std::numeric_limits<qint64>::max() / 1000)
            return std::nullopt;
        announcement.layers << ScreenShareLayerInfo{width, height, kbps * 1000};
    }
    return announcement;
}

} // namespace belmiq
