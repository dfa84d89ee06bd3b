#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace rtcweave {
struct StatsReport;
}

namespace belmiq {

// One sending layer of the share's video, as its outbound-rtp report gives it.
struct ScreenShareLayerStats {
    std::optional<QString> rid;
    std::optional<double> frameWidth, frameHeight, framesPerSecond, bytesSent;
    std::optional<QString> encoderImplementation, qualityLimitationReason;

    static ScreenShareLayerStats fromReportValues(const QVariantMap& values);
};

// The encoder's counters of one layer (an outbound-rtp report); absent counters read 0.
struct ScreenShareEncoderSample {
    std::optional<QString> rid;
    double qpSum = 0, framesEncoded = 0, keyFramesEncoded = 0, totalEncodeTime = 0, targetBitrate = 0;
    double keyframeRequests = 0; // PLI + FIR
    std::optional<bool> active;

    static ScreenShareEncoderSample fromReportValues(const QVariantMap& values);
};

// Round trip, packets and retransmission requests of the sender's connection.
struct ScreenShareNetworkSample {
    std::optional<qint64> rttMs;
    double packetsSent = 0, packetsLost = 0, nackCount = 0;

    static ScreenShareNetworkSample fromReportValues(const QList<QVariantMap>& candidatePairs,
                                                     const QList<QVariantMap>& outbound,
                                                     const QList<QVariantMap>& remoteInbound);
};

// The sender's bandwidth estimate in kbit/s: the nominated candidate pair's, else the first one's.
std::optional<qint64> screenShareBweKbps(const QList<QVariantMap>& candidatePairs);

// The connection's route ("udp", "tcp", "relay-udp", "relay-tcp", "relay-tls") by its local
// candidate: the nominated pair's, else the first pair's; none for anything else.
std::optional<QString> screenShareRoute(const QList<rtcweave::StatsReport>& reports);

// Everything one look at the share's sender gives, read from its statistics reports.
struct ScreenShareSenderReading {
    QList<ScreenShareLayerStats> layers; // the video layers, in report order
    QList<ScreenShareEncoderSample> encoder;
    std::optional<qint64> bweKbps;
    ScreenShareNetworkSample network;
    std::optional<QString> route;
    std::optional<double> sourceFps;

    static ScreenShareSenderReading of(const QList<rtcweave::StatsReport>& reports);
};

// The share log's line of one 5 s sample against the one before it.
QString formatScreenShareSenderStats(const QList<ScreenShareLayerStats>& stats, std::optional<qint64> bweKbps,
                                     const QList<ScreenShareEncoderSample>& encoder,
                                     const ScreenShareNetworkSample& network,
                                     const QList<ScreenShareLayerStats>& previousStats,
                                     const QList<ScreenShareEncoderSample>& previousEncoder,
                                     const std::optional<ScreenShareNetworkSample>& previousNetwork);

// The line of each sample, formatted against the readings it keeps of the sample before.
class ScreenShareStatsLog {
public:
    QString next(const QList<ScreenShareLayerStats>& stats, std::optional<qint64> bweKbps,
                 const QList<ScreenShareEncoderSample>& encoder, const ScreenShareNetworkSample& network);

private:
    QList<ScreenShareLayerStats> _previousStats;
    QList<ScreenShareEncoderSample> _previousEncoder;
    std::optional<ScreenShareNetworkSample> _previousNetwork;
};

} // namespace belmiq
