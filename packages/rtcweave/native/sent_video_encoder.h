#pragma once

#include "rtcweave/native/gst_glue.h"
#include "rtcweave/native/sent_video_codecs.h"

#include <QByteArray>
#include <QString>

namespace rtcweave::native {

// The encoding end of a sending video branch, after its "gain": encoder "enc", payloader "pay"
// and the RTP caps filter "rtpcaps".
QString sentVideoEncoderDescription(const SentVideoCodec& codec);
// What the branch's payloader sends: the codec, the header extensions and the RTP source.
QByteArray sentVideoRtpCaps(const SentVideoCodec& codec, quint32 ssrc);

// Holds the branch's packets back until sendVideoIn releases them: webrtcbin would send them
// in a codec the answer may not take, and a receiver ends its whole stream at the first packet
// of a payload type it did not agree to.
void holdVideoUntilReleased(GstElement* branch, const SentVideoCodec& codec);
// The branch encodes `codec` (null: the one it has) from its next frame, and its packets go out
// from then on: when it encodes another, its encoder and payloader are replaced while that frame
// waits before "gain", keeping the bitrate and the RTP source (a simulcast sender's every layer's,
// each while its own layer is idle).
void sendVideoIn(GstElement* branch, const SentVideoCodec* codec);

// One element of a codec's pipeline text ("vp8enc deadline=1"), named `name`; null when it
// cannot be made.
GstElement* codecElement(const char* description, const char* name);

// The encoder's target in bit/s, whichever property its element names it by.
void setEncoderBitrate(GstElement* encoder, int bitsPerSecond);
int encoderBitrate(GstElement* encoder);

} // namespace rtcweave::native
