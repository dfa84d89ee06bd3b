#pragma once

#include "core/utils/json.h"
#include "features/voice/services/share/screen_share_stats.h"

#include <QMap>
#include <QSize>
#include <QStringList>
#include <optional>

namespace belmiq {

// `value` rounded to `decimals` places (halves away from zero).
double screenShareRounded(double value, int decimals);

// A running summary (count, mean, least, most) of a series of readings; absent and non-finite
// readings are left out.
struct MetricSeries {
    int count = 0;
    double sum = 0;
    std::optional<double> min, max;

    void add(std::optional<double> value);
    // {"mean", "min", "max"} rounded to `decimals` (0 to 2), least and most only where they differ
    // from the mean; null without readings.
    Json toJson(int decimals = 0) const;
};

// The total growth of a counter that only grows; a counter that goes back starts over.
struct MetricCounter {
    double total = 0;
    std::optional<double> last;

    std::optional<double> next(std::optional<double> value);
};

// One counter per layer, "?" for a layer without a rid.
struct LayeredMetricCounter {
    QMap<QString, MetricCounter> layers;

    std::optional<double> next(const std::optional<QString>& rid, std::optional<double> value);
    double total() const;
};

// The sharer's summary of one share, fed by the 5 s sender sample.
class ShareMetricsCollector {
public:
    struct Published {
        int width = 0, height = 0, kbps = 0, fps = 0;
    };

    void add(const QList<ScreenShareLayerStats>& stats, const QList<ScreenShareEncoderSample>& encoder,
             std::optional<qint64> bweKbps, const std::optional<ScreenShareNetworkSample>& network,
             const std::optional<QString>& route, std::optional<double> sourceFps);
    Json toJson(qint64 sharedMs) const;
    int samples() const { return _samples; }

    bool audio = false;
    std::optional<Published> published;
    // The overload guard's steps, as it took them.
    QStringList steppedDown;

private:
    MetricSeries _kbps, _targetKbps, _fps, _sourceFps, _bweKbps, _rttMs;
    MetricCounter _packetsSent, _packetsLost, _nacks;
    LayeredMetricCounter _keyframes, _keyframeRequests, _framesEncoded, _qpSum, _encodeTime;
    QMap<QString, int> _limited, _route;
    QMap<QString, MetricCounter> _bytesByLayer;
    int _samples = 0;
    int _width = 0, _height = 0;
    int _layers = 0;
    std::optional<QString> _encoder;
};

// What the share survey sends with a rating: the share's summary and up to 8 viewers'.
Json screenShareFeedbackMetrics(const Json& share, const QList<Json>& viewers);

} // namespace belmiq
