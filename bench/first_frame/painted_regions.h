#pragma once

#include "bench/first_frame/frame_recorder.h"

#include <QList>
#include <QRect>
#include <QString>
#include <optional>

namespace belmiq::bench {

// A part of the window the launch is timed for ("rail" at its rectangle).
struct WatchedRegion {
    QString name;
    QRect rect; // in the recorded area's coordinates

    // "name=x,y,w,h"; none when it is not of that form.
    static std::optional<WatchedRegion> parse(const QString& text);
};

// The share of the region's pixels that differ between two pictures of the recorded area.
double differingShare(const QImage& shown, const QImage& settled, const QRect& region);

// When a region first showed what it shows once the launch settled (the last frame), within
// `tolerance` of its pixels (a badge or a presence mark that arrives later); none when no
// frame did.
std::optional<qint64> settledAt(const std::vector<RecordedFrame>& frames, const QRect& region,
                                double tolerance);

} // namespace belmiq::bench
