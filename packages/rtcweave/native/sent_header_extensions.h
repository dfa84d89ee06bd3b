#pragma once

#include <QByteArray>
#include <QString>

// GStreamer's types stay opaque here: its headers clash with Qt's keywords in batched sources.
struct _GstElement;

namespace rtcweave::native {

// The RTP header extensions every sent section carries, each under the same id in every section of
// the bundle, as a media server reads them: the sound's level (so it can mark the sender as
// speaking), transport-wide sequence numbers (which its congestion feedback refers to) and the mid
// (how it binds a source to its section before any a=ssrc line is read). Absolute send time is not
// among them: this engine has no writer for it, and a server's estimate takes the transport-wide
// feedback in its place.
inline constexpr int kAudioLevelExtensionId = 1;
inline constexpr int kTransportWideCcExtensionId = 3;
inline constexpr int kMidExtensionId = 4;
// Only in the sections of simulcast senders: each layer's packets carry its rid.
inline constexpr int kRtpStreamIdExtensionId = 5;

inline constexpr const char* kAudioLevelExtensionUri = "urn:ietf:params:rtp-hdrext:ssrc-audio-level";
inline constexpr const char* kTransportWideCcExtensionUri =
    "http://www.ietf.org/id/draft-holmer-rmcat-transport-wide-cc-extensions-01";
inline constexpr const char* kMidExtensionUri = "urn:ietf:params:rtp-hdrext:sdes:mid";
inline constexpr const char* kRtpStreamIdExtensionUri = "urn:ietf:params:rtp-hdrext:sdes:rtp-stream-id";

// The extmap fields of a sent section's RTP caps (",extmap-N=..."), from which the payloader makes
// its extensions and webrtcbin writes the offer's a=extmap lines. `kind` is "audio" or "video".
QByteArray sentHeaderExtensionCaps(const QString& kind);

// The level the audio level extension writes is measured by the send branch's meter ("meter"),
// which puts it on each buffer for the payloader.
void measureSentAudioLevel(_GstElement* bin);

} // namespace rtcweave::native
