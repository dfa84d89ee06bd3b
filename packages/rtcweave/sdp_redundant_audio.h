#pragma once

#include "rtcweave/sdp_audio_sections.h"

namespace rtcweave {

// The media track ids whose audio sections are offered with redundant audio (RFC 2198).
class RedundantAudioTrackIds : public MarkedTrackIds {
public:
    static RedundantAudioTrackIds& instance();
};

// Offers redundant audio on the audio sections that carry one of the tracks: a payload type of
// its own, unused anywhere in the description, added to the section's m= line after the Opus
// one, with "a=rtpmap:<red> red/48000/2" and "a=fmtp:<red> <opus>/<opus>" (one earlier packet
// repeated in each) after the Opus rtpmap. A section that offers RED already, or no Opus, stays.
QString sdpWithRedundantAudio(const QString& sdp, const QStringList& trackIds);

} // namespace rtcweave
