#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace rtcweave {

enum class DegradationPreference { maintainFramerateAndResolution, maintainFramerate, maintainResolution, balanced };
enum class Priority { veryLow, low, medium, high };

struct RtcpParameters {
    std::optional<QString> cname;
    bool reducedSize = false;
};

struct HeaderExtension {
    std::optional<QString> uri;
    std::optional<qint64> id;
    std::optional<bool> encrypted;
};

struct RtpEncoding {
    bool active = true;
    std::optional<QString> rid;
    std::optional<qint64> maxBitrate;
    std::optional<qint64> maxFramerate;
    std::optional<qint64> minBitrate;
    std::optional<qint64> numTemporalLayers;
    std::optional<double> scaleResolutionDownBy;
    std::optional<QString> scalabilityMode;
    std::optional<qint64> ssrc;
    std::optional<Priority> priority;
    std::optional<Priority> networkPriority;
    // Discontinuous transmission of an audio encoding: "enabled" or "disabled" on the channel.
    std::optional<bool> dtx;

    QVariantMap toMap() const;
    static RtpEncoding fromMap(const QVariantMap& map);
};

struct RtpCodec {
    std::optional<qint64> payloadType;
    std::optional<QString> name;
    std::optional<QString> kind;
    std::optional<qint64> clockRate;
    qint64 numChannels = 1;
    std::optional<QVariantMap> parameters;

    QVariantMap toMap() const;
    static RtpCodec fromMap(const QVariantMap& map);
};

struct RtpParameters {
    std::optional<QString> transactionId;
    RtcpParameters rtcp;
    QList<HeaderExtension> headerExtensions;
    QList<RtpEncoding> encodings;
    QList<RtpCodec> codecs;
    std::optional<DegradationPreference> degradationPreference;

    QVariantMap toMap() const;
    static RtpParameters fromMap(const QVariantMap& map);
};

struct RtpCodecCapability {
    std::optional<double> channels;
    double clockRate = 0;
    QString mimeType;
    std::optional<QString> sdpFmtpLine;

    QVariantMap toMap() const;
    static RtpCodecCapability fromMap(const QVariantMap& map);
};

// The codec list of a capabilities reply (header extensions and FEC mechanisms are checked, not kept).
QList<RtpCodecCapability> capabilitiesFromMap(const QVariantMap& map);

struct RtpTransceiverInit {
    QList<RtpEncoding> sendEncodings;
    // The streams the sent track is announced in (a=msid), as addTrack's streams are.
    QStringList streamIds;
    // Every transceiver this system adds only sends.
    QVariantMap toMap() const;
};

QString priorityText(Priority priority);
QString degradationPreferenceText(DegradationPreference preference);

} // namespace rtcweave
