/*
 * Turns a watched share's running counters into per-sample figures, labels and log lines. Raw
 * report values pass through screenShareLenientNumber(), then ScreenShareViewerFlow holds the
 * counters of one moment and ScreenShareViewerSmoothness::between() compares two of them. The
 * tracker keeps the previous bytes, flow and rate, so it has to be called in sample order, and its
 * rate takes the calls to be one second apart. The stats log keeps its own previous flow and map,
 * separate from the tracker's.
 */
#include "features/voice/services/share/screen_share_viewer_status.h"

#include <algorithm>
#include <cmath>

namespace belmiq {

namespace {

// A missing or unreadable counter reads 0, so callers can't tell it from a real zero.
double counterOf(const QVariantMap& values, const char* key) {
    return screenShareLenientNumber(values.value(QLatin1String(key))).value_or(0);
}

// A counter that starts over counts as no growth: 40 followed by 3 gives 0, not -37.
int growthOf(double before, double after) {
    return int(std::max<qint64>(0, std::llround(after - before)));
}

QString oneDecimal(double value) {
    return QString::number(value, 'f', 1);
}

} // namespace

// Numeric types convert directly; anything else is tried as text, first whole, then decimal. " 42
// " gives 42 and "2.5" gives 2.5, while "true", "nan" and an empty text give none.
std::optional<double> screenShareLenientNumber(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    default:
        break;
    }
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    const QString text = value.toString().trimmed();
    bool ok = false;
    const qlonglong whole = text.toLongLong(&ok);
    if (ok)
        return double(whole);
    const double decimal = text.toDouble(&ok);
    if (ok && std::isfinite(decimal))
        return decimal;
    return std::nullopt;
}

ScreenShareViewerFlow ScreenShareViewerFlow::fromReportValues(const QVariantMap& values) {
    // Values are matched to the struct's fields by position, so this order must follow the
    // declaration.
    return {counterOf(values, "framesDecoded"),
            counterOf(values, "totalInterFrameDelay"),
            counterOf(values, "totalSquaredInterFrameDelay"),
            counterOf(values, "freezeCount"),
            counterOf(values, "totalFreezesDuration"),
            counterOf(values, "framesDropped"),
            counterOf(values, "packetsReceived"),
            counterOf(values, "packetsLost"),
            counterOf(values, "pliCount")};
}

std::optional<ScreenShareViewerSmoothness>
ScreenShareViewerSmoothness::between(const std::optional<ScreenShareViewerFlow>& previous,
                                     const ScreenShareViewerFlow& next) {
    if (!previous)
        return std::nullopt;
    const double frames = next.framesDecoded - previous->framesDecoded;
    // Without newly decoded frames there is no gap to average, and the divisions below need a
    // positive count. A counter that fell back also ends here.
    if (frames <= 0)
        return std::nullopt;
    const double mean = (next.totalInterFrameDelay - previous->totalInterFrameDelay) / frames;
    // Variance is the mean of the squares minus the square of the mean. Gaps of 0.03 s and 0.05 s
    // sum to 0.08 and their squares to 0.0034, so 0.0017 - 0.0016 = 0.0001, a spread of 10 ms.
    // Rounding can push an even stream slightly below zero, which the square root couldn't take.
    const double variance =
        std::max(0.0, (next.totalSquaredInterFrameDelay - previous->totalSquaredInterFrameDelay) / frames -
                          mean * mean);
    ScreenShareViewerSmoothness smoothness;
    smoothness.gapMeanMs = mean * 1000;
    smoothness.gapSpreadMs = std::sqrt(variance) * 1000;
    smoothness.freezes = growthOf(previous->freezeCount, next.freezeCount);
    smoothness.frozenMs = std::max(0.0, (next.totalFreezesDuration - previous->totalFreezesDuration) * 1000);
    smoothness.dropped = growthOf(previous->framesDropped, next.framesDropped);
    return smoothness;
}

QString ScreenShareViewerSmoothness::summary() const {
    return QStringLiteral("%1 ± %2 ms").arg(std::llround(gapMeanMs)).arg(std::llround(gapSpreadMs));
}

QString ScreenShareViewerSmoothness::debugLabel() const {
    return QStringLiteral("gaps %1±%2ms freezes %3 (%4ms) dropped %5")
        .arg(oneDecimal(gapMeanMs), oneDecimal(gapSpreadMs))
        .arg(freezes)
        .arg(std::llround(frozenMs))
        .arg(dropped);
}

ScreenShareRenderReading ScreenShareRenderReading::fromReportValues(const QVariantMap& values) {
    const auto whole = [&](const char* key) { return int(std::llround(counterOf(values, key))); };
    return {whole("in"),
            whole("shown"),
            whole("skipped"),
            whole("repeated"),
            whole("pulls"),
            counterOf(values, "pullGapMs"),
            counterOf(values, "pullSpreadMs"),
            counterOf(values, "convertMs")};
}

// Up to 3 skipped or repeated frames are tolerated, or 5 % of the incoming ones if that is more:
// with 60 in, 4 are uneven; with 100 in, 6 are.
bool ScreenShareRenderReading::uneven() const {
    return double(skipped + repeated) > std::max(3.0, 0.05 * framesIn);
}

QString ScreenShareRenderReading::debugLabel() const {
    return QStringLiteral("render in %1 shown %2 skipped %3 repeated %4 pulls %5 gap %6±%7ms convert %8ms")
        .arg(framesIn)
        .arg(shown)
        .arg(skipped)
        .arg(repeated)
        .arg(pulls)
        .arg(oneDecimal(pullGapMs), oneDecimal(pullSpreadMs), oneDecimal(convertMs));
}

bool ScreenShareViewerStatus::uneven() const {
    const bool froze = smoothness && smoothness->freezes > 0;
    // When render figures exist they decide together with freezes, and the spread of decoding gaps
    // is left out; it counts only without them.
    if (render)
        return render->uneven() || froze;
    return smoothness && (smoothness->gapSpreadMs > 8 || froze);
}

QString ScreenShareViewerStatus::resolutionLabel() const {
    // The shorter side names the resolution, so 1920x1080 and 1080x1920 both read 1080p.
    return QString::number(std::min(width, height)) + u'p';
}

QString ScreenShareViewerStatus::bitrateLabel() const {
    // 999 stays "999 kbps", 1500 becomes "1.5 Mbps".
    return kbps < 1000 ? QStringLiteral("%1 kbps").arg(kbps)
                       : oneDecimal(kbps / 1000.0) + QStringLiteral(" Mbps");
}

QString ScreenShareViewerStatus::summary() const {
    return QStringLiteral("%1 · %2 fps · %3").arg(resolutionLabel()).arg(fps).arg(bitrateLabel());
}

QString ScreenShareViewerStatus::report() const {
    QString text = QStringLiteral("%1x%2 %3fps %4kbps").arg(width).arg(height).arg(fps).arg(kbps);
    if (climbing)
        text += QStringLiteral(" climbing");
    if (smoothness)
        text += u' ' + smoothness->debugLabel();
    if (render)
        text += QStringLiteral(" | ") + render->debugLabel();
    return text;
}

std::optional<ScreenShareViewerStatus> ScreenShareViewerStatusTracker::next(
    double bytesReceived, const std::optional<ScreenShareViewerFlow>& flow, double fps, int width, int height,
    const QList<ScreenShareLayerInfo>& declaredLayers, std::optional<int> declaredWidth,
    std::optional<int> declaredHeight, const std::optional<ScreenShareRenderReading>& render) {
    // Both baselines move before the early return, so a sample without a usable size yields no
    // status but still serves as the start of the next difference. The first call only sets them.
    const std::optional<double> previousBytes = std::exchange(_lastBytes, bytesReceived);
    const std::optional<ScreenShareViewerFlow> previousFlow = std::exchange(_lastFlow, flow);
    if (!previousBytes || width < 1 || height < 1)
        return std::nullopt;
    // Bytes gained over one second as kilobits: 125,000 more bytes give 1000 kbps. A byte counter
    // that falls back gives 0.
    const int kbps = int(std::llround(std::max(0.0, bytesReceived - *previousBytes) * 8 / 1000 / 1));
    const int shortSide = std::min(width, height);
    // Comparing short sides makes a rotated picture of the same size count as equal.
    const bool belowDeclared = declaredWidth && declaredHeight && *declaredWidth >= 1 &&
                               *declaredHeight >= 1 && shortSide < std::min(*declaredWidth, *declaredHeight);
    std::optional<int> declaredKbps;
    if (!declaredLayers.isEmpty()) {
        // The declared layer nearest in short side supplies the expected rate; on a tie the first
        // listed wins. A layer with no positive bitrate leaves the rate unknown, which switches
        // the rate check below off.
        const ScreenShareLayerInfo* closest = &declaredLayers.first();
        for (const ScreenShareLayerInfo& layer : declaredLayers)
            if (std::abs(std::min(layer.width, layer.height) - shortSide) <
                std::abs(std::min(closest->width, closest->height) - shortSide))
                closest = &layer;
        if (closest->bitrateBps > 0)
            declaredKbps = int(std::llround(double(closest->bitrateBps) / 1000));
    }
    const std::optional<int> previousKbps = std::exchange(_lastKbps, kbps);
    // With 2000 kbps declared, 1700 or more ends the climb. Below 1400, a 10 % rise over the last
    // sample starts it, and a rise of at least 2 % keeps the state as it is. Going 500, 560, 575
    // climbs; three more samples at 575 end it, as slowSamples reaches 3. From 1400 to 1700 a fast
    // rise can keep a climb going but not start one.
    if (!declaredKbps || !previousKbps) {
        rateClimbing = false;
        slowSamples = 0;
    } else if (kbps >= 0.85 * *declaredKbps) {
        rateClimbing = false;
        slowSamples = 0;
    } else if (kbps >= 1.1 * *previousKbps && kbps < 0.7 * *declaredKbps) {
        rateClimbing = true;
        slowSamples = 0;
    } else if (kbps >= 1.02 * *previousKbps) {
        slowSamples = 0;
    } else if (++slowSamples >= 3) {
        rateClimbing = false;
    }
    ScreenShareViewerStatus status;
    status.width = width;
    status.height = height;
    status.fps = int(std::llround(fps));
    status.kbps = kbps;
    status.climbing = belowDeclared || rateClimbing;
    if (flow) {
        status.smoothness = ScreenShareViewerSmoothness::between(previousFlow, *flow);
        // Packet and PLI growth needs two flows; on the first one these fields keep their
        // defaults.
        if (previousFlow) {
            status.packetsReceived = growthOf(previousFlow->packetsReceived, flow->packetsReceived);
            status.packetsLost = growthOf(previousFlow->packetsLost, flow->packetsLost);
            status.plis = growthOf(previousFlow->pliCount, flow->pliCount);
        }
    }
    status.render = render;
    return status;
}

QString formatScreenShareReceiverStats(const QVariantMap& statistics,
                                       const std::optional<QVariantMap>& previous) {
    const auto number = [](const QVariantMap& values, const char* key) {
        return screenShareLenientNumber(values.value(QLatin1String(key))).value_or(0);
    };
    // Without a previous map growth counts from zero, so a first line is based on the totals so
    // far.
    const auto grown = [&](const char* key) {
        return number(statistics, key) - (previous ? number(*previous, key) : 0);
    };
    return QStringLiteral("[ScreenShare] viewer ") +
           QString::number(qint64(number(statistics, "frameWidth"))) + u'x' +
           QString::number(qint64(number(statistics, "frameHeight"))) + u' ' +
           QString::number(qint64(std::round(number(statistics, "framesPerSecond")))) +
           QStringLiteral("fps decoded ") +
           QString::number(
               qint64(std::round(grown("framesDecoded") / ScreenShareViewerStatsLog::kIntervalSeconds))) +
           QStringLiteral("/s dropped ") + QString::number(grown("framesDropped")) + u' ' +
           statistics.value(QStringLiteral("decoderImplementation")).toString();
}

std::optional<QString> ScreenShareViewerStatsLog::next(const std::optional<QVariantMap>& statistics,
                                                       const std::optional<ScreenShareViewerFlow>& flow) {
    // The flow moves on even when statistics are absent, while the kept map stays, so the next
    // line compares with the last map that came.
    const std::optional<ScreenShareViewerFlow> flowBefore = std::exchange(_flow, flow);
    const std::optional<ScreenShareViewerSmoothness> smoothness =
        flow ? ScreenShareViewerSmoothness::between(flowBefore, *flow) : std::nullopt;
    if (!statistics)
        return std::nullopt;
    // The exchange hands the old map to the formatter and stores the new one for the next call.
    QString line = formatScreenShareReceiverStats(*statistics, std::exchange(_statistics, statistics));
    if (smoothness)
        line += u' ' + smoothness->debugLabel();
    return line;
}

} // namespace belmiq
