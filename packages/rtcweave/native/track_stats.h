#pragma once

#include <QString>
#include <QVariantList>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

typedef struct _GstElement GstElement;
typedef struct _GstPad GstPad;

namespace rtcweave::native {

// One track's part of a connection's statistics, as a sender's or a receiver's statistics
// request asks for it: the RTP streams of the track's source (`ssrc`; none while it is not yet
// known) and the capture of a sent track (`trackId`). The reports that describe no stream
// (codecs, transports, candidate pairs) stay.
QVariantList statsOfTrack(const QVariantList& reports, std::optional<quint32> ssrc, const QString& trackId);

// The RTP source a sending branch's payloader stamps on its packets, or none.
std::optional<quint32> sentSsrcOf(GstElement* branch);

// Calls `found` (on the streaming thread) with the RTP source of the first packet that passes
// `pad`, once.
void watchReceivedSsrc(GstPad* pad, std::function<void(quint32 ssrc)> found);

// What a received video's bin has seen of its frames, counted on the streaming thread: frames
// out of the depayloader and out of the decoder, and the decoded size.
struct ReceivedVideoFrames {
    std::atomic<qint64> received{0};
    std::atomic<qint64> decoded{0};
    std::atomic<int> width{0};
    std::atomic<int> height{0};
};

// Counts the frames of a received video's bin, whose depayloader is "depay" and decoder "dec".
std::shared_ptr<ReceivedVideoFrames> countReceivedVideoFrames(GstElement* bin);

// A received video's inbound report with its frame figures; a sent video's outbound report with
// the target bit rate of its branch's encoder ("enc"), which webrtcbin does not report.
void addReceivedVideoFigures(QVariantMap& values, const ReceivedVideoFrames& frames);
void addSentVideoFigures(QVariantMap& values, GstElement* branch);

} // namespace rtcweave::native
