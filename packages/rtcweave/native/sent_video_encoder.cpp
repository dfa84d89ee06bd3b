// GStreamer first (see gst_glue.h).
#include "rtcweave/native/sent_video_encoder.h"

#include "rtcweave/native/sent_header_extensions.h"
#include "rtcweave/native/simulcast_layers.h"

#include <atomic>
#include <memory>

namespace rtcweave::native {

namespace {

using Held = std::unique_ptr<GstElement, GstObjectDeleter>;

// What a branch encodes and whether its packets may leave, shared with its streaming threads.
struct EncoderState {
    // An entry compared by address; it changes only once the new codec's elements are in place.
    std::atomic<const SentVideoCodec*> codec;
    // Nothing here sets it back to false: once released, a branch goes on sending through later
    // codec swaps.
    std::atomic<bool> released{false};
};
using EncoderStatePtr = std::shared_ptr<EncoderState>;
constexpr const char* kEncoderState = "rtcweave-encoder-state";

// Null for a branch that holdVideoUntilReleased has not prepared. The caller gets its own share of
// the state, so it outlives the branch's data if need be.
EncoderStatePtr stateOf(GstElement* branch) {
    const auto* state = static_cast<EncoderStatePtr*>(g_object_get_data(G_OBJECT(branch), kEncoderState));
    return state ? *state : nullptr;
}

Held child(GstElement* bin, const char* name) {
    return Held(gst_bin_get_by_name(GST_BIN(bin), name));
}

// The encoder keeps running while packets are dropped behind it, so the receiver's first packet
// after the release would otherwise belong to a picture that refers to lost ones.
GstPadProbeReturn dropUntilReleased(GstPad*, GstPadProbeInfo*, gpointer data) {
    return (*static_cast<EncoderStatePtr*>(data))->released ? GST_PAD_PROBE_OK : GST_PAD_PROBE_DROP;
}

const char* bitrateProperty(GstElement* encoder) {
    return g_object_class_find_property(G_OBJECT_GET_CLASS(encoder), "target-bitrate") ? "target-bitrate"
                                                                                       : "bitrate";
}

// The frames held back began with the key frames: each encoder of the branch (a simulcast
// sender's one per layer) starts what it sends with a new one, which a receiver needs first.
void requestKeyFrames(GstElement* branch) {
    GstIterator* elements = gst_bin_iterate_recurse(GST_BIN(branch));
    GValue item = G_VALUE_INIT;
    while (gst_iterator_next(elements, &item) == GST_ITERATOR_OK) {
        auto* element = GST_ELEMENT(g_value_get_object(&item));
        // The prefix matches "enc" as well as a lower simulcast layer's "enc_0".
        if (g_str_has_prefix(GST_ELEMENT_NAME(element), "enc")) {
            GstPad* src = gst_element_get_static_pad(element, "src");
            // An upstream event enters an element by its source pad, and sending it hands over its
            // ownership, so a new event is made for each encoder.
            gst_pad_send_event(src, gst_event_new_custom(GST_EVENT_CUSTOM_UPSTREAM,
                                                         gst_structure_new("GstForceKeyUnit", "all-headers",
                                                                           G_TYPE_BOOLEAN, TRUE, nullptr)));
            gst_object_unref(src);
        }
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(elements);
}

// `branch` is borrowed, as the probe holding this sits on a pad inside it; a null `codec` keeps
// the current one.
struct CodecSwap {
    GstElement* branch;
    const SentVideoCodec* codec;
};

// The branch's packets go out from now on, each encoder starting with a key frame.
void release(GstElement* branch, EncoderState& state) {
    // Set before the key frames are asked for; in the other order a quick encoder's key frame
    // could still be dropped by the probe.
    state.released = true;
    requestKeyFrames(branch);
}

// On the branch's streaming thread, held before "gain": nothing runs through the encoder.
GstPadProbeReturn swapEncoderWhileBlocked(GstPad*, GstPadProbeInfo*, gpointer data) {
    const auto* swap = static_cast<CodecSwap*>(data);
    const EncoderStatePtr state = stateOf(swap->branch);
    if (!state)
        return GST_PAD_PROBE_REMOVE;
    if (isSimulcastBranch(swap->branch)) {
        // The layers may finish after this probe is gone and `swap` deleted with it, so the
        // callback captures copies of what it needs.
        GstElement* branch = swap->branch;
        const SentVideoCodec* codec = swap->codec;
        if (codec && state->codec != codec)
            // Released once every layer encodes the new codec: until then a layer may still send
            // the old one.
            encodeLayersIn(branch, *codec, [branch, state, codec] {
                state->codec = codec;
                release(branch, *state);
            });
        else
            release(branch, *state);
        return GST_PAD_PROBE_REMOVE;
    }
    // These references keep the old elements alive after they leave the bin, until the function
    // returns.
    const Held gain = child(swap->branch, "gain"), oldEncoder = child(swap->branch, "enc"),
               oldPayloader = child(swap->branch, "pay"), filter = child(swap->branch, "rtpcaps");
    if (swap->codec && state->codec != swap->codec && gain && oldEncoder && oldPayloader && filter) {
        guint ssrc = 0;
        // Source and bitrate are read before the old pair is taken down. The new payloader keeps
        // the source, since the negotiated description announces it.
        g_object_get(oldPayloader.get(), "ssrc", &ssrc, nullptr);
        const int bitrate = encoderBitrate(oldEncoder.get());
        gst_element_unlink_many(gain.get(), oldEncoder.get(), oldPayloader.get(), filter.get(), nullptr);
        for (GstElement* old : {oldEncoder.get(), oldPayloader.get()}) {
            // An element has to be in the NULL state before its last reference goes, and out of
            // the bin its name is free for the replacement.
            gst_element_set_state(old, GST_STATE_NULL);
            gst_bin_remove(GST_BIN(swap->branch), old);
        }
        GstElement* encoder = codecElement(swap->codec->encoder, "enc");
        GstElement* payloader = codecElement(swap->codec->payloader, "pay");
        if (!encoder || !payloader)
            return GST_PAD_PROBE_REMOVE;
        setEncoderBitrate(encoder, bitrate);
        g_object_set(payloader, "ssrc", ssrc, "pt", guint(swap->codec->payload), nullptr);
        // The filter still demands the old encoding and payload type and would refuse the new
        // payloader's output, so its caps change before the link is made.
        GstCaps* caps = gst_caps_from_string(sentVideoRtpCaps(*swap->codec, ssrc).constData());
        g_object_set(filter.get(), "caps", caps, nullptr);
        gst_caps_unref(caps);
        gst_bin_add_many(GST_BIN(swap->branch), encoder, payloader, nullptr);
        gst_element_link_many(gain.get(), encoder, payloader, filter.get(), nullptr);
        // New elements start in the NULL state and do not follow a bin that is already running;
        // they have to catch up before the held frame reaches them.
        gst_element_sync_state_with_parent(encoder);
        gst_element_sync_state_with_parent(payloader);
        state->codec = swap->codec;
    }
    release(swap->branch, *state);
    // Removing the probe also lifts the block, and the waiting frame goes on into the encoder now
    // in place.
    return GST_PAD_PROBE_REMOVE;
}

} // namespace

GstElement* codecElement(const char* description, const char* name) {
    // A description of a single element yields that element rather than a pipeline around it. The
    // error's details are discarded, and callers test for null.
    GError* error = nullptr;
    GstElement* element = gst_parse_launch(description, &error);
    g_clear_error(&error);
    if (element)
        gst_element_set_name(element, name);
    return element;
}

// The first arg call fills %1 and %2 together and leaves %3 to the payload type. VP8 gives "vp8enc
// deadline=1 cpu-used=8 name=enc ! rtpvp8pay name=pay pt=96 ! capsfilter name=rtpcaps".
QString sentVideoEncoderDescription(const SentVideoCodec& codec) {
    return QStringLiteral("%1 name=enc ! %2 name=pay pt=%3 ! capsfilter name=rtpcaps")
        .arg(QLatin1String(codec.encoder), QLatin1String(codec.payloader))
        .arg(codec.payload);
}

// The codec's and the extensions' fields bring their own leading commas, so they are joined
// without one here.
QByteArray sentVideoRtpCaps(const SentVideoCodec& codec, quint32 ssrc) {
    return "application/x-rtp,media=video,clock-rate=90000,encoding-name=" + QByteArray(codec.encoding) +
           ",payload=" + QByteArray::number(codec.payload) + codec.capsFields +
           sentHeaderExtensionCaps(QStringLiteral("video")) + ",ssrc=(uint)" + QByteArray::number(ssrc);
}

// Called once the branch has its "rtpcaps" filter and before sendVideoIn, which does nothing on a
// branch without this state.
void holdVideoUntilReleased(GstElement* branch, const SentVideoCodec& codec) {
    const Held filter = child(branch, "rtpcaps");
    if (!filter)
        return;
    auto state = std::make_shared<EncoderState>();
    state->codec = &codec;
    // The branch and the probe each own a share of the state, so either may go first.
    g_object_set_data_full(G_OBJECT(branch), kEncoderState, new EncoderStatePtr(state),
                           [](gpointer data) { delete static_cast<EncoderStatePtr*>(data); });
    GstPad* src = gst_element_get_static_pad(filter.get(), "src");
    // A payloader may push packets singly or as a list; with only one of the two types in the
    // mask, the other would slip past the hold.
    gst_pad_add_probe(src, GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST),
                      dropUntilReleased, new EncoderStatePtr(state),
                      [](gpointer data) { delete static_cast<EncoderStatePtr*>(data); });
    gst_object_unref(src);
}

void sendVideoIn(GstElement* branch, const SentVideoCodec* codec) {
    const Held gain = child(branch, "gain");
    if (!gain || !stateOf(branch))
        return;
    // Before "gain", which drops every frame of a disabled track.
    GstPad* sink = gst_element_get_static_pad(gain.get(), "sink");
    // The block takes effect when the next item reaches the pad, so without a flow from the source
    // neither swap nor release takes place.
    gst_pad_add_probe(sink, GST_PAD_PROBE_TYPE_BLOCK_DOWNSTREAM, swapEncoderWhileBlocked,
                      new CodecSwap{branch, codec},
                      [](gpointer data) { delete static_cast<CodecSwap*>(data); });
    gst_object_unref(sink);
}

int encoderBitrate(GstElement* encoder) {
    // vp8enc and vp9enc name it as a signed, openh264enc as an unsigned integer.
    GValue value = G_VALUE_INIT;
    // The value is passed in without a type and takes that of the property, which the next line
    // then tests.
    g_object_get_property(G_OBJECT(encoder), bitrateProperty(encoder), &value);
    const int bitrate = G_VALUE_HOLDS_INT(&value) ? g_value_get_int(&value) : int(g_value_get_uint(&value));
    g_value_unset(&value);
    return bitrate;
}

// Zero or less means that no target is given and leaves the encoder's own, which
// applySimulcastEncodings relies on for encodings without a maximum.
void setEncoderBitrate(GstElement* encoder, int bitsPerSecond) {
    if (bitsPerSecond <= 0)
        return;
    const char* property = bitrateProperty(encoder);
    GValue value = G_VALUE_INIT;
    // The value takes the property's declared type, so the number is stored as signed or unsigned
    // to suit the element.
    g_value_init(
        &value, G_PARAM_SPEC_VALUE_TYPE(g_object_class_find_property(G_OBJECT_GET_CLASS(encoder), property)));
    if (G_VALUE_HOLDS_INT(&value))
        g_value_set_int(&value, bitsPerSecond);
    else
        g_value_set_uint(&value, guint(bitsPerSecond));
    g_object_set_property(G_OBJECT(encoder), property, &value);
    g_value_unset(&value);
}

} // namespace rtcweave::native
