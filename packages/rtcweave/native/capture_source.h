#pragma once

#include "rtcweave/native/gst_glue.h"
#include "rtcweave/native/engine_context.h"

#include <QImage>

#include <functional>
#include <memory>
#include <optional>

namespace rtcweave::native {

// The raw-video front of a captured video track (source, conversion, size), named "src" at
// its source, "scale" at its scaler and "fit" at its size filter, ending in video/x-raw; one description for
// every branch that shows or sends it.
QString videoCaptureDescription(const LocalTrack& track);
// The same front at the rate a sender encodes, as it stands before a sending branch's "gain".
QString sentVideoCaptureDescription(const LocalTrack& track);
// The size a screen or window captured at `captured` is sent at, inside `target`: its own shape,
// even sides, never enlarged.
QSize fittedCaptureSize(QSize captured, QSize target);

// Sets the outside values (devices, cursor) on the built source as properties,
// never as pipeline text; a screen's capture takes its size from fittedCaptureSize.
void configureCaptureSource(GstElement* bin, const LocalTrack& track);

// Calls `onFrame` (width, height) on the Qt thread of `context` for every buffer of the track as
// captured, at the size its target gave it (leaving "scale" inside `bin`), while `alive` holds.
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
