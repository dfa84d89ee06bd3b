#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace rtcweave {

// The size of the first frame a capture delivered.
struct DesktopCaptureSize {
    qint64 firstWidth = 0;
    qint64 firstHeight = 0;

    QString toString() const;
    bool operator==(const DesktopCaptureSize&) const = default;
};

// What the engine's capturer can do; all false when unknown.
struct DesktopCaptureCapabilities {
    bool patched = false;
    bool wgcWindow = false;
    bool scales = false;

    QString toString() const;
    bool operator==(const DesktopCaptureCapabilities&) const = default;
};

// Asks the engine about a running capture. Never fails: an engine without these methods reads
// as no size and no features.
class DesktopCaptureProbe {
public:
    // The first frame's size of the captured track, polled every 50 ms for 1.5 s; none when the
    // engine cannot tell or no frame came in time.
    static QCoro::Task<std::optional<DesktopCaptureSize>> waitForFirstFrame(QString trackId);
    // Read once per process; every call gets that first read's result.
    static QCoro::Task<DesktopCaptureCapabilities> capabilities();

    // The poll's time: the monotonic time in ms and a pause of so many ms.
    struct Timing {
        std::function<qint64()> nowMs;
        std::function<QCoro::Task<>(qint64 ms)> pause;
    };
    // Replaces the poll's time (an empty Timing restores the real one) and forgets the
    // capabilities read, for tests.
    static void setTimingForTesting(Timing timing);
    static void resetCapabilitiesForTesting();
};

} // namespace rtcweave
