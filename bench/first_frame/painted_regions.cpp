/*
 * Measures when a part of the recorded area reached its final look, by comparing each frame with
 * the last one pixel by pixel. The rectangles come from text and are relative to the recorded
 * area.
 */
#include "bench/first_frame/painted_regions.h"

#include <QRegularExpression>

namespace belmiq::bench {

std::optional<WatchedRegion> WatchedRegion::parse(const QString& text) {
    static const QRegularExpression form(QStringLiteral("^([a-z_]+)=(\\d+),(\\d+),(\\d+),(\\d+)$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return WatchedRegion{match.captured(1), QRect(match.captured(2).toInt(), match.captured(3).toInt(),
                                                  match.captured(4).toInt(), match.captured(5).toInt())};
}

double differingShare(const QImage& shown, const QImage& settled, const QRect& region) {
    const QRect inside = region & shown.rect() & settled.rect();
    // A region wholly outside the pictures counts as fully different, so with a tolerance below 1
    // it never settles, not even against the last frame itself.
    if (inside.isEmpty())
        return 1.0;
    qint64 differing = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(shown.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(settled.constScanLine(y));
        for (int x = inside.left(); x <= inside.right(); ++x)
            differing += a[x] != b[x];
    }
    return double(differing) / double(qint64(inside.width()) * inside.height());
}

std::optional<qint64> settledAt(const std::vector<RecordedFrame>& frames, const QRect& region,
                                double tolerance) {
    if (frames.empty())
        return std::nullopt;
    const QImage& settled = frames.back().image;
    // The earliest match wins even if a later frame differs again. With tolerance 0.02, a 100 x 50
    // region may have 100 of its 5000 pixels differ.
    for (const RecordedFrame& frame : frames)
        if (differingShare(frame.image, settled, region) <= tolerance)
            return frame.ms;
    return std::nullopt;
}

} // namespace belmiq::bench
