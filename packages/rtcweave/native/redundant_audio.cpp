#include "rtcweave/native/redundant_audio.h"

#include <gst/gst.h>

#include <atomic>

namespace rtcweave::native {

namespace {

// How long received packets stay for recovery; the loss of one is reported a jitter-buffer
// latency after it was due, later on a loaded machine.
constexpr GstClockTime kRecoveryWindow = GST_SECOND;

struct SentLoss {
    int every;
    std::atomic<int> seen{0};
};

GstPadProbeReturn dropEveryNth(GstPad*, GstPadProbeInfo*, gpointer data) {
    auto* loss = static_cast<SentLoss*>(data);
    return (loss->seen.fetch_add(1) + 1) % loss->every == 0 ? GST_PAD_PROBE_DROP : GST_PAD_PROBE_OK;
}

void onElementAdded(GstBin*, GstBin*, GstElement* element, gpointer data) {
    GstElementFactory* factory = gst_element_get_factory(element);
    const char* name = factory ? GST_OBJECT_NAME(factory) : "";
    if (g_str_equal(name, "rtpredenc")) {
        // Every sent section gets an encoder; only one with a negotiated RED payload type sends RED.
        gint pt = 0;
        g_object_get(element, "pt", &pt, nullptr);
        if (pt > 0)
            g_object_set(element, "distance", guint(1), nullptr);
        if (const int every = GPOINTER_TO_INT(data); every > 0) {
            GstPad* src = gst_element_get_static_pad(element, "src");
            gst_pad_add_probe(src, GST_PAD_PROBE_TYPE_BUFFER, dropEveryNth, new SentLoss{every},
                              [](gpointer loss) { delete static_cast<SentLoss*>(loss); });
            gst_object_unref(src);
        }
    } else if (g_str_equal(name, "rtpulpfecdec")) {
        // It plays a lost packet's RED copy from the storage, which it skips while passing through.
        g_object_set(element, "passthrough", FALSE, nullptr);
    }
}

void onNewStorage(GstElement*, GstElement* storage, guint, gpointer) {
    g_object_set(storage, "size-time", guint64(kRecoveryWindow), nullptr);
}

} // namespace

void keepRedundantAudio(GstElement* webrtc, int lossEvery) {
    g_signal_connect(webrtc, "deep-element-added", G_CALLBACK(onElementAdded), GINT_TO_POINTER(lossEvery));
    // After webrtcbin's own handler, which sizes the storage to its latency.
    if (GstElement* rtpbin = gst_bin_get_by_name(GST_BIN(webrtc), "rtpbin")) {
        g_signal_connect_after(rtpbin, "new-storage", G_CALLBACK(onNewStorage), nullptr);
        gst_object_unref(rtpbin);
    }
}

struct LostPackets {
    std::atomic<qint64> count{0};
};

namespace {

using WeakLost = std::weak_ptr<LostPackets>;

GstPadProbeReturn countLoss(GstPad*, GstPadProbeInfo* info, gpointer data) {
    if (gst_event_has_name(GST_PAD_PROBE_INFO_EVENT(info), "GstRTPPacketLost"))
        if (const auto lost = static_cast<WeakLost*>(data)->lock())
            ++lost->count;
    return GST_PAD_PROBE_OK;
}

} // namespace

std::shared_ptr<LostPackets> countLostPackets(GstElement* bin) {
    auto lost = std::make_shared<LostPackets>();
    GstPad* sink = gst_element_get_static_pad(bin, "sink");
    gst_pad_add_probe(sink, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, countLoss, new WeakLost(lost),
                      [](gpointer data) { delete static_cast<WeakLost*>(data); });
    gst_object_unref(sink);
    return lost;
}

qint64 lostPacketCount(const LostPackets& lost) {
    return lost.count.load();
}

void acceptRedundantAudio(GObject* transceiver) {
    gst_util_set_object_arg(transceiver, "fec-type", "ulp-red");
}

} // namespace rtcweave::native
