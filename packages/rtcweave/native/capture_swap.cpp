// GStreamer first (see gst_glue.h).
#include "rtcweave/native/capture_swap.h"

#include "rtcweave/native/capture_source.h"

#include <atomic>
#include <memory>
#include <stdexcept>
#include <vector>

namespace rtcweave::native {

namespace {

using Held = std::unique_ptr<GstElement, GstObjectDeleter>;

// The element upstream of `element`'s sink pad inside the same bin, or null at a source (or a
// capture bin of an earlier swap, which has no sink pad).
Held upstreamOf(GstElement* element) {
    GstPad* sink = gst_element_get_static_pad(element, "sink");
    if (!sink)
        return nullptr;
    GstPad* peer = gst_pad_get_peer(sink);
    gst_object_unref(sink);
    if (!peer)
        return nullptr;
    Held parent(gst_pad_get_parent_element(peer));
    gst_object_unref(peer);
    return parent;
}

// The branch's current capture, nearest to "gain" first.
std::vector<Held> captureChain(GstElement* branch, GstElement* gain) {
    std::vector<Held> chain;
    Held next = upstreamOf(gain);
    // A capture is a handful of elements; the bound keeps a malformed branch from looping.
    while (next && chain.size() < 16) {
        if (GST_ELEMENT_PARENT(next.get()) != branch)
            break;
        Held further = upstreamOf(next.get());
        chain.push_back(std::move(next));
        next = std::move(further);
    }
    return chain;
}

// The last frame time that reached the branch's "gain", shared by the branch and its captures.
struct SentTimes {
    std::atomic<guint64> last{GST_CLOCK_TIME_NONE};
};
using SentTimesPtr = std::shared_ptr<SentTimes>;
constexpr const char* kSentTimes = "rtcweave-sent-times";

void addTimesProbe(GstPad* pad, GstPadProbeCallback callback, gpointer data, GDestroyNotify destroy) {
    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, callback, data, destroy);
}

GstPadProbeReturn rememberSent(GstPad*, GstPadProbeInfo* info, gpointer data) {
    if (GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info); buffer && GST_BUFFER_PTS_IS_VALID(buffer))
        (*static_cast<SentTimesPtr*>(data))->last = GST_BUFFER_PTS(buffer);
    return GST_PAD_PROBE_OK;
}

// Moves a swapped-in capture's frames by one constant step, chosen at its first frame, so
// they follow the last frame sent.
struct Shift {
    SentTimesPtr times;
    bool decided = false;
    GstClockTime delta = 0;
};

GstPadProbeReturn shiftAfterSent(GstPad*, GstPadProbeInfo* info, gpointer data) {
    auto* shift = static_cast<Shift*>(data);
    GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    if (!buffer || !GST_BUFFER_PTS_IS_VALID(buffer))
        return GST_PAD_PROBE_OK;
    if (!shift->decided) {
        shift->decided = true;
        const guint64 last = shift->times->last;
        const GstClockTime next = last == GST_CLOCK_TIME_NONE ? 0 : last + GST_SECOND / 15;
        if (GST_BUFFER_PTS(buffer) < next)
            shift->delta = next - GST_BUFFER_PTS(buffer);
    }
    if (shift->delta == 0)
        return GST_PAD_PROBE_OK;
    buffer = gst_buffer_make_writable(buffer);
    GST_BUFFER_PTS(buffer) += shift->delta;
    if (GST_BUFFER_DTS_IS_VALID(buffer))
        GST_BUFFER_DTS(buffer) += shift->delta;
    GST_PAD_PROBE_INFO_DATA(info) = buffer;
    return GST_PAD_PROBE_OK;
}

} // namespace

void trackSentTimes(GstElement* branch) {
    const Held gain(gst_bin_get_by_name(GST_BIN(branch), "gain"));
    if (!gain)
        return;
    auto* times = new SentTimesPtr(std::make_shared<SentTimes>());
    g_object_set_data_full(G_OBJECT(branch), kSentTimes, new SentTimesPtr(*times),
                           [](gpointer data) { delete static_cast<SentTimesPtr*>(data); });
    GstPad* sink = gst_element_get_static_pad(gain.get(), "sink");
    addTimesProbe(sink, rememberSent, times, [](gpointer data) { delete static_cast<SentTimesPtr*>(data); });
    gst_object_unref(sink);
}

void swapVideoCapture(GstElement* branch, const LocalTrack& track) {
    const Held gain(gst_bin_get_by_name(GST_BIN(branch), "gain"));
    if (!gain)
        throw std::runtime_error("the sender has no capture to replace");
    std::vector<Held> old = captureChain(branch, gain.get());
    if (old.empty())
        throw std::runtime_error("the sender has no capture to replace");

    GError* error = nullptr;
    GstElement* capture =
        gst_parse_bin_from_description(sentVideoCaptureDescription(track).toUtf8().constData(), TRUE, &error);
    if (!capture) {
        const std::string message = error ? error->message : "cannot build the capture";
        g_clear_error(&error);
        throw std::runtime_error(message);
    }
    g_clear_error(&error);

    // The old capture is taken out while it runs: its thread may be held inside the connection
    // (webrtcbin holds sent data until a negotiation completes), so stopping it here would wait
    // for that. Out of the branch it pushes into nothing, and it stops on a worker.
    GstPad* gainSink = gst_element_get_static_pad(gain.get(), "sink");
    for (const Held& element : old)
        gst_bin_remove(GST_BIN(branch), element.get());
    for (const Held& element : old)
        gst_element_call_async(
            element.get(), [](GstElement* stopped, gpointer) { gst_element_set_state(stopped, GST_STATE_NULL); },
            nullptr, nullptr);

    gst_bin_add(GST_BIN(branch), capture);
    configureCaptureSource(capture, track);
    GstPad* captureSrc = gst_element_get_static_pad(capture, "src");
    if (const auto* times = static_cast<SentTimesPtr*>(g_object_get_data(G_OBJECT(branch), kSentTimes)))
        addTimesProbe(captureSrc, shiftAfterSent, new Shift{*times},
                      [](gpointer data) { delete static_cast<Shift*>(data); });
    const GstPadLinkReturn linked = gst_pad_link(captureSrc, gainSink);
    gst_object_unref(captureSrc);
    gst_object_unref(gainSink);
    if (linked != GST_PAD_LINK_OK) {
        gst_bin_remove(GST_BIN(branch), capture);
        throw std::runtime_error("cannot link the new capture to the sender");
    }
    gst_element_sync_state_with_parent(capture);
}

} // namespace rtcweave::native
