// GStreamer first (see gst_glue.h).
#include "rtcweave/native/capture_source.h"
#include "rtcweave/native/local_preview.h"

#include <stdexcept>

namespace rtcweave::native {

// The preview drops it before its pipeline stops; a frame in flight then finds nothing.
struct LocalPreview::Sink {
    QObject* dispatcher;
    FrameHandler onFrame;
    bool enabled = true;
};

namespace {

// Runs on a GStreamer streaming thread, so it hands the frame over to the dispatcher instead of
// calling the handler itself.
GstFlowReturn onPreviewSample(GstElement* appsink, gpointer data) {
    const std::optional<PulledFrame> pulled = pullFrame(appsink);
    const std::weak_ptr<LocalPreview::Sink>& weak = *static_cast<std::weak_ptr<LocalPreview::Sink>*>(data);
    const auto sink = weak.lock();
    if (!sink || !pulled)
        return GST_FLOW_OK;
    // The weak pointer is copied into the call: a strong one would keep the sink alive after the
    // preview dropped it. Both it and `enabled` are looked at when the call runs, so a frame
    // queued before the track was disabled is not drawn.
    postToQt(sink->dispatcher, [weak, frame = pulled->frame, convertMs = pulled->convertMs] {
        if (const auto alive = weak.lock(); alive && alive->enabled)
            alive->onFrame(frame, convertMs);
    });
    return GST_FLOW_OK;
}

} // namespace

LocalPreview::LocalPreview(const LocalTrack& track, QObject* dispatcher, FrameHandler onFrame, CaptureHandler onCapture)
    : _trackId(track.id)
    , _sink(std::make_shared<Sink>(Sink{dispatcher, std::move(onFrame), track.enabled})) {
    // With two buffers at most, a slow reader loses the oldest frames instead of holding up the
    // capture, and sync=false hands frames over without waiting for the clock.
    const QString description = videoCaptureDescription(track) +
                                QStringLiteral(" ! videoconvert ! video/x-raw,format=RGBA"
                                               " ! appsink name=out emit-signals=true sync=false max-buffers=2 drop=true");
    GError* error = nullptr;
    _pipeline = gst_parse_launch(description.toUtf8().constData(), &error);
    if (!_pipeline) {
        const std::string message = error ? error->message : "cannot build the preview";
        g_clear_error(&error);
        throw std::runtime_error(message);
    }
    // The parser can return a pipeline and still set an error, so it is freed on this path too.
    g_clear_error(&error);
    configureCaptureSource(_pipeline, track);
    watchCapturedFrames(_pipeline, dispatcher, _sink, std::move(onCapture));
    if (GstElement* out = gst_bin_get_by_name(GST_BIN(_pipeline), "out")) {
        // The handler owns this heap copy; the closure's notifier deletes it once the handler is
        // gone.
        g_signal_connect_data(out, "new-sample", G_CALLBACK(onPreviewSample), new std::weak_ptr<Sink>(_sink),
                              [](gpointer data, GClosure*) { delete static_cast<std::weak_ptr<Sink>*>(data); },
                              GConnectFlags(0));
        gst_object_unref(out);
    }
    // Nobody reads this pipeline's bus: errors are printed and every message is dropped at once.
    GstBus* bus = gst_element_get_bus(_pipeline);
    gst_bus_set_sync_handler(
        bus,
        [](GstBus*, GstMessage* message, gpointer) -> GstBusSyncReply {
            if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
                GError* failure = nullptr;
                gst_message_parse_error(message, &failure, nullptr);
                qWarning("[rtcweave] preview error: %s", failure ? failure->message : "?");
                g_clear_error(&failure);
            }
            // A sync handler that drops a message must release it itself.
            gst_message_unref(message);
            return GST_BUS_DROP;
        },
        nullptr, nullptr);
    gst_object_unref(bus);
    // Started last, so the handlers are connected before the first frame.
    gst_element_set_state(_pipeline, GST_STATE_PLAYING);
}

LocalPreview::~LocalPreview() {
    _sink.reset();
    // An element must be back in the NULL state before its last reference goes.
    gst_element_set_state(_pipeline, GST_STATE_NULL);
    gst_object_unref(_pipeline);
}

// A disabled track shows its last picture; frames resume when it is enabled again.
void LocalPreview::setEnabled(bool enabled) {
    // The pipeline runs on while disabled: frames are still captured and converted, then discarded
    // in the posted call.
    _sink->enabled = enabled;
}

} // namespace rtcweave::native
