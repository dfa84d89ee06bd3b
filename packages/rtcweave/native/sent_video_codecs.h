#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace rtcweave::native {

// A video codec this engine encodes: the encoder and payloader of a sending branch, and how the
// codec is named in RTP caps and in an offer.
struct SentVideoCodec {
    const char* encoding; // as in an rtpmap line, "VP8"
    int payload;
    const char* encoder; // pipeline text, without a name
    const char* payloader;
    // Extra RTP caps fields (",packetization-mode=(string)1") and the same as an fmtp value.
    const char* capsFields;
    const char* fmtp;
};

// Those whose encoder and payloader are installed, in the order a sender offers them unless
// asked otherwise.
const std::vector<SentVideoCodec>& sentVideoCodecs();
// The sent codec of that encoding name (any case), or null.
const SentVideoCodec* sentVideoCodec(const QString& encoding);
// The encodings a sender offers for codec preferences given as mime types ("video/H264"): those
// sent here, in the preferences' order; every sent codec when none of them is.
QStringList offeredVideoEncodings(const QStringList& preferredMimeTypes);

// webrtcbin offers only the codec a sender's payloader makes: the sender's section (the one
// announcing `ssrc`) lists `encodings` in that order instead, each with the feedback of the
// payloader's codec.
QString withOfferedVideoCodecs(const QString& sdp, quint32 ssrc, const QStringList& encodings);
// The encoding an answer chose for the section `mid`: that of the first payload type of its m=
// line. Empty when there is no such section or it names no codec.
QString answeredEncoding(const QString& sdp, const QString& mid);

} // namespace rtcweave::native
