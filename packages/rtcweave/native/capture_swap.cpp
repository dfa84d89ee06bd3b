// GStreamer first (see gst_glue.h).
#include "rtcweave/native/capture_swap.h"

#include "rtcweave/native/capture_source.h"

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

} // namespace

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
