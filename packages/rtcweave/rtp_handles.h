/*
 * Declares the handles through which callers steer senders, receivers and transceivers that live
 * on the native side. A handle holds ids and the last known state, not the native object, so its
 * fields change only when code here or a caller writes them. Handles are made by fromMap and
 * shared through shared_ptr.
 */
#pragma once

#include "rtcweave/media_stream_native.h"
#include "rtcweave/rtp_parameters.h"

namespace rtcweave {

struct StatsReport {
    QString id;
    QString type;
    double timestamp = 0;
    QVariantMap values;
};

// {stats: [{id, type, timestamp, values}]}; an empty reply gives no reports. The timestamp
// may come as an integer or a floating-point number.
QList<StatsReport> statsFromReply(const QVariant& reply);

class RTCRtpSenderNative {
public:
    QString peerConnectionId;
    QString senderId;
    // Null when the sender has no track; replaceTrack updates it after a successful call.
    TrackPtr track;
    // What fromMap read or setParameters last sent; it is not refreshed from the native side.
    RtpParameters parameters;

    QCoro::Task<> replaceTrack(TrackPtr track);
    QCoro::Task<bool> setParameters(RtpParameters parameters);
    QCoro::Task<QList<StatsReport>> getStats();

    static std::shared_ptr<RTCRtpSenderNative> fromMap(const QVariantMap& map, const QString& peerConnectionId);
};
using SenderPtr = std::shared_ptr<RTCRtpSenderNative>;

class RTCRtpReceiverNative {
public:
    QString peerConnectionId;
    TrackPtr track;

    QCoro::Task<QList<StatsReport>> getStats();

    static std::shared_ptr<RTCRtpReceiverNative> fromMap(const QVariantMap& map, const QString& peerConnectionId);
};
using ReceiverPtr = std::shared_ptr<RTCRtpReceiverNative>;

class RTCRtpTransceiverNative {
public:
    QString peerConnectionId;
    // Empty when the native map carried no id.
    QString transceiverId;
    // The only half kept; the receiver map is parsed but not stored.
    SenderPtr sender;

    QCoro::Task<> setCodecPreferences(QList<RtpCodecCapability> codecs);

    static std::shared_ptr<RTCRtpTransceiverNative> fromMap(const QVariantMap& map, const QString& peerConnectionId);
};
using TransceiverPtr = std::shared_ptr<RTCRtpTransceiverNative>;

QList<SenderPtr> sendersFromMaps(const QVariantList& maps, const QString& peerConnectionId);
QList<ReceiverPtr> receiversFromMaps(const QVariantList& maps, const QString& peerConnectionId);

QCoro::Task<QList<RtpCodecCapability>> getRtpReceiverCapabilities(QString kind);

} // namespace rtcweave
