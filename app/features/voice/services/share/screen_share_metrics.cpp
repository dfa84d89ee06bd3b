/*
 * Gathers periodic sender statistics into a compact JSON summary of one share. add() feeds
 * readings such as fps and bitrate into series, and cumulative counters into objects that keep
 * only their growth; toJson() reads these without changing them, so it can be called while the
 * share still runs. Values without data are mostly left out of the JSON, so a missing key means
 * unknown or zero.
 */
#include "features/voice/services/share/screen_share_metrics.h"

#include <cmath>

namespace belmiq {

namespace {

// With no decimals the value becomes an integer, so the JSON holds 30 and not 30.0.
Json numberJson(double value, int decimals) {
    return decimals == 0 ? Json(std::llround(value)) : Json(screenShareRounded(value, decimals));
}

Json countsJson(const QMap<QString, int>& counts) {
    Json map = Json::object();
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        map[it.key().toStdString()] = it.value();
    return map;
}

QString ridKey(const std::optional<QString>& rid) {
    return rid.value_or(QStringLiteral("?"));
}

} // namespace

double screenShareRounded(double value, int decimals) {
    // The clamp holds for callers too: asking for 5 decimals gives 2. With 1 decimal, 12.34
    // becomes 123.4, then 123, then 12.3.
    const double scale = std::pow(10.0, std::clamp(decimals, 0, 2));
    return std::round(value * scale) / scale;
}

void MetricSeries::add(std::optional<double> value) {
    // One NaN or infinite reading would spoil the sum for the rest of the share.
    if (!value || !std::isfinite(*value))
        return;
    ++count;
    sum += *value;
    min = min ? std::min(*min, *value) : *value;
    max = max ? std::max(*max, *value) : *value;
}

Json MetricSeries::toJson(int decimals) const {
    if (count == 0)
        return nullptr;
    // Least and most are compared after rounding. Readings of 29.8, 30 and 30.1 without decimals
    // all round to the mean of 30, so only "mean" is written.
    const double mean = screenShareRounded(sum / count, decimals);
    Json series = Json::object();
    series["mean"] = numberJson(mean, decimals);
    if (screenShareRounded(*min, decimals) != mean)
        series["min"] = numberJson(*min, decimals);
    if (screenShareRounded(*max, decimals) != mean)
        series["max"] = numberJson(*max, decimals);
    return series;
}

std::optional<double> MetricCounter::next(std::optional<double> value) {
    // An absent reading leaves `last` alone, so the next one covers the growth over the gap.
    if (!value)
        return std::nullopt;
    const std::optional<double> old = std::exchange(last, value);
    // The first reading only sets the base, and a drop sets a new one while keeping the total.
    // Readings 100, 150, 20, 60 add 50, nothing, then 40, for a total of 90.
    if (!old || *value - *old < 0)
        return std::nullopt;
    total += *value - *old;
    return *value - *old;
}

std::optional<double> LayeredMetricCounter::next(const std::optional<QString>& rid, std::optional<double> value) {
    // The counter of a layer seen for the first time is created here, so its first reading gives
    // none.
    return layers[ridKey(rid)].next(value);
}

double LayeredMetricCounter::total() const {
    double sum = 0;
    for (const MetricCounter& counter : layers)
        sum += counter.total;
    return sum;
}

void ShareMetricsCollector::add(const QList<ScreenShareLayerStats>& stats, const QList<ScreenShareEncoderSample>& encoder,
                                std::optional<qint64> bweKbps, const std::optional<ScreenShareNetworkSample>& network,
                                const std::optional<QString>& route, std::optional<double> sourceFps) {
    _sourceFps.add(sourceFps);
    ++_samples;
    if (route)
        _route[*route] += 1;
    _layers = std::max(_layers, int(stats.size()));
    // The bitrate sums all layers of this sample. If one of them has no growth to report, being
    // new, reset or without a reading, the sum would be too low, so the sample is left out; a
    // growth of 0 still counts.
    double grown = 0;
    bool everyLayerGrew = !stats.isEmpty();
    for (const ScreenShareLayerStats& layer : stats) {
        const std::optional<double> growth = _bytesByLayer[ridKey(layer.rid)].next(layer.bytesSent);
        everyLayerGrew = everyLayerGrew && growth;
        grown += growth.value_or(0);
    }
    // Bytes to kilobits, then divided by the 5 seconds between samples: 3,125,000 bytes give 5000
    // kbps. Another sampling interval needs another divisor.
    if (everyLayerGrew)
        _kbps.add(grown * 8 / 1000 / 5);

    const ScreenShareLayerStats* top = nullptr;
    // Starting below zero lets a layer without a known frame size, whose area is 0, still be
    // chosen; on equal areas the earlier layer stays.
    double topArea = -1;
    for (const ScreenShareLayerStats& layer : stats)
        if (const double area = layer.frameWidth.value_or(0) * layer.frameHeight.value_or(0); area > topArea) {
            topArea = area;
            top = &layer;
        }
    if (top) {
        _fps.add(top->framesPerSecond);
        const int w = int(top->frameWidth.value_or(0)), h = int(top->frameHeight.value_or(0));
        // Width and height are replaced together, so they describe one real frame, the largest
        // seen. The products are 64-bit to avoid int overflow.
        if (qint64(_width) * _height < qint64(w) * h) {
            _width = w;
            _height = h;
        }
        if (top->qualityLimitationReason && !top->qualityLimitationReason->isEmpty())
            _limited[*top->qualityLimitationReason] += 1;
        // The first encoder name seen is kept, even if a later sample reports another.
        if (!_encoder)
            _encoder = top->encoderImplementation;
        const ScreenShareEncoderSample* sample = nullptr;
        for (const ScreenShareEncoderSample& candidate : encoder)
            if (candidate.rid == top->rid) {
                sample = &candidate;
                break;
            }
        // A single encoder sample is taken to belong to the top layer even when the rids differ;
        // with several, no match means no encoder readings this time.
        if (!sample && encoder.size() == 1)
            sample = &encoder.first();
        if (sample) {
            _targetKbps.add(sample->targetBitrate / 1000);
            _framesEncoded.next(sample->rid, sample->framesEncoded);
            _qpSum.next(sample->rid, sample->qpSum);
            _encodeTime.next(sample->rid, sample->totalEncodeTime);
            _keyframes.next(sample->rid, sample->keyFramesEncoded);
            _keyframeRequests.next(sample->rid, sample->keyframeRequests);
        }
    }
    _bweKbps.add(bweKbps ? std::optional(double(*bweKbps)) : std::nullopt);
    if (network) {
        _rttMs.add(network->rttMs ? std::optional(double(*network->rttMs)) : std::nullopt);
        _packetsSent.next(network->packetsSent);
        _packetsLost.next(network->packetsLost);
        _nacks.next(network->nackCount);
    }
}

Json ShareMetricsCollector::toJson(qint64 sharedMs) const {
    Json json = Json::object();
    // Whole seconds, cut off: 65,900 ms gives 65.
    json["seconds"] = sharedMs / 1000;
    json["samples"] = _samples;
    if (published)
        json["published"] = {{"width", published->width},
                             {"height", published->height},
                             {"kbps", published->kbps},
                             {"fps", published->fps}};
    json["audio"] = audio;
    if (_encoder)
        json["encoder"] = _encoder->toStdString();
    // Zero is left out, so a reader cannot tell "none happened" from "not reported".
    const auto positive = [&](const char* key, int value) {
        if (value > 0)
            json[key] = value;
    };
    positive("width", _width);
    positive("height", _height);
    positive("layers", _layers);
    const auto series = [&](const char* key, const MetricSeries& s) {
        if (s.count > 0)
            json[key] = s.toJson();
    };
    series("fps", _fps);
    series("source_fps", _sourceFps);
    series("kbps", _kbps);
    series("target_kbps", _targetKbps);
    // Averages per encoded frame over the growth since the first readings; the check also prevents
    // a division by zero. Encode time is in seconds, so 3 s over 600 frames gives 5 ms.
    if (const double frames = _framesEncoded.total(); frames > 0) {
        json["qp"] = screenShareRounded(_qpSum.total() / frames, 1);
        json["encode_ms"] = screenShareRounded(_encodeTime.total() * 1000 / frames, 1);
    }
    positive("keyframes", int(std::llround(_keyframes.total())));
    positive("keyframe_requests", int(std::llround(_keyframeRequests.total())));
    if (!_limited.isEmpty())
        json["limited"] = countsJson(_limited);
    series("bwe_kbps", _bweKbps);
    series("rtt_ms", _rttMs);
    // Scaled by 1000 and divided by 10 to keep one decimal: 30 lost for 2000 sent gives 15, then
    // 1.5 percent.
    if (_packetsSent.total > 0)
        json["loss_pct"] = double(std::llround(_packetsLost.total * 1000 / _packetsSent.total)) / 10;
    positive("nacks", int(std::llround(_nacks.total)));
    if (!_route.isEmpty())
        json["route"] = countsJson(_route);
    if (!steppedDown.isEmpty()) {
        Json steps = Json::array();
        for (const QString& step : steppedDown)
            steps.push_back(step.toStdString());
        json["stepped_down"] = steps;
    }
    return json;
}

Json screenShareFeedbackMetrics(const Json& share, const QList<Json>& viewers) {
    Json metrics = Json::object();
    metrics["share"] = share;
    // Viewers past the first eight are dropped, and "viewers_reported" counts those taken: 11 give
    // 8. With none, the count is 0 and the "viewers" key is absent.
    const qsizetype taken = std::min<qsizetype>(viewers.size(), 8);
    metrics["viewers_reported"] = taken;
    if (taken > 0) {
        Json list = Json::array();
        for (qsizetype i = 0; i < taken; ++i)
            list.push_back(viewers[i]);
        metrics["viewers"] = list;
    }
    return metrics;
}

} // namespace belmiq
