#pragma once

#include <QImage>
#include <QRect>
#include <chrono>
#include <memory>
#include <vector>

using Display = struct _XDisplay;

namespace belmiq::bench {

struct RecordedFrame {
    qint64 ms = 0; // since the launch
    QImage image;
};

// Pictures of one area of an X screen, taken whenever the X server reports drawing there
// (XDamage on the root window), so each one is a frame as the server shows it, timed when the
// server reported it.
class FrameRecorder {
public:
    // Null when the display cannot be opened or has no XDamage.
    static std::unique_ptr<FrameRecorder> open(const QRect& area);
    ~FrameRecorder();

    // Records each changed picture from now until `durationMs` after `launch`, the last one
    // taken at the end; the area as it was before comes first and is left out.
    std::vector<RecordedFrame> recordUntil(std::chrono::steady_clock::time_point launch, qint64 durationMs);

private:
    FrameRecorder(Display* display, const QRect& area);
    QImage grab();

    Display* _display;
    QRect _area;
    unsigned long _damage = 0;
    int _damageEventBase = 0;
};

} // namespace belmiq::bench
