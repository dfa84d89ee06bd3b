#pragma once

#include <QString>
#include <QVariantList>
#include <functional>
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

} // namespace rtcweave::native
