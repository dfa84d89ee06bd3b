#pragma once

#include "rtcweave/native/gst_glue.h"
#include "rtcweave/native/engine_context.h"

#include <QImage>

#include <functional>
#include <memory>
#include <optional>

namespace rtcweave::native {

// The raw-video front of a captured video track (source, conversion, size), named "src" at
// its source, ending in video/x-raw; one description for every branch that shows or sends it.
QString videoCaptureDescription(const LocalTrack& track);
// The same front at the rate a sender encodes, as it stands before a sending branch's "gain".
QString sentVideoCaptureDescription(const LocalTrack& track);
// Sets the outside values (devices, cursor) on the built source as properties,
// never as pipeline text.
void configureCaptureSource(GstElement* bin, const LocalTrack& track);

// Calls `onFrame` (width, height) on the Qt thread of `context` for every buffer leaving the
// source named "src" inside `bin`, while `alive` holds.
void watchCapturedFrames(GstElement* bin, QObject* context, std::weak_ptr<void> alive,
                         std::function<void(int width, int height)> onFrame);

// An RGBA frame of an appsink sample, copied out of GStreamer's buffer; null when unreadable.
QImage frameOfSample(GstSample* sample);

// The next sample of a video appsink as a frame, with the time its conversion took; no frame
// when there is no sample or it is unreadable.
struct PulledFrame {
    QImage frame;
    double convertMs = 0;
};
std::optional<PulledFrame> pullFrame(GstElement* appsink);

} // namespace rtcweave::native
