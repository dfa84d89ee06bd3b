// GStreamer first (see gst_glue.h).
#include "rtcweave/native/simulcast_layers.h"

#include "rtcweave/native/sent_header_extensions.h"
#include "rtcweave/native/sent_video_encoder.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <gst/rtp/rtp.h>
#include <memory>
#include <mutex>
#include <vector>

namespace rtcweave::native {

namespace {

using Held = std::unique_ptr<GstElement, GstObjectDeleter>;

// The top layer's elements carry the branch's own names.
QByteArray layerName(const char* base, int layer, int count) {
    // With three layers the encoders are "enc_0", "enc_1" and "enc", lowest first, so code that
    // looks up "enc" or "pay" finds the top layer. `count` has to be the count the branch was
    // built with, or the names do not match.
    return layer == count - 1 ? QByteArray(base) : QByteArray(base) + '_' + QByteArray::number(layer);
}

Held layerElement(GstElement* branch, const char* base, int layer, int count) {
    return Held(gst_bin_get_by_name(GST_BIN(branch), layerName(base, layer, count).constData()));
}

// Each layer's scale and the capture's size, shared with the streaming thread that reads the
// capture's caps.
struct LayerSizes {
    // Guards the scales and the capture's size. The rids are read without it, as they do not
    // change once the branch is configured.
    std::mutex mutex;
    std::vector<double> scales;
    int width = 0;
    int height = 0;
    QStringList rids; // lowest layer first, set once
};
using LayerSizesPtr = std::shared_ptr<LayerSizes>;
constexpr const char* kLayerSizes = "rtcweave-layer-sizes";

// Null for a branch that is not a simulcast sender; this is also how the rest of the code tells
// the two kinds apart.
LayerSizesPtr sizesOf(GstElement* branch) {
    const auto* sizes = static_cast<LayerSizesPtr*>(g_object_get_data(G_OBJECT(branch), kLayerSizes));
    return sizes ? *sizes : nullptr;
}

// Rounds to the nearest integer, then down to an even one, and not below 2: 270 at scale 4 is
// 67.5, so 68, while 375 at scale 1 becomes 374.
int scaledSide(int side, double scale) {
    const int scaled = int(std::lround(side / scale));
    return std::max(2, scaled - scaled % 2);
}

// With the sizes' lock held.
void resizeLayers(GstElement* branch, const LayerSizes& sizes) {
    // The size is 0 until the capture's first caps arrive. Scales set before that are kept and
    // take effect with them.
    if (sizes.width <= 0 || sizes.height <= 0)
        return;
    const int count = int(sizes.scales.size());
    for (int layer = 0; layer < count; ++layer) {
        const Held filter = layerElement(branch, "size", layer, count);
        if (!filter)
            continue;
        GstCaps* caps = gst_caps_new_simple(
            "video/x-raw", "width", G_TYPE_INT, scaledSide(sizes.width, sizes.scales[layer]), "height",
            G_TYPE_INT, scaledSide(sizes.height, sizes.scales[layer]), nullptr);
        // New caps on the filter make the videoscale before it renegotiate, so a layer changes
        // size without being relinked.
        g_object_set(filter.get(), "caps", caps, nullptr);
        gst_caps_unref(caps);
    }
}

// `branch` is borrowed: the probe that holds this sits on a pad inside it, and a reference would
// keep the branch alive through itself.
struct CaptureWatch {
    GstElement* branch;
    LayerSizesPtr sizes;
};

// Each new capture size (a window resized, a capture swapped in) resizes every layer.
GstPadProbeReturn onCaptureCaps(GstPad*, GstPadProbeInfo* info, gpointer data) {
    const std::optional<QSize> captured = capsEventPictureSize(info);
    if (!captured)
        return GST_PAD_PROBE_OK;
    const auto* watch = static_cast<CaptureWatch*>(data);
    // applySimulcastEncodings takes the same lock from its caller's thread, so the layers are not
    // sized from a half-changed mix of scales and capture size.
    const std::lock_guard lock(watch->sizes->mutex);
    watch->sizes->width = captured->width();
    watch->sizes->height = captured->height();
    resizeLayers(watch->branch, *watch->sizes);
    return GST_PAD_PROBE_OK;
}

struct KeyFrameRoute {
    GstElement* branch;
    int count;
};

// Makes a new event on each call, because sending one gives it away.
GstEvent* forceKeyUnit() {
    return gst_event_new_custom(GST_EVENT_CUSTOM_UPSTREAM, gst_structure_new("GstForceKeyUnit", "all-headers",
                                                                             G_TYPE_BOOLEAN, TRUE, nullptr));
}

// A receiver's request for a key frame names the stream it lacks one of (the RTP session puts
// its source in the request): only that layer's encoder starts a new one, the others go on.
// A request that names none reaches every layer.
GstPadProbeReturn routeKeyFrameRequest(GstPad*, GstPadProbeInfo* info, gpointer data) {
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    const GstStructure* structure = gst_event_get_structure(event);
    if (GST_EVENT_TYPE(event) != GST_EVENT_CUSTOM_UPSTREAM || !structure ||
        !gst_structure_has_name(structure, "GstForceKeyUnit"))
        return GST_PAD_PROBE_OK;
    const auto* route = static_cast<KeyFrameRoute*>(data);
    guint wanted = 0;
    // Kept apart from the value, so that a request without a source is told from one for a source
    // no layer has: the first reaches each encoder, the second none.
    const bool named = gst_structure_get_uint(structure, "ssrc", &wanted);
    for (int layer = 0; layer < route->count; ++layer) {
        const Held payloader = layerElement(route->branch, "pay", layer, route->count);
        const Held encoder = layerElement(route->branch, "enc", layer, route->count);
        guint ssrc = 0;
        if (payloader)
            g_object_get(payloader.get(), "ssrc", &ssrc, nullptr);
        if (!encoder || (named && ssrc != wanted))
            continue;
        // The event goes straight to the encoder's source pad, past the payloader, so the request
        // starts no key frame in another layer.
        GstPad* src = gst_element_get_static_pad(encoder.get(), "src");
        gst_pad_send_event(src, forceKeyUnit());
        gst_object_unref(src);
    }
    // Handled here, the request must not go on to the funnel as well, which could pass it to
    // layers that were not asked for.
    return GST_PAD_PROBE_DROP;
}

// Adds the extension that writes `rid` into the layer's packets. Without an element for that URI
// the payloader is left as it is. The id has to be the one announceRids puts in the caps, since
// the receiver reads it by that number.
void writeRid(GstElement* payloader, const QString& rid) {
    GstRTPHeaderExtension* extension = gst_rtp_header_extension_create_from_uri(kRtpStreamIdExtensionUri);
    if (!extension)
        return;
    gst_rtp_header_extension_set_id(extension, kRtpStreamIdExtensionId);
    g_object_set(extension, "rid", rid.toUtf8().constData(), nullptr);
    g_signal_emit_by_name(payloader, "add-extension", extension);
    gst_object_unref(extension);
}

// The section's a=extmap, a=rid and a=simulcast lines, which webrtcbin writes from these fields.
void announceRids(GstElement* branch, const QStringList& rids) {
    const Held filter(gst_bin_get_by_name(GST_BIN(branch), "rtpcaps"));
    if (!filter)
        return;
    GstCaps* current = nullptr;
    g_object_get(filter.get(), "caps", &current, nullptr);
    gchar* text = current ? gst_caps_to_string(current) : nullptr;
    if (current)
        gst_caps_unref(current);
    QByteArray fields = QByteArray(text ? text : "") + ",extmap-" +
                        QByteArray::number(kRtpStreamIdExtensionId) + "=(string)" + kRtpStreamIdExtensionUri;
    g_free(text);
    for (const QString& rid : rids)
        fields += ",rid-" + rid.toLatin1() + "=(string)send";
    // The quotes are needed because an unquoted semicolon in caps text ends one structure and
    // starts the next.
    fields += ",a-simulcast=(string)\"send " + rids.join(QLatin1Char(';')).toLatin1() + '"';
    if (GstCaps* caps = gst_caps_from_string(fields.constData())) {
        g_object_set(filter.get(), "caps", caps, nullptr);
        gst_caps_unref(caps);
    }
}

// The lower layer of a simulcast sender in `pipeline` whose payloader sends `ssrc`: its encoder.
Held lowerLayerEncoder(GstElement* pipeline, guint ssrc) {
    Held found;
    GstIterator* elements = gst_bin_iterate_elements(GST_BIN(pipeline));
    GValue item = G_VALUE_INIT;
    while (!found && gst_iterator_next(elements, &item) == GST_ITERATOR_OK) {
        auto* branch = GST_ELEMENT(g_value_get_object(&item));
        if (const LayerSizesPtr sizes = sizesOf(branch)) {
            const int count = int(sizes->rids.size());
            // The top layer is left out: the funnel's caps name its source, so its requests find
            // their way without help.
            for (int layer = 0; layer < count - 1 && !found; ++layer) {
                guint sent = 0;
                if (const Held payloader = layerElement(branch, "pay", layer, count); payloader)
                    g_object_get(payloader.get(), "ssrc", &sent, nullptr);
                if (sent == ssrc)
                    found = layerElement(branch, "enc", layer, count);
            }
        }
        // Drops the reference to this child before the iterator puts the next one into the same
        // value.
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(elements);
    return found;
}

// webrtcbin bundles its sections through a funnel of its own, which hands a receiver's key-frame
// request on by the source its sink pad's caps name, for a simulcast sender the top layer's: a
// request for a lower layer's source would end there. It goes to that layer's encoder instead.
GstPadProbeReturn passLowerLayerRequestOn(GstPad*, GstPadProbeInfo* info, gpointer pipeline) {
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    const GstStructure* structure = gst_event_get_structure(event);
    guint ssrc = 0;
    // A request without a source cannot be matched to a layer and passes on as it came.
    if (GST_EVENT_TYPE(event) != GST_EVENT_CUSTOM_UPSTREAM || !structure ||
        !gst_structure_has_name(structure, "GstForceKeyUnit") ||
        !gst_structure_get_uint(structure, "ssrc", &ssrc))
        return GST_PAD_PROBE_OK;
    const Held encoder = lowerLayerEncoder(static_cast<GstElement*>(pipeline), ssrc);
    if (!encoder)
        return GST_PAD_PROBE_OK;
    GstPad* source = gst_element_get_static_pad(encoder.get(), "src");
    gst_pad_send_event(source, forceKeyUnit());
    gst_object_unref(source);
    // The encoder has been asked already, so the original ends here.
    return GST_PAD_PROBE_DROP;
}

// The signal reports elements at any depth inside webrtcbin, so its funnel is recognised by
// factory name rather than by place. `pipeline` is passed along without a reference and has to
// outlive the funnel's probe.
void onConnectionElementAdded(GstBin*, GstBin*, GstElement* element, gpointer pipeline) {
    GstElementFactory* factory = gst_element_get_factory(element);
    if (!factory || qstrcmp(GST_OBJECT_NAME(factory), "rtpfunnel") != 0)
        return;
    GstPad* source = gst_element_get_static_pad(element, "src");
    gst_pad_add_probe(source, GST_PAD_PROBE_TYPE_EVENT_UPSTREAM, passLowerLayerRequestOn, pipeline, nullptr);
    gst_object_unref(source);
}

// One layer's share of a codec change. The layers' swaps hold the same `left` and `swapped`, so
// the last to finish can complete the change for the whole branch.
struct LayerSwap {
    GstElement* branch;
    const SentVideoCodec* codec;
    // The layer's index, 0 for the lowest.
    int layer;
    int count;
    QString rid;
    std::shared_ptr<std::atomic<int>> left;
    std::shared_ptr<std::function<void()>> swapped;
};

// The layer's pair is replaced while nothing passes its valve; the last layer's replacement
// names the new codec in the branch's caps, as its payloaders now write it.
GstPadProbeReturn swapLayerWhileIdle(GstPad*, GstPadProbeInfo*, gpointer data) {
    const auto* swap = static_cast<LayerSwap*>(data);
    GstElement* branch = swap->branch;
    const Held valve = layerElement(branch, "active", swap->layer, swap->count);
    const Held oldEncoder = layerElement(branch, "enc", swap->layer, swap->count);
    const Held oldPayloader = layerElement(branch, "pay", swap->layer, swap->count);
    // The payloader's peer is this layer's own sink pad on the funnel. It is fetched before
    // anything is unlinked, so that the new payloader can take the same place.
    GstPad* paySource = oldPayloader ? gst_element_get_static_pad(oldPayloader.get(), "src") : nullptr;
    GstPad* funnelPad = paySource ? gst_pad_get_peer(paySource) : nullptr;
    if (valve && oldEncoder && funnelPad) {
        // The source and the bitrate carry over, as the offer already announces the one and the
        // encodings may have set the other.
        guint ssrc = 0;
        g_object_get(oldPayloader.get(), "ssrc", &ssrc, nullptr);
        const int bitrate = encoderBitrate(oldEncoder.get());
        // Only the link is cut here; the funnel keeps its pad for the new payloader.
        gst_pad_unlink(paySource, funnelPad);
        gst_element_unlink_many(valve.get(), oldEncoder.get(), oldPayloader.get(), nullptr);
        for (GstElement* old : {oldEncoder.get(), oldPayloader.get()}) {
            gst_element_set_state(old, GST_STATE_NULL);
            gst_bin_remove(GST_BIN(branch), old);
        }
        const QByteArray encoderName = layerName("enc", swap->layer, swap->count);
        const QByteArray payloaderName = layerName("pay", swap->layer, swap->count);
        GstElement* encoder = codecElement(swap->codec->encoder, encoderName.constData());
        GstElement* payloader = codecElement(swap->codec->payloader, payloaderName.constData());
        if (encoder && payloader) {
            setEncoderBitrate(encoder, bitrate);
            g_object_set(payloader, "ssrc", ssrc, "pt", guint(swap->codec->payload), nullptr);
            // The rid extension belonged to the old payloader and went with it, so the new one
            // needs its own.
            writeRid(payloader, swap->rid);
            gst_bin_add_many(GST_BIN(branch), encoder, payloader, nullptr);
            gst_element_link_many(valve.get(), encoder, payloader, nullptr);
            GstPad* newSource = gst_element_get_static_pad(payloader, "src");
            gst_pad_link(newSource, funnelPad);
            gst_object_unref(newSource);
            // Started only after both ends are linked, so that nothing is pushed into an open end.
            gst_element_sync_state_with_parent(encoder);
            gst_element_sync_state_with_parent(payloader);
        }
    }
    if (funnelPad)
        gst_object_unref(funnelPad);
    if (paySource)
        gst_object_unref(paySource);
    // Layers may be swapped on different threads, but the atomic decrement lets exactly one of
    // them see zero: with three layers the results are 2, 1 and 0.
    if (--*swap->left == 0) {
        const Held filter(gst_bin_get_by_name(GST_BIN(branch), "rtpcaps"));
        const Held top = layerElement(branch, "pay", swap->count - 1, swap->count);
        guint ssrc = 0;
        if (top)
            g_object_get(top.get(), "ssrc", &ssrc, nullptr);
        if (filter) {
            // These caps replace the old ones whole, rid fields included, so announceRids has to
            // follow. As with a single encoder they name one source, the top layer's. The callback
            // comes last, when the caps already match the new payloaders.
            GstCaps* caps = gst_caps_from_string(sentVideoRtpCaps(*swap->codec, ssrc).constData());
            g_object_set(filter.get(), "caps", caps, nullptr);
            gst_caps_unref(caps);
        }
        if (const LayerSizesPtr sizes = sizesOf(branch))
            announceRids(branch, sizes->rids);
        (*swap->swapped)();
    }
    // Each probe does its work once; left in place, it would run again the next time the pad falls
    // idle.
    return GST_PAD_PROBE_REMOVE;
}

} // namespace

// May return before the layers are swapped; `swapped` runs when the last one is. `codec` is kept
// by address until then, so it has to be an entry of the lasting table, not a temporary copy.
void encodeLayersIn(GstElement* branch, const SentVideoCodec& codec, std::function<void()> swapped) {
    const LayerSizesPtr sizes = sizesOf(branch);
    if (!sizes)
        return;
    const int count = int(sizes->rids.size());
    // Holds the full count before the first probe is added: an idle probe can run at once, inside
    // the call that adds it, and a smaller count could reach zero too early.
    auto left = std::make_shared<std::atomic<int>>(count);
    auto done = std::make_shared<std::function<void()>>(std::move(swapped));
    for (int layer = 0; layer < count; ++layer) {
        const Held valve = layerElement(branch, "active", layer, count);
        GstPad* source = valve ? gst_element_get_static_pad(valve.get(), "src") : nullptr;
        if (!source) {
            // A layer without a valve gets no probe, so it is counted off here, or the others
            // would wait for it.
            --*left;
            continue;
        }
        // Idle means that no push is under way on the pad. A layer switched off, whose valve lets
        // nothing through, is therefore swapped too, where a blocking probe would wait for a
        // frame.
        gst_pad_add_probe(source, GST_PAD_PROBE_TYPE_IDLE, swapLayerWhileIdle,
                          new LayerSwap{branch, &codec, layer, count, sizes->rids[layer], left, done},
                          [](gpointer data) { delete static_cast<LayerSwap*>(data); });
        gst_object_unref(source);
    }
}

// To be connected before webrtcbin makes its funnel, since elements added earlier are not
// reported.
void routeLayerKeyFrameRequests(GstElement* webrtc, GstElement* pipeline) {
    g_signal_connect(webrtc, "deep-element-added", G_CALLBACK(onConnectionElementAdded), pipeline);
}

// At least two distinct names of 1 to 16 letters or digits: "q", "h", "f" pass, while "h", "h" or
// a name like "hi-res" fail. The names go unescaped into caps fields, so other characters could
// break that text. The \z anchor also refuses a newline at the end, which $ would let through.
bool validSimulcastRids(const QStringList& rids) {
    static const QRegularExpression name(QStringLiteral("\\A[A-Za-z0-9]{1,16}\\z"));
    return rids.size() >= 2 && QSet<QString>(rids.begin(), rids.end()).size() == rids.size() &&
           std::all_of(rids.begin(), rids.end(),
                       [](const QString& rid) { return name.match(rid).hasMatch(); });
}

// One tee feeds a chain per layer and the funnel joins them again. With two layers the first chain
// has size_0, active_0, enc_0 and pay_0, the second the plain names. Each queue gives its layer a
// thread of its own and drops its oldest frame when two are waiting, so a slow encoder does not
// hold up the others.
QString simulcastEncodingDescription(const SentVideoCodec& codec, int layerCount) {
    QString description = QStringLiteral("tee name=layers");
    for (int layer = 0; layer < layerCount; ++layer)
        description +=
            QStringLiteral(" layers. ! queue max-size-buffers=2 leaky=downstream ! videoscale"
                           " ! capsfilter name=%1 ! valve name=%2 drop=false ! %3 name=%4 ! %5 name=%6 pt=%7"
                           " ! funnel.")
                .arg(QLatin1String(layerName("size", layer, layerCount)),
                     QLatin1String(layerName("active", layer, layerCount)), QLatin1String(codec.encoder),
                     QLatin1String(layerName("enc", layer, layerCount)), QLatin1String(codec.payloader),
                     QLatin1String(layerName("pay", layer, layerCount)))
                .arg(codec.payload);
    return description + QStringLiteral(" rtpfunnel name=funnel ! capsfilter name=rtpcaps");
}

// Runs once on a branch built from simulcastEncodingDescription with as many layers as there are
// rids, lowest layer first. Until it has run, the branch does not count as a simulcast one.
void configureSimulcastLayers(GstElement* branch, const QStringList& rids) {
    const int count = int(rids.size());
    for (int layer = 0; layer < count; ++layer) {
        const Held payloader = layerElement(branch, "pay", layer, count);
        if (!payloader)
            continue;
        // The top layer keeps the source it has. The random ones start at 1, so they differ from
        // the 0 that lookups use for a layer without a payloader.
        if (layer < count - 1)
            g_object_set(payloader.get(), "ssrc", guint(g_random_int_range(1, G_MAXINT32)), nullptr);
        writeRid(payloader.get(), rids[layer]);
    }
    announceRids(branch, rids);

    auto sizes = std::make_shared<LayerSizes>();
    sizes->rids = rids;
    // Each layer halves the one above: three layers get scales 4, 2 and 1, so a 1280x720 capture
    // is sent as 320x180, 640x360 and 1280x720.
    for (int layer = 0; layer < count; ++layer)
        sizes->scales.push_back(std::pow(2.0, count - 1 - layer));
    g_object_set_data_full(G_OBJECT(branch), kLayerSizes, new LayerSizesPtr(sizes),
                           [](gpointer data) { delete static_cast<LayerSizesPtr*>(data); });
    if (const Held funnel(gst_bin_get_by_name(GST_BIN(branch), "funnel")); funnel) {
        GstPad* src = gst_element_get_static_pad(funnel.get(), "src");
        // Requests coming back from the receiver enter the branch at this pad, before the funnel
        // would choose among its inputs.
        gst_pad_add_probe(src, GST_PAD_PROBE_TYPE_EVENT_UPSTREAM, routeKeyFrameRequest,
                          new KeyFrameRoute{branch, count},
                          [](gpointer data) { delete static_cast<KeyFrameRoute*>(data); });
        gst_object_unref(src);
    }
    if (const Held tee(gst_bin_get_by_name(GST_BIN(branch), "layers")); tee) {
        GstPad* sink = gst_element_get_static_pad(tee.get(), "sink");
        // The tee's sink is the one point that caps pass before the chains split, so a new size is
        // seen once and not per layer.
        gst_pad_add_probe(sink, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, onCaptureCaps,
                          new CaptureWatch{branch, sizes},
                          [](gpointer data) { delete static_cast<CaptureWatch*>(data); });
        gst_object_unref(sink);
    }
}

// The offer names only the top layer's source; each of its a=ssrc lines is repeated for the lower
// layers with the same attribute. For other branches the text comes back as it was.
QString withLayerSources(const QString& sdp, GstElement* branch) {
    const LayerSizesPtr sizes = sizesOf(branch);
    if (!sizes)
        return sdp;
    const int count = int(sizes->scales.size());
    const auto ssrcOf = [&](int layer) {
        guint ssrc = 0;
        if (const Held payloader = layerElement(branch, "pay", layer, count); payloader)
            g_object_get(payloader.get(), "ssrc", &ssrc, nullptr);
        return ssrc;
    };
    const QString top = QStringLiteral("a=ssrc:%1 ").arg(ssrcOf(count - 1));
    QStringList lines = sdp.split(QStringLiteral("\r\n"));
    // Walking up from the end, the inserted lines land below the current one and are not visited
    // again.
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        if (!lines[i].startsWith(top))
            continue;
        const QString attribute = lines[i].mid(top.size());
        // Each insertion goes directly under the top layer's line and pushes the earlier ones
        // down. With sources 10, 20 and 30 from lowest to top, 20 is inserted first and then 10,
        // so the lines read 30, 10, 20.
        for (int layer = count - 2; layer >= 0; --layer)
            lines.insert(i + 1, QStringLiteral("a=ssrc:%1 %2").arg(ssrcOf(layer)).arg(attribute));
    }
    return lines.join(QStringLiteral("\r\n"));
}

bool isSimulcastBranch(GstElement* branch) {
    return sizesOf(branch) != nullptr;
}

// Encodings are matched to layers by position, lowest first. Layers beyond the list keep their
// settings, and surplus encodings are ignored.
void applySimulcastEncodings(GstElement* branch, const QVariantList& encodings) {
    const LayerSizesPtr sizes = sizesOf(branch);
    if (!sizes)
        return;
    const std::lock_guard lock(sizes->mutex);
    const int count = int(sizes->scales.size());
    for (int layer = 0; layer < count && layer < encodings.size(); ++layer) {
        const QVariantMap encoding = encodings[layer].toMap();
        // A missing value reads as 0 and, like any scale below 1 that would enlarge the picture,
        // leaves the layer's scale as it was.
        if (const double scale = encoding.value(QStringLiteral("scaleResolutionDownBy")).toDouble();
            scale >= 1.0)
            sizes->scales[size_t(layer)] = scale;
        // A missing maxBitrate reads as 0, which setEncoderBitrate ignores, so the earlier target
        // stays. Larger values are capped before the cast, which could otherwise turn them
        // negative.
        if (const Held encoder = layerElement(branch, "enc", layer, count); encoder)
            setEncoderBitrate(
                encoder.get(),
                int(std::min<qint64>(encoding.value(QStringLiteral("maxBitrate")).toLongLong(), G_MAXINT)));
        // An encoding that does not mention "active" counts as active. Dropping at the valve stops
        // the frames before the encoder, so a layer switched off costs no encoding.
        if (const Held valve = layerElement(branch, "active", layer, count); valve)
            g_object_set(valve.get(), "drop",
                         gboolean(!encoding.value(QStringLiteral("active"), true).toBool()), nullptr);
    }
    // Done once after the loop, still under the lock, when the new scales are all in; before the
    // first capture caps it changes nothing.
    resizeLayers(branch, *sizes);
}

} // namespace rtcweave::native
