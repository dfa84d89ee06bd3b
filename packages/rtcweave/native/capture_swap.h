#pragma once

#include "rtcweave/native/gst_glue.h"
#include "rtcweave/native/engine_context.h"

#include <QString>

namespace rtcweave::native {

// Puts a capture of `track` in place of the capture a sending video branch runs: every element
// from its source up to the element named "gain" goes, a new capture is linked in front of
// "gain", and the encoder, payloader and RTP source stay, so a receiver sees the same stream
// go on with the new picture (the encoder starts it with a key frame). Runs on the Qt thread
// with the branch playing; throws when the branch has no capture to replace.
void swapVideoCapture(GstElement* branch, const LocalTrack& track);

// Remembers the time of the last frame a sending video branch passed to its encoder, so a
// capture swapped in later carries on after it: the encoder drops frames whose times go back,
// and a new capture's clock starts behind the one it replaces.
void trackSentTimes(GstElement* branch);

} // namespace rtcweave::native
