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

} // namespace rtcweave::native
