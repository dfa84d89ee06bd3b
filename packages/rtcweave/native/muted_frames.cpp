#include "rtcweave/native/muted_frames.h"

#include "rtcweave/native/gst_glue.h"

#include <atomic>
#include <utility>

namespace rtcweave::native {

namespace {

constexpr const char* kGateKey = "belmiq-muted-frames";
// Muted frames that still go through: the encoder's own pause comes after about 200 ms of zeros.
constexpr GstClockTime kMutedLetThrough = 300 * GST_MSECOND;

struct Gate {
    std::atomic<bool> discontinuous = false;
    std::atomic<bool> muted = false;
    // Streaming thread only.
    GstClockTime mutedFor = 0;
    bool holding = false;
};

GstPadProbeReturn onFrame(GstPad*, GstPadProbeInfo* info, gpointer data) {
    auto* gate = static_cast<Gate*>(data);
    GstBuffer* buffer = gst_pad_probe_info_get_buffer(info);
    if (!buffer)
        return GST_PAD_PROBE_OK;
    if (gate->muted && gate->discontinuous) {
        gate->mutedFor += GST_BUFFER_DURATION_IS_VALID(buffer) ? GST_BUFFER_DURATION(buffer) : 0;
        if (gate->holding || gate->mutedFor > kMutedLetThrough) {
            gate->holding = true;
            return GST_PAD_PROBE_DROP;
        }
        return GST_PAD_PROBE_OK;
    }
    gate->mutedFor = 0;
    if (std::exchange(gate->holding, false)) {
        // The time jumps where frames were held back: the processing and the encoder start afresh.
        buffer = gst_buffer_make_writable(buffer);
        GST_BUFFER_FLAG_SET(buffer, GST_BUFFER_FLAG_DISCONT);
        GST_PAD_PROBE_INFO_DATA(info) = buffer;
    }
    return GST_PAD_PROBE_OK;
}

Gate* gateOf(GstElement* bin) {
    GstElement* meter = gst_bin_get_by_name(GST_BIN(bin), "meter");
    if (!meter)
        return nullptr;
    auto* gate = static_cast<Gate*>(g_object_get_data(G_OBJECT(meter), kGateKey));
    gst_object_unref(meter);
    return gate;
}

} // namespace

void gateMutedFrames(GstElement* bin) {
    GstElement* meter = gst_bin_get_by_name(GST_BIN(bin), "meter");
    if (!meter)
        return;
    if (GstPad* pad = gst_element_get_static_pad(meter, "src")) {
        // The probe owns the gate, and the meter, which owns the pad, names it.
        auto* gate = new Gate;
        g_object_set_data(G_OBJECT(meter), kGateKey, gate);
        gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, onFrame, gate,
                          [](gpointer data) { delete static_cast<Gate*>(data); });
        gst_object_unref(pad);
    }
    gst_object_unref(meter);
}

void holdMutedFramesBack(GstElement* bin, bool discontinuous) {
    if (Gate* gate = gateOf(bin))
        gate->discontinuous = discontinuous;
}

void setFramesMuted(GstElement* bin, bool muted) {
    if (Gate* gate = gateOf(bin))
        gate->muted = muted;
}

} // namespace rtcweave::native
