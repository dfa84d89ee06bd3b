/*
 * Asks the engine for the size of a track's first captured frame and for the capturer's features,
 * and turns errors into "unknown" instead of passing them on. The size is polled: each round reads
 * once, then stops on a size, on an engine that cannot answer or on the deadline, and otherwise
 * pauses. The features are read by the first caller, while later callers suspend on the same
 * shared object and are resumed with its result. Clock and pause come from a replaceable Timing,
 * so the poll can run without real time.
 */
#include "rtcweave/desktop_capture_probe.h"

#include "rtcweave/map_reader.h"
#include "rtcweave/web_rtc.h"

#include <QElapsedTimer>

#include <QCoro/QCoroTimer>

#include <chrono>
#include <cmath>
#include <coroutine>
#include <memory>
#include <vector>

namespace rtcweave {

namespace {

// With pauses of 50 ms this leaves room for about 30 rounds, fewer when the reads themselves take
// time.
constexpr qint64 kFirstFrameWaitMs = 1500;
constexpr qint64 kFirstFramePollMs = 50;

DesktopCaptureProbe::Timing systemProbeTiming() {
    // Static, so the lambda below can use it without a capture. It starts near 0 on first use,
    // which is enough because the poll compares differences.
    static QElapsedTimer started = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return {[] { return started.elapsed(); },
            [](qint64 ms) -> QCoro::Task<> { co_await QCoro::sleepFor(std::chrono::milliseconds(ms)); }};
}

DesktopCaptureProbe::Timing& probeTiming() {
    static DesktopCaptureProbe::Timing timing = systemProbeTiming();
    return timing;
}

// One read of getDesktopCaptureSize.
struct FirstFrameRead {
    // Kept apart from `size`: false ends the poll, while true with no size means no frame yet and
    // the poll goes on.
    bool supported = false;
    std::optional<DesktopCaptureSize> size;
};

// A missing or null field counts as 0 and a fraction is cut, so 2.9 gives 2 and 0.5 gives 0. A
// field of another type throws from the reader.
qint64 wholeFrameNumber(const MapReader& r, const QString& key) {
    const std::optional<double> value = r.optionalNumber(key);
    return value ? qint64(std::trunc(*value)) : 0;
}

QCoro::Task<FirstFrameRead> readFirstFrame(QString trackId) {
    FirstFrameRead read;
    try {
        auto calling = WebRTC::invokeMethod(QStringLiteral("getDesktopCaptureSize"),
                                            QVariantMap{{QStringLiteral("trackId"), trackId}});
        const QVariant reply = co_await calling;
        if (reply.typeId() != QMetaType::QVariantMap)
            co_return read;
        const MapReader r(reply.toMap(), QStringLiteral("getDesktopCaptureSize"));
        const qint64 frames = wholeFrameNumber(r, QStringLiteral("frames"));
        const qint64 width = wholeFrameNumber(r, QStringLiteral("firstWidth"));
        const qint64 height = wholeFrameNumber(r, QStringLiteral("firstHeight"));
        // Set after the three fields were read, so a field of the wrong type leaves the read
        // unsupported.
        read.supported = true;
        // A size needs a delivered frame and two positive sides: 0 frames with 1920x1080 still
        // reads as no size yet.
        if (frames >= 1 && width >= 1 && height >= 1)
            read.size = DesktopCaptureSize{width, height};
    } catch (const std::exception&) {
        // A failed call counts as unsupported, so the poll ends instead of trying again.
        read = {};
    }
    co_return read;
}

QCoro::Task<DesktopCaptureCapabilities> readCapabilities() {
    DesktopCaptureCapabilities capabilities;
    try {
        auto calling = WebRTC::invokeMethod(QStringLiteral("getDesktopCaptureCapabilities"));
        const QVariant reply = co_await calling;
        if (reply.typeId() == QMetaType::QVariantMap) {
            const QVariantMap map = reply.toMap();
            // Requires a real boolean: a missing key, the number 1 or the text "true" reads as
            // false.
            const auto flag = [&map](const char* key) {
                const QVariant value = map.value(QLatin1String(key));
                return value.typeId() == QMetaType::Bool && value.toBool();
            };
            // Filled by position, so the order must match the struct's fields: patched, wgcWindow,
            // scales.
            capabilities = {flag("patchedLibwebrtc"), flag("wgcWindow"), flag("scalesToConstraints")};
        }
    } catch (const std::exception&) {
        capabilities = {};
    }
    co_return capabilities;
}

// The process's one capabilities read: callers that come while it runs wait for it.
class CapabilitiesRead {
public:
    // Null until the first request. Resetting it drops this one reference, while a running read
    // and its waiters keep the object alive through their own.
    static std::shared_ptr<CapabilitiesRead>& current() {
        static std::shared_ptr<CapabilitiesRead> read;
        return read;
    }

    bool done() const { return _result.has_value(); }
    // Needs done() to be true, since an empty optional is dereferenced otherwise.
    DesktopCaptureCapabilities result() const { return *_result; }
    void addWaiter(std::coroutine_handle<> waiter) { _waiters.push_back(waiter); }

    void finish(DesktopCaptureCapabilities result) {
        // Stored before anyone is resumed, because a resumed waiter takes the result at once.
        _result = result;
        // The list is swapped out first: resume() runs the waiter right here, and the loop must
        // not walk a vector that such code could still change.
        for (const std::coroutine_handle<> waiter : std::exchange(_waiters, {}))
            waiter.resume();
    }

private:
    std::optional<DesktopCaptureCapabilities> _result;
    std::vector<std::coroutine_handle<>> _waiters;
};

// Awaits a running read; copies share it, as the coroutine machinery may copy an awaiter.
struct CapabilitiesWait {
    std::shared_ptr<CapabilitiesRead> read;

    // Once the read is done the caller goes on without suspending, so nobody is added to the list
    // after finish() has emptied it.
    bool await_ready() const { return read->done(); }
    void await_suspend(std::coroutine_handle<> waiter) const { read->addWaiter(waiter); }
    DesktopCaptureCapabilities await_resume() const { return read->result(); }
};

QString capabilityFlagText(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

QString DesktopCaptureSize::toString() const {
    return QStringLiteral("DesktopCaptureSize(%1x%2)").arg(firstWidth).arg(firstHeight);
}

QString DesktopCaptureCapabilities::toString() const {
    return QStringLiteral("DesktopCaptureCapabilities(patched: ") + capabilityFlagText(patched) + QStringLiteral(", wgcWindow: ") +
           capabilityFlagText(wgcWindow) + QStringLiteral(", scales: ") + capabilityFlagText(scales) + QStringLiteral(")");
}

QCoro::Task<std::optional<DesktopCaptureSize>> DesktopCaptureProbe::waitForFirstFrame(QString trackId) {
    // A copy, so replacing the timing in the middle of a poll does not mix two clocks.
    const Timing timing = probeTiming();
    const qint64 deadline = timing.nowMs() + kFirstFrameWaitMs;
    for (;;) {
        auto reading = readFirstFrame(trackId);
        const FirstFrameRead read = co_await reading;
        if (!read.supported)
            co_return std::nullopt;
        // Checked before the deadline, so a size that arrives in a late read is still returned.
        if (read.size)
            co_return read.size;
        // Started at 0, the deadline is 1500: at exactly 1500 another round follows, at 1501 the
        // poll gives up.
        if (timing.nowMs() > deadline)
            co_return std::nullopt;
        auto pausing = timing.pause(kFirstFramePollMs);
        co_await pausing;
    }
}

QCoro::Task<DesktopCaptureCapabilities> DesktopCaptureProbe::capabilities() {
    std::shared_ptr<CapabilitiesRead> read = CapabilitiesRead::current();
    if (!read) {
        // Published before the first suspension, so a caller that comes during the await finds the
        // object and waits instead of starting a second read.
        read = CapabilitiesRead::current() = std::make_shared<CapabilitiesRead>();
        auto reading = readCapabilities();
        const DesktopCaptureCapabilities result = co_await reading;
        // Resumes the waiters before this first caller returns its own result. An all-false result
        // after a failure is kept as well.
        read->finish(result);
        co_return result;
    }
    CapabilitiesWait waiting{read};
    const DesktopCaptureCapabilities result = co_await waiting;
    co_return result;
}

void DesktopCaptureProbe::setTimingForTesting(Timing timing) {
    // An empty `nowMs` alone marks the Timing as empty; `pause` is not looked at.
    probeTiming() = timing.nowMs ? std::move(timing) : systemProbeTiming();
}

void DesktopCaptureProbe::resetCapabilitiesForTesting() {
    CapabilitiesRead::current().reset();
}

} // namespace rtcweave
