#pragma once

#include "rtcweave/sdp_audio_sections.h"

namespace rtcweave {

// The media track ids whose audio sections are offered as stereo Opus.
class OpusStereoTrackIds : public MarkedTrackIds {
public:
    static OpusStereoTrackIds& instance();
};

// Adds stereo=1;sprop-stereo=1 to the Opus payload types of the audio sections that carry one
// of the tracks; everything else in the text stays byte for byte.
QString sdpWithStereoOpus(const QString& sdp, const QStringList& trackIds);

} // namespace rtcweave
