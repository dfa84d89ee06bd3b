#pragma once

#include "features/voice/services/share/screen_share_announcement.h"

#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace belmiq {

// Counters of one received share video ("inbound-rtp"), 0 where absent.
struct ScreenShareViewerFlow {
    double framesDecoded = 0, totalInterFrameDelay = 0, totalSquaredInterFrameDelay = 0, freezeCount = 0,
           totalFreezesDuration = 0, framesDropped = 0, packetsReceived = 0, packetsLost = 0, pliCount = 0;

    static ScreenShareViewerFlow fromReportValues(const QVariantMap& values);
};

// How evenly frames arrived between two flows.
struct ScreenShareViewerSmoothness {
    double gapMeanMs = 0;
    double gapSpreadMs = 0;
    int freezes = 0;
    double frozenMs = 0;
    int dropped = 0;

    static std::optional<ScreenShareViewerSmoothness>
    between(const std::optional<ScreenShareViewerFlow>& previous, const ScreenShareViewerFlow& next);
    QString summary() const;
    QString debugLabel() const;
};

// One period of the video renderer's own counters.
struct ScreenShareRenderReading {
    int framesIn = 0, shown = 0, skipped = 0, repeated = 0, pulls = 0;
    double pullGapMs = 0, pullSpreadMs = 0, convertMs = 0;

    static ScreenShareRenderReading fromReportValues(const QVariantMap& values);
    bool uneven() const;
    QString debugLabel() const;
};

struct ScreenShareViewerStatus {
    int width = 0, height = 0, fps = 0, kbps = 0;
    int packetsReceived = 0, packetsLost = 0, plis = 0;
    bool climbing = false;
    std::optional<ScreenShareViewerSmoothness> smoothness;
    std::optional<ScreenShareRenderReading> render;

    bool uneven() const;
    QString resolutionLabel() const;
    QString bitrateLabel() const;
    QString summary() const;
    // What a viewer tells the sharer.
    QString report() const;
};

// Turns one second's receiver readings of a watched share into a status: whether the picture is
// still climbing towards what the sharer sends, and how evenly it arrives.
class ScreenShareViewerStatusTracker {
public:
    std::optional<ScreenShareViewerStatus>
    next(double bytesReceived, const std::optional<ScreenShareViewerFlow>& flow, double fps, int width,
         int height, const QList<ScreenShareLayerInfo>& declaredLayers, std::optional<int> declaredWidth,
         std::optional<int> declaredHeight, const std::optional<ScreenShareRenderReading>& render);

    bool rateClimbing = false;
    int slowSamples = 0;

private:
    std::optional<double> _lastBytes;
    std::optional<int> _lastKbps;
    std::optional<ScreenShareViewerFlow> _lastFlow;
};

// The watching side's share log line about a share's video: its size, rate and the frames
// decoded and dropped since the line before, with how evenly they came.
class ScreenShareViewerStatsLog {
public:
    static constexpr int kIntervalSeconds = 5;

    // `statistics`: the receiver's inbound-rtp values; none gives no line (the flow is kept).
    std::optional<QString> next(const std::optional<QVariantMap>& statistics,
                                const std::optional<ScreenShareViewerFlow>& flow);

private:
    std::optional<QVariantMap> _statistics;
    std::optional<ScreenShareViewerFlow> _flow;
};

// "[ScreenShare] viewer <w>x<h> <fps>fps decoded <n>/s dropped <n> <decoder>", counted from
// `previous` (missing counters count as 0).
QString formatScreenShareReceiverStats(const QVariantMap& statistics,
                                       const std::optional<QVariantMap>& previous);

// Numbers of a statistics map read leniently: a number as it is, a text parsed, else absent.
std::optional<double> screenShareLenientNumber(const QVariant& value);

} // namespace belmiq
