/*
 * Turns WebRTC stats reports into one compact log line about an outgoing screen share.
 * ScreenShareSenderReading::of sorts the reports by type and builds the layer, encoder and network
 * samples from them, along with bandwidth estimate, route and source frame rate.
 * ScreenShareStatsLog::next passes such samples to formatScreenShareSenderStats together with
 * those of its previous call. WebRTC counters run from the start of the stream, so rates and
 * averages come from the difference between two calls, and a log's first line covers everything
 * counted so far.
 */
#include "features/voice/services/share/screen_share_stats.h"

#include "features/voice/services/share/screen_share_viewer_status.h"
#include "rtcweave/rtp_handles.h"

#include <QHash>
#include <cmath>

namespace belmiq {

namespace {

// A value of another type counts as absent and is not converted, while an empty string stays a
// present value.
std::optional<QString> textOf(const QVariant& value) {
    return value.typeId() == QMetaType::QString ? std::optional(value.toString()) : std::nullopt;
}

// An absent counter reads as 0, which keeps sums and differences computable but makes it
// indistinguishable from a real zero.
double counter(const QVariantMap& values, const char* key) {
    return screenShareLenientNumber(values.value(QLatin1String(key))).value_or(0);
}

// Accepts a bool or the text "true"; a missing field becomes an empty string and so reads as
// false.
bool nominated(const QVariantMap& pair) {
    const QVariant value = pair.value(QStringLiteral("nominated"));
    return value.typeId() == QMetaType::Bool ? value.toBool() : value.toString() == u"true";
}

// The first value of `key` among the nominated pairs, else among all pairs.
std::optional<double> fromPairs(const QList<QVariantMap>& pairs, const char* key) {
    // The second pass is reached when no nominated pair carries a readable `key`, so a nominated
    // pair without the value doesn't hide one found on another pair.
    for (const bool nominatedOnly : {true, false})
        for (const QVariantMap& pair : pairs)
            if (!nominatedOnly || nominated(pair))
                if (const auto value = screenShareLenientNumber(pair.value(QLatin1String(key))))
                    return value;
    return std::nullopt;
}

// Goes through qint64 because QString::number on a large double would switch to exponent notation.
QString roundedText(double value) {
    return QString::number(qint64(std::round(value)));
}

// Two absent rids compare equal, so a stream sent without rids still finds its counterpart. The
// pointer refers into `items` and holds only while that list is unchanged.
template <typename T> const T* withRid(const QList<T>& items, const std::optional<QString>& rid) {
    for (const T& item : items)
        if (item.rid == rid)
            return &item;
    return nullptr;
}

// Samples are matched by rid, not by list position, so layers may change order between reports.
// The text grows from left to right and stops early where the encoder data gives nothing more to
// say.
QString layerText(const ScreenShareLayerStats& layer, const QList<ScreenShareEncoderSample>& encoder,
                  const QList<ScreenShareLayerStats>& previousStats,
                  const QList<ScreenShareEncoderSample>& previousEncoder) {
    const QString rid = layer.rid.value_or(QStringLiteral("?"));
    const ScreenShareEncoderSample* now = withRid(encoder, layer.rid);
    if (now && now->active == false)
        return rid + QStringLiteral(" off");
    const ScreenShareLayerStats* before = withRid(previousStats, layer.rid);
    // A counter that restarted below its earlier value gives 0 instead of a negative rate.
    const double sentBytes =
        std::max(0.0, layer.bytesSent.value_or(0) - (before ? before->bytesSent.value_or(0) : 0));
    // The 5 is the seconds between samples and has to agree with
    // ScreenShareSession::kStatsIntervalMs: 1,250,000 bytes * 8 / 1000 / 5 gives 2000kbps.
    QString text = QStringLiteral("%1 %2x%3 %4fps %5kbps")
                       .arg(rid, roundedText(layer.frameWidth.value_or(0)), roundedText(layer.frameHeight.value_or(0)),
                            roundedText(layer.framesPerSecond.value_or(0)), roundedText(sentBytes * 8 / 1000 / 5));
    // A target of 0 also stands for an unreported one, so it is left out.
    if (now && now->targetBitrate > 0)
        text += QStringLiteral(" of ") + roundedText(now->targetBitrate / 1000);
    text += u' ' + layer.qualityLimitationReason.value_or(QStringLiteral("?"));
    if (!now)
        return text;
    const ScreenShareEncoderSample earlier = [&] {
        const ScreenShareEncoderSample* found = withRid(previousEncoder, layer.rid);
        return found ? *found : ScreenShareEncoderSample{};
    }();
    const double frames = now->framesEncoded - earlier.framesEncoded;
    // Without newly encoded frames the per-frame averages below would divide by zero; a restarted
    // counter ends here too.
    if (frames <= 0)
        return text;
    // Average over this interval's frames: qpSum rising by 3000 across 150 frames prints qp20.
    text += QStringLiteral(" qp") + roundedText((now->qpSum - earlier.qpSum) / frames);
    text += QStringLiteral(" key") + roundedText(now->keyFramesEncoded - earlier.keyFramesEncoded);
    // "key2/3" reads as two key frames encoded while three were requested.
    if (const double requests = now->keyframeRequests - earlier.keyframeRequests; requests > 0)
        text += u'/' + roundedText(requests);
    // totalEncodeTime is in seconds: 0.9 more over 150 frames prints enc6.0ms.
    text += QStringLiteral(" enc") +
            QString::number((now->totalEncodeTime - earlier.totalEncodeTime) * 1000 / frames, 'f', 1) +
            QStringLiteral("ms");
    return text;
}

} // namespace

// The initializers are positional, so their order must follow the struct's fields. Unlike
// counter(), a missing number stays empty here.
ScreenShareLayerStats ScreenShareLayerStats::fromReportValues(const QVariantMap& values) {
    const auto number = [&](const char* key) { return screenShareLenientNumber(values.value(QLatin1String(key))); };
    return {textOf(values.value(QStringLiteral("rid"))),
            number("frameWidth"),
            number("frameHeight"),
            number("framesPerSecond"),
            number("bytesSent"),
            textOf(values.value(QStringLiteral("encoderImplementation"))),
            textOf(values.value(QStringLiteral("qualityLimitationReason")))};
}

ScreenShareEncoderSample ScreenShareEncoderSample::fromReportValues(const QVariantMap& values) {
    ScreenShareEncoderSample sample;
    sample.rid = textOf(values.value(QStringLiteral("rid")));
    sample.qpSum = counter(values, "qpSum");
    sample.framesEncoded = counter(values, "framesEncoded");
    sample.keyFramesEncoded = counter(values, "keyFramesEncoded");
    sample.totalEncodeTime = counter(values, "totalEncodeTime");
    sample.targetBitrate = counter(values, "targetBitrate");
    // PLI and FIR are both receiver requests for a key frame, so they count together.
    sample.keyframeRequests = counter(values, "pliCount") + counter(values, "firCount");
    const QVariant active = values.value(QStringLiteral("active"));
    // A missing or null field leaves `active` at its default, so silence isn't taken for a
    // switched-off layer.
    if (active.typeId() == QMetaType::Bool)
        sample.active = active.toBool();
    else if (active.isValid() && !active.isNull())
        sample.active = active.toString() == u"true";
    return sample;
}

ScreenShareNetworkSample ScreenShareNetworkSample::fromReportValues(const QList<QVariantMap>& candidatePairs,
                                                                    const QList<QVariantMap>& outbound,
                                                                    const QList<QVariantMap>& remoteInbound) {
    ScreenShareNetworkSample sample;
    // The candidate pair's round trip comes first; without it the largest one among the remote
    // reports is used. Seconds become milliseconds: 0.045 gives 45.
    std::optional<double> rtt = fromPairs(candidatePairs, "currentRoundTripTime");
    if (!rtt)
        for (const QVariantMap& report : remoteInbound)
            if (const auto value = screenShareLenientNumber(report.value(QStringLiteral("roundTripTime"))))
                rtt = std::max(rtt.value_or(*value), *value);
    if (rtt)
        sample.rttMs = qint64(std::round(*rtt * 1000));
    for (const QVariantMap& report : outbound) {
        sample.packetsSent += counter(report, "packetsSent");
        sample.nackCount += counter(report, "nackCount");
    }
    for (const QVariantMap& report : remoteInbound)
        sample.packetsLost += counter(report, "packetsLost");
    return sample;
}

std::optional<qint64> screenShareBweKbps(const QList<QVariantMap>& candidatePairs) {
    const std::optional<double> bps = fromPairs(candidatePairs, "availableOutgoingBitrate");
    return bps ? std::optional(qint64(std::round(*bps / 1000))) : std::nullopt;
}

std::optional<QString> screenShareRoute(const QList<rtcweave::StatsReport>& reports) {
    // Collected in a pass of its own, since a pair may come before its local candidate in the
    // list.
    QHash<QString, QVariantMap> locals;
    for (const rtcweave::StatsReport& report : reports)
        if (report.type == u"local-candidate")
            locals.insert(report.id, report.values);
    // Points into `locals`, which must not be modified from here on.
    const QVariantMap* chosen = nullptr;
    for (const rtcweave::StatsReport& report : reports) {
        if (report.type != u"candidate-pair")
            continue;
        const auto local = locals.constFind(report.values.value(QStringLiteral("localCandidateId")).toString());
        if (local == locals.cend())
            continue;
        // The first pair with a known local candidate is the fallback; a nominated one replaces it
        // and ends the search.
        if (!chosen)
            chosen = &*local;
        if (nominated(report.values)) {
            chosen = &*local;
            break;
        }
    }
    if (!chosen)
        return std::nullopt;
    const QString protocol = chosen->value(QStringLiteral("protocol")).toString().toLower();
    QString route = protocol;
    if (chosen->value(QStringLiteral("candidateType")).toString() == u"relay") {
        const QVariant relay = chosen->value(QStringLiteral("relayProtocol"));
        // A relay candidate without relayProtocol falls back to its own protocol, so udp gives
        // "relay-udp".
        route = QStringLiteral("relay-") + (relay.isValid() && !relay.isNull() ? relay.toString().toLower() : protocol);
    }
    static const QStringList known{QStringLiteral("udp"), QStringLiteral("tcp"), QStringLiteral("relay-udp"),
                                   QStringLiteral("relay-tcp"), QStringLiteral("relay-tls")};
    // Anything outside this fixed set, including an empty protocol, yields no route.
    return known.contains(route) ? std::optional(route) : std::nullopt;
}

ScreenShareSenderReading ScreenShareSenderReading::of(const QList<rtcweave::StatsReport>& reports) {
    ScreenShareSenderReading reading;
    QList<QVariantMap> pairs, outbound, remoteInbound;
    for (const rtcweave::StatsReport& report : reports) {
        const bool video = report.values.value(QStringLiteral("kind")).toString() == u"video";
        if (report.type == u"candidate-pair") {
            pairs << report.values;
        } else if (report.type == u"remote-inbound-rtp") {
            remoteInbound << report.values;
        } else if (report.type == u"outbound-rtp" && video) {
            // The same report feeds all three lists, so a layer and its encoder sample carry the
            // same rid.
            outbound << report.values;
            reading.layers << ScreenShareLayerStats::fromReportValues(report.values);
            reading.encoder << ScreenShareEncoderSample::fromReportValues(report.values);
        } else if (report.type == u"media-source" && video && !reading.sourceFps) {
            const auto fps = screenShareLenientNumber(report.values.value(QStringLiteral("framesPerSecond")));
            // The first finite rate wins; a non-finite one leaves the field open for a later
            // report.
            if (fps && std::isfinite(*fps))
                reading.sourceFps = fps;
        }
    }
    reading.bweKbps = screenShareBweKbps(pairs);
    reading.network = ScreenShareNetworkSample::fromReportValues(pairs, outbound, remoteInbound);
    reading.route = screenShareRoute(reports);
    return reading;
}

QString formatScreenShareSenderStats(const QList<ScreenShareLayerStats>& stats, std::optional<qint64> bweKbps,
                                     const QList<ScreenShareEncoderSample>& encoder,
                                     const ScreenShareNetworkSample& network,
                                     const QList<ScreenShareLayerStats>& previousStats,
                                     const QList<ScreenShareEncoderSample>& previousEncoder,
                                     const std::optional<ScreenShareNetworkSample>& previousNetwork) {
    QString encoderName;
    for (const ScreenShareLayerStats& layer : stats)
        if (layer.encoderImplementation) {
            encoderName = *layer.encoderImplementation;
            break;
        }
    QStringList layers;
    for (const ScreenShareLayerStats& layer : stats)
        layers << layerText(layer, encoder, previousStats, previousEncoder);
    QString line = QStringLiteral("[ScreenShare] stats ") + encoderName + u' ' + layers.join(QStringLiteral(", "));
    // With no encoder name two spaces meet after "stats"; this joins them.
    line.replace(QStringLiteral("  "), QStringLiteral(" "));
    if (bweKbps)
        line += QStringLiteral(" bwe %1kbps").arg(*bweKbps);
    const ScreenShareNetworkSample before = previousNetwork.value_or(ScreenShareNetworkSample{});
    const double sent = network.packetsSent - before.packetsSent;
    // The reported loss total can shrink when late packets arrive, hence the floor at 0.
    const double lost = std::max(0.0, network.packetsLost - before.packetsLost);
    const double nack = std::max(0.0, network.nackCount - before.nackCount);
    if (network.rttMs)
        line += QStringLiteral(" rtt %1ms").arg(*network.rttMs);
    // Guards the division; 6 lost of 400 sent prints 1.5%.
    if (sent > 0)
        line += QStringLiteral(" lost ") + QString::number(lost * 100 / sent, 'f', 1) + u'%';
    line += QStringLiteral(" nack ") + roundedText(nack);
    return line;
}

QString ScreenShareStatsLog::next(const QList<ScreenShareLayerStats>& stats, std::optional<qint64> bweKbps,
                                  const QList<ScreenShareEncoderSample>& encoder,
                                  const ScreenShareNetworkSample& network) {
    const QString line = formatScreenShareSenderStats(stats, bweKbps, encoder, network, _previousStats,
                                                      _previousEncoder, _previousNetwork);
    // Stored only after formatting, otherwise each sample would be compared with itself and all
    // differences would be 0.
    _previousStats = stats;
    _previousEncoder = encoder;
    _previousNetwork = network;
    return line;
}

} // namespace belmiq
