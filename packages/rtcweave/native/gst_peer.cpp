/*
 * Runs one peer connection: a GStreamer pipeline around webrtcbin, with a capture branch for each
 * sent track and a playing branch for each received one. The lists of senders, remotes and
 * channels belong to the Qt thread; GStreamer's callbacks come on other threads and post their
 * work there through a weak handle, which is dead once the destructor starts. Descriptions are
 * edited as text on their way to and from webrtcbin, while the app's own text is kept for
 * description(). Elements are found again by their names in a branch, such as "gain", "dsp" and
 * "pay".
 */
#include "rtcweave/native/gst_peer.h"

#include "rtcweave/native/capture_source.h"
#include "rtcweave/native/capture_swap.h"
#include "rtcweave/native/device_switch.h"
#include "rtcweave/native/echo_reference.h"
#include "rtcweave/native/ice_servers.h"
#include "rtcweave/native/muted_frames.h"
#include "rtcweave/native/sent_header_extensions.h"
#include "rtcweave/native/sent_video_codecs.h"
#include "rtcweave/native/sent_video_encoder.h"
#include "rtcweave/native/simulcast_layers.h"
#include "rtcweave/native/track_stats.h"
#include "rtcweave/native/webrtc_bin.h"

#include <QAtomicInt>
#include <QImage>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

namespace rtcweave::native {

namespace {

using Weak = std::weak_ptr<GstPeer*>;

// Numbers both data channels ("dc4") and remote tracks ("<peer id>-r5"), so neither series is free
// of gaps. It is atomic because webrtcbin's threads draw from it in onDataChannel() and
// onIncomingPad() while the Qt thread draws from it in createDataChannel().
QAtomicInt branchCounter;

// Connects a GStreamer signal whose handler gets a weak handle on the peer.
template <typename Callback>
void connectWeak(gpointer object, const char* signal, Callback callback, const Weak& weak) {
    // The heap copy of the weak handle belongs to the connection: GLib calls the deleter when the
    // handler is disconnected or the object is finalized, so no caller frees it.
    g_signal_connect_data(object, signal, G_CALLBACK(callback), new Weak(weak),
                          [](gpointer data, GClosure*) { delete static_cast<Weak*>(data); }, GConnectFlags(0));
}

// Returns a new reference, or null when the branch has no element of that name; the caller
// releases it.
GstElement* childByName(GstElement* bin, const char* name) {
    return gst_bin_get_by_name(GST_BIN(bin), name);
}

void setChildProperty(GstElement* bin, const char* child, const char* property, const GValue* value) {
    // A missing child is passed over silently, so a misspelt name shows up as a setting without
    // effect, not as an error.
    if (GstElement* element = childByName(bin, child)) {
        g_object_set_property(G_OBJECT(element), property, value);
        gst_object_unref(element);
    }
}

void setChildDouble(GstElement* bin, const char* child, const char* property, double value) {
    // The property is set through a GValue of a fixed type, so GLib can convert it to the
    // property's own numeric type; a variadic g_object_set would need exactly the matching C type.
    GValue v = G_VALUE_INIT;
    g_value_init(&v, G_TYPE_DOUBLE);
    g_value_set_double(&v, value);
    setChildProperty(bin, child, property, &v);
    g_value_unset(&v);
}

void setChildBool(GstElement* bin, const char* child, const char* property, bool value) {
    GValue v = G_VALUE_INIT;
    g_value_init(&v, G_TYPE_BOOLEAN);
    g_value_set_boolean(&v, value);
    setChildProperty(bin, child, property, &v);
    g_value_unset(&v);
}

void setChildString(GstElement* bin, const char* child, const char* property, const QString& value) {
    if (GstElement* element = childByName(bin, child)) {
        g_object_set(element, property, value.toUtf8().constData(), nullptr);
        gst_object_unref(element);
    }
}

// A sender's SSRC is fixed before the first offer, so the offer announces it (a=ssrc) and a
// receiver can tell the section of each stream even when other sections come first. Opus is
// announced with its two channels (rtpmap OPUS/48000/2), as RFC 7587 requires. The caps carry the
// section's header extensions too. `video` is the codec of a video branch, null for audio.
void setSenderSsrc(GstElement* bin, const SentVideoCodec* video) {
    // The range starts at 1 and ends below G_MAXINT32, so the number is never 0 and is the same
    // read as signed or unsigned.
    const guint ssrc = g_random_int_range(1, G_MAXINT32);
    const QByteArray caps = video ? sentVideoRtpCaps(*video, ssrc)
                                  : QByteArray("application/x-rtp,media=audio,encoding-name=OPUS,payload=111,"
                                               "clock-rate=48000,encoding-params=(string)2") +
                                        sentHeaderExtensionCaps(QStringLiteral("audio")) + ",ssrc=(uint)" +
                                        QByteArray::number(ssrc);
    // The payloader and the caps filter must get the same number: the first stamps it on the
    // packets, the second demands it of the stream's caps, and two different values would not
    // negotiate.
    if (GstElement* pay = childByName(bin, "pay")) {
        g_object_set(pay, "ssrc", ssrc, nullptr);
        gst_object_unref(pay);
    }
    if (GstElement* filter = childByName(bin, "rtpcaps")) {
        // The filter takes its own reference to the caps when the property is set, so the local
        // one is released below.
        GstCaps* fixed = gst_caps_from_string(caps.constData());
        g_object_set(filter, "caps", fixed, nullptr);
        gst_caps_unref(fixed);
        gst_object_unref(filter);
    }
}

// Backend 1 asks for the strongest suppression named here; any other number falls to "high".
const char* suppressionLevel(int backend) {
    return backend == 1 ? "very-high" : "high";
}

void configureIsolation(GstElement* dsp, bool enabled, int backend) {
    // The level is given by its nick, which needs no header of the plugin. It is set even when
    // suppression is off, so the on/off switch and the strength stay independent.
    gst_util_set_object_arg(G_OBJECT(dsp), "noise-suppression-level", suppressionLevel(backend));
    g_object_set(dsp, "noise-suppression", gboolean(enabled), nullptr);
}

// webrtcdsp reads its settings only when it starts processing, so a running branch gets a
// new one in place of the old, swapped while the data just before it is held back; the
// encoder and payloader stay, and the stream goes on with the same RTP source.
struct IsolationSwap {
    bool enabled;
    int backend;
    AudioProcessing processing;
};

// Runs on the streaming thread while the pad in front of the old element is blocked, so no buffer
// passes between unlinking and relinking. Each path returns GST_PAD_PROBE_REMOVE, which lifts the
// block and lets the probe's destroy notify free the swap data. If the branch has lost its "dsp"
// or nothing is linked after it, the branch is left as it was.
GstPadProbeReturn swapIsolationWhileBlocked(GstPad* pad, GstPadProbeInfo*, gpointer data) {
    const auto* swap = static_cast<IsolationSwap*>(data);
    GstElement* upstream = gst_pad_get_parent_element(pad);
    // The bin is borrowed from its child without a reference, unlike upstream, old and downstream,
    // which the loop at the end releases.
    GstElement* bin = upstream ? GST_ELEMENT(GST_ELEMENT_PARENT(upstream)) : nullptr;
    GstElement* old = bin ? gst_bin_get_by_name(GST_BIN(bin), "dsp") : nullptr;
    if (!old) {
        if (upstream)
            gst_object_unref(upstream);
        return GST_PAD_PROBE_REMOVE;
    }
    GstPad* oldSrc = gst_element_get_static_pad(old, "src");
    GstPad* next = gst_pad_get_peer(oldSrc);
    GstElement* downstream = next ? gst_pad_get_parent_element(next) : nullptr;
    if (downstream) {
        // The new canceller takes the old one's probe, which the old lets go when it stops.
        gchar* probe = nullptr;
        // Read before the old element stops; g_object_get returns a copy of the string, which is
        // freed once the new element has it.
        g_object_get(old, "probe", &probe, nullptr);
        gst_element_unlink_many(upstream, old, downstream, nullptr);
        // An element has to be in the NULL state before its last reference goes. The reference
        // from the lookup by name keeps the old one valid after it leaves the bin, until the loop
        // below.
        gst_element_set_state(old, GST_STATE_NULL);
        gst_bin_remove(GST_BIN(bin), old);
        // The new element takes the name "dsp" again, so the next swap finds it. Names are unique
        // within a bin, which is why the old one is removed before this one is added.
        GstElement* fresh = gst_element_factory_make("webrtcdsp", "dsp");
        g_object_set(fresh, "probe", probe, nullptr);
        g_free(probe);
        configureProcessing(fresh, swap->processing);
        // Suppression runs when either side asks for it: the engine's isolation switch or the
        // track's own constraint. Switching isolation off therefore leaves a track that asked for
        // noise suppression with it.
        configureIsolation(fresh, swap->enabled || swap->processing.noiseSuppression, swap->backend);
        gst_bin_add(GST_BIN(bin), fresh);
        gst_element_link_many(upstream, fresh, downstream, nullptr);
        // Done after linking and before the block is lifted. Left in the NULL state, the element
        // would refuse the first buffer that comes through.
        gst_element_sync_state_with_parent(fresh);
    }
    for (GstElement* element : {old, upstream, downstream})
        if (element)
            gst_object_unref(element);
    if (next)
        gst_object_unref(next);
    gst_object_unref(oldSrc);
    return GST_PAD_PROBE_REMOVE;
}

// What a receiving branch plays, taken after its volume, so a muted or deafened track adds nothing.
void tapPlayedAudio(GstElement* bin) {
    if (GstElement* meter = childByName(bin, "meter")) {
        EchoReference::instance().tapPlayout(meter);
        gst_object_unref(meter);
    }
}

// Asks for the swap and returns at once. The probe sits on the pad that feeds "dsp" and fires with
// the next data there, so the old settings last until then. The settings travel in the probe's own
// data, as the caller's references may be gone by that time. A branch without a "dsp", or one with
// nothing linked before it, is left alone.
void swapIsolation(GstElement* bin, bool enabled, int backend, const AudioProcessing& processing) {
    GstElement* dsp = gst_bin_get_by_name(GST_BIN(bin), "dsp");
    if (!dsp)
        return;
    GstPad* sink = gst_element_get_static_pad(dsp, "sink");
    if (GstPad* before = gst_pad_get_peer(sink)) {
        gst_pad_add_probe(before, GST_PAD_PROBE_TYPE_BLOCK_DOWNSTREAM, swapIsolationWhileBlocked,
                          new IsolationSwap{enabled, backend, processing},
                          [](gpointer data) { delete static_cast<IsolationSwap*>(data); });
        gst_object_unref(before);
    }
    gst_object_unref(sink);
    gst_object_unref(dsp);
}

// The media kind from the first structure of the caps the pad could carry, or an empty string when
// the caps are empty or name none. onIncomingPad() uses it when the transceiver does not tell the
// kind.
QString mediaOfPad(GstPad* pad) {
    GstCaps* caps = gst_pad_query_caps(pad, nullptr);
    QString media;
    if (caps && gst_caps_get_size(caps) > 0)
        if (const char* value = gst_structure_get_string(gst_caps_get_structure(caps, 0), "media"))
            media = QString::fromUtf8(value);
    if (caps)
        gst_caps_unref(caps);
    return media;
}

// The pad's own caps name the codec that arrived; a query gives every codec the section allows,
// the first of them not necessarily the one that came.
QString encodingOfPad(GstPad* pad) {
    // Current caps are null until a caps event has reached the pad; the query is then the best
    // answer available. The name is upper-cased below to match the spelling of the codec table.
    GstCaps* caps = gst_pad_get_current_caps(pad);
    if (!caps)
        caps = gst_pad_query_caps(pad, nullptr);
    QString encoding;
    if (caps && gst_caps_get_size(caps) > 0)
        if (const char* value = gst_structure_get_string(gst_caps_get_structure(caps, 0), "encoding-name"))
            encoding = QString::fromUtf8(value).toUpper();
    if (caps)
        gst_caps_unref(caps);
    return encoding;
}

// True when each named element has a factory in the registry. The find returns a reference, so it
// is given back even though only its existence matters.
bool hasElements(std::initializer_list<const char*> names) {
    for (const char* name : names) {
        GstElementFactory* factory = gst_element_factory_find(name);
        if (!factory)
            return false;
        gst_object_unref(factory);
    }
    return true;
}

// The codecs this engine plays, each with the depayloader and decoder in front of the playing
// branch, in the order of preference it answers with; only those whose elements are installed.
struct ReceivedCodec {
    const char* kind;
    const char* encoding;
    int clockRate;
    const char* depay;
    const char* decoder;
};

const std::vector<ReceivedCodec>& receivedCodecs() {
    // Built once, on the first call, so plugins installed while the process runs are not noticed.
    // Later calls return the same vector and may come from streaming threads as well as the Qt
    // thread.
    static const std::vector<ReceivedCodec> codecs = [] {
        const ReceivedCodec known[] = {
            {"audio", "OPUS", 48000, "rtpopusdepay", "opusdec plc=true"},
            {"video", "VP8", 90000, "rtpvp8depay", "vp8dec"},
            {"video", "VP9", 90000, "rtpvp9depay", "vp9dec"},
            {"video", "H264", 90000, "rtph264depay", "avdec_h264"},
            {"video", "AV1", 90000, "rtpav1depay", "av1dec"},
        };
        std::vector<ReceivedCodec> installed;
        for (const ReceivedCodec& codec : known) {
            // The decoder entry may carry properties, so the factory is looked up by its first
            // word: "opusdec plc=true" is checked as "opusdec", while the full text still goes
            // into the pipeline description.
            const QByteArray decoder = QByteArray(codec.decoder).split(' ').first();
            if (hasElements({codec.depay, decoder.constData()}))
                installed.push_back(codec);
        }
        return installed;
    }();
    return codecs;
}

// "rtpvp8depay name=depay ! vp8dec name=dec" for a received section's codec; the kind's first
// codec when the pad names none or one that is not played here.
QString receiveChainOf(const QString& kind, const QString& encoding) {
    // Walks the table in its order, remembering the first codec of the kind. With VP8 and VP9
    // installed, video with "VP9" gives "rtpvp9depay name=depay ! vp9dec name=dec"; video with an
    // unlisted name gives the VP8 chain, as VP8 comes first. The result is empty when no codec of
    // the kind is installed.
    const ReceivedCodec* fallback = nullptr;
    for (const ReceivedCodec& codec : receivedCodecs()) {
        if (kind != QLatin1String(codec.kind))
            continue;
        if (!fallback)
            fallback = &codec;
        if (encoding == QLatin1String(codec.encoding))
            return QStringLiteral("%1 name=depay ! %2 name=dec")
                .arg(QLatin1String(codec.depay), QLatin1String(codec.decoder));
    }
    return fallback ? QStringLiteral("%1 name=depay ! %2 name=dec")
                          .arg(QLatin1String(fallback->depay), QLatin1String(fallback->decoder))
                    : QString();
}

// What a receiving transceiver of `kind` accepts: every codec of that kind played here.
GstCaps* receivedCapsOf(const char* kind) {
    // Starts from empty caps, which accept nothing, and adds one structure for each codec of the
    // kind. The caps take over each structure; the caller owns the caps and releases them.
    GstCaps* caps = gst_caps_new_empty();
    for (const ReceivedCodec& codec : receivedCodecs())
        if (qstrcmp(codec.kind, kind) == 0)
            gst_caps_append_structure(caps,
                                      gst_structure_new("application/x-rtp", "media", G_TYPE_STRING, kind,
                                                        "encoding-name", G_TYPE_STRING, codec.encoding,
                                                        "clock-rate", G_TYPE_INT, codec.clockRate, nullptr));
    return caps;
}

// The branch must stop before it leaves the pipeline, as its threads may still run. Removal drops
// the pipeline's reference, so the pointer is not to be used after this call unless the caller
// holds one of its own.
void removeBranch(GstElement* pipeline, GstElement* bin) {
    gst_element_set_state(bin, GST_STATE_NULL);
    gst_bin_remove(GST_BIN(pipeline), bin);
}

} // namespace

// GStreamer's callbacks; each posts to the Qt thread and touches the peer only there.
struct PeerCallbacks {
    // The weak handle leads to a pointer to the peer, hence the double dereference. Locking it
    // keeps only that pointer cell alive, not the peer, which works because the lock and the
    // peer's destruction share the Qt thread. Work that arrives after the destructor has reset the
    // handle does nothing.
    static void post(const Weak& weak, QObject* dispatcher, std::function<void(GstPeer&)> work) {
        postToQt(dispatcher, [weak, work = std::move(work)] {
            if (const auto peer = weak.lock())
                work(**peer);
        });
    }
    static QObject* dispatcherOf(const Weak& weak);

    static void onIceCandidate(GstElement*, guint mline, gchar* candidate, gpointer data) {
        const Weak& weak = *static_cast<Weak*>(data);
        // Copied here because the signal's argument is valid only while the handler runs. The
        // event names the section twice: section 0 is sent with sdpMLineIndex 0 and sdpMid "0".
        const QString text = QString::fromUtf8(candidate);
        post(weak, dispatcherOf(weak), [mline, text](GstPeer& peer) {
            peer.send({{QStringLiteral("event"), QStringLiteral("onCandidate")},
                       {QStringLiteral("candidate"), QVariantMap{{QStringLiteral("candidate"), text},
                                                                 {QStringLiteral("sdpMLineIndex"), int(mline)},
                                                                 {QStringLiteral("sdpMid"), QString::number(mline)}}}});
        });
    }
    static void onConnectionState(GObject*, GParamSpec*, gpointer data) {
        const Weak& weak = *static_cast<Weak*>(data);
        // The state is read when the posted work runs, not when the property changed. Two quick
        // changes can therefore give two events with the same, later state; the other state
        // callbacks work alike.
        post(weak, dispatcherOf(weak), [](GstPeer& peer) { peer.sendState("peerConnectionState", "connection-state"); });
    }
    static void onIceState(GObject*, GParamSpec*, gpointer data) {
        const Weak& weak = *static_cast<Weak*>(data);
        post(weak, dispatcherOf(weak), [](GstPeer& peer) { peer.sendState("iceConnectionState", "ice-connection-state"); });
    }
    static void onGatheringState(GObject*, GParamSpec*, gpointer data) {
        const Weak& weak = *static_cast<Weak*>(data);
        post(weak, dispatcherOf(weak), [](GstPeer& peer) { peer.sendState("iceGatheringState", "ice-gathering-state"); });
    }
    static void onSignalingState(GObject*, GParamSpec*, gpointer data) {
        const Weak& weak = *static_cast<Weak*>(data);
        post(weak, dispatcherOf(weak), [](GstPeer& peer) { peer.sendState("signalingState", "signaling-state"); });
    }
    // Webrtcbin's thread, while it answers: a receiving transceiver it makes for a section of a
    // later offer (see addReceivingTransceivers) takes RED as the ones made here do.
    static void onNewTransceiver(GstElement*, GObject* transceiver, gpointer) {
        if (g_object_class_find_property(G_OBJECT_GET_CLASS(transceiver), "kind") &&
            enumPropertyNick(transceiver, "kind") == QLatin1String("audio") &&
            enumPropertyNick(transceiver, "direction") == QLatin1String("recvonly"))
            acceptRedundantAudio(transceiver);
    }
    static void onNegotiationNeeded(GstElement*, gpointer data) {
        const Weak& weak = *static_cast<Weak*>(data);
        post(weak, dispatcherOf(weak), [](GstPeer& peer) {
            peer.send({{QStringLiteral("event"), QStringLiteral("onRenegotiationNeeded")}});
        });
    }
    static void onDataChannel(GstElement*, GObject* channel, gpointer data) {
        const Weak& weak = *static_cast<Weak*>(data);
        // Locked only to skip the work for a peer that is already gone. The peer's lists are not
        // touched on this thread; adoptChannel() does that once posted.
        const auto peer = weak.lock();
        if (!peer)
            return;
        // Adopted on the Qt thread; the posted work keeps the channel alive until then and lets
        // it go when the peer is gone first.
        const QString weaveId = QStringLiteral("dc") + QString::number(branchCounter.fetchAndAddOrdered(1));
        // A shared pointer, because std::function needs a copyable callable. adoptChannel() takes
        // its own reference, so this one can go with the posted work.
        const std::shared_ptr<GObject> held(static_cast<GObject*>(g_object_ref(channel)), g_object_unref);
        post(weak, dispatcherOf(weak), [held, weaveId](GstPeer& p) { p.adoptChannel(held.get(), weaveId, true); });
    }
    static GstFlowReturn onAudioSample(GstElement* sink, gpointer data);
    static GstFlowReturn onVideoSample(GstElement* sink, gpointer data);
    static void onPadAdded(GstElement*, GstPad* pad, gpointer data) {
        // webrtcbin also emits pad-added for the sink pads that addSender() requests. Just its
        // source pads carry received media and need a playing branch.
        if (GST_PAD_DIRECTION(pad) != GST_PAD_SRC)
            return;
        const Weak& weak = *static_cast<Weak*>(data);
        // Called directly and not posted, as the branch has to be linked before webrtcbin pushes
        // data into the new pad.
        if (const auto peer = weak.lock())
            (*peer)->onIncomingPad(pad);
    }
};

namespace {
// Each peer keeps its dispatcher beside the weak handle; one engine per process.
QObject* peerDispatcher = nullptr;
} // namespace

// The handle is not consulted: all peers share the one dispatcher that the last constructed peer
// stored, which fits as long as they belong to the same engine.
QObject* PeerCallbacks::dispatcherOf(const Weak&) {
    return peerDispatcher;
}

// Handler data of one appsink. It carries the track's id itself, so a sample can be labelled on
// the streaming thread without reaching into the peer; the signal's closure deletes it.
struct SampleTarget {
    Weak peer;
    QString trackId;
};

GstFlowReturn PeerCallbacks::onAudioSample(GstElement* sink, gpointer data) {
    GstSample* sample = nullptr;
    g_signal_emit_by_name(sink, "pull-sample", &sample);
    // Returning OK without a sample keeps the stream running; an error return would stop the
    // branch.
    if (!sample)
        return GST_FLOW_OK;
    GstMapInfo map;
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    if (buffer && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
        const auto* target = static_cast<SampleTarget*>(data);
        // A deep copy, since the buffer is unmapped and released before the posted work runs.
        QByteArray samples(reinterpret_cast<const char*>(map.data), qsizetype(map.size));
        gst_buffer_unmap(buffer, &map);
        post(target->peer, peerDispatcher, [samples, trackId = target->trackId](GstPeer& peer) {
            // The probe may be empty, which the condition tests. The count is in floats: 20 ms of
            // mono sound at 48000 Hz is 3840 bytes, passed on as 960 samples. The fixed rate
            // matches the caps in front of the appsink in onIncomingPad().
            if (const RemoteAudioProbe& probe = peer._context.remoteAudioProbe())
                probe(trackId, reinterpret_cast<const float*>(samples.constData()), int(samples.size() / sizeof(float)), 48000);
        });
    }
    gst_sample_unref(sample);
    return GST_FLOW_OK;
}

GstFlowReturn PeerCallbacks::onVideoSample(GstElement* sink, gpointer data) {
    // No frame means nothing to post, and the stream goes on. The image is already made on this
    // streaming thread, so the Qt thread is only handed the result and the time it took.
    if (const std::optional<PulledFrame> pulled = pullFrame(sink)) {
        const auto* target = static_cast<SampleTarget*>(data);
        post(target->peer, peerDispatcher,
             [frame = pulled->frame, convertMs = pulled->convertMs, trackId = target->trackId](GstPeer& peer) {
                 peer._context.videoFrame(trackId, frame, convertMs);
             });
    }
    return GST_FLOW_OK;
}

GstPeer::GstPeer(QString id, EngineContext& context, const QVariantMap& configuration)
    : _id(std::move(id))
    , _context(context)
    , _alive(std::make_shared<GstPeer*>(this)) {
    // Set before the first signal is connected, because the callbacks read it from other threads
    // as soon as they can fire.
    peerDispatcher = context.dispatcher();
    _webrtc = newWebrtcBin("webrtc",
                           _context.options().loopbackIce ? IceHosts::loopbackOnly : IceHosts::anyInterface);
    // Thrown before the event channel is opened and the pipeline made. The destructor does not run
    // for a constructor that throws, so nothing may be left for it to close at this point.
    if (!_webrtc)
        throw std::runtime_error("webrtcbin is not installed");
    // Opened before the signals are connected: EventHub drops events for a channel it does not
    // know, but queues those of an open channel until the app listens.
    _context.events().open(eventChannel());
    _pipeline = gst_pipeline_new(nullptr);
    // All sections share one transport, so a track added later needs no further ICE and DTLS
    // exchange of its own.
    gst_util_set_object_arg(G_OBJECT(_webrtc), "bundle-policy", "max-bundle");
    g_object_set(_webrtc, "latency", guint(kJitterBufferMs), nullptr);
    // From here webrtcbin lives and goes with the pipeline; the destructor releases the pipeline
    // alone and never _webrtc.
    gst_bin_add(GST_BIN(_pipeline), _webrtc);
    // The STUN and TURN servers must be known before candidates are gathered, so they are set
    // while the pipeline is still stopped.
    setConfiguration(configuration);

    const Weak weak = _alive;
    connectWeak(_webrtc, "on-ice-candidate", PeerCallbacks::onIceCandidate, weak);
    connectWeak(_webrtc, "notify::connection-state", PeerCallbacks::onConnectionState, weak);
    connectWeak(_webrtc, "notify::ice-connection-state", PeerCallbacks::onIceState, weak);
    connectWeak(_webrtc, "notify::ice-gathering-state", PeerCallbacks::onGatheringState, weak);
    connectWeak(_webrtc, "notify::signaling-state", PeerCallbacks::onSignalingState, weak);
    connectWeak(_webrtc, "on-negotiation-needed", PeerCallbacks::onNegotiationNeeded, weak);
    // Connected without a weak handle, as the handler works on the transceiver alone. It acts at
    // once on webrtcbin's thread; posted to the Qt thread it would come after the answer had been
    // formed.
    g_signal_connect(_webrtc, "on-new-transceiver", G_CALLBACK(PeerCallbacks::onNewTransceiver), nullptr);
    connectWeak(_webrtc, "on-data-channel", PeerCallbacks::onDataChannel, weak);
    connectWeak(_webrtc, "pad-added", PeerCallbacks::onPadAdded, weak);
    keepRedundantAudio(_webrtc, _context.options().sentPacketLossEvery);
    routeLayerKeyFrameRequests(_webrtc, _pipeline);

    // Level meters and errors come off the bus on the streaming threads.
    GstBus* bus = gst_element_get_bus(_pipeline);
    // A sync handler runs on the thread that posts a message, so no main loop has to read the bus.
    // Dropping each message also keeps the bus queue from growing.
    gst_bus_set_sync_handler(
        bus,
        [](GstBus*, GstMessage* message, gpointer) -> GstBusSyncReply {
            if (!keepSoundLevel(message) && GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
                GError* error = nullptr;
                gst_message_parse_error(message, &error, nullptr);
                qWarning("[rtcweave] pipeline error from %s: %s", GST_OBJECT_NAME(GST_MESSAGE_SRC(message)),
                         error ? error->message : "?");
                if (error)
                    g_error_free(error);
            }
            // A handler that answers GST_BUS_DROP owns the message and has to release it,
            // whichever branch was taken above.
            gst_message_unref(message);
            return GST_BUS_DROP;
        },
        nullptr, nullptr);
    gst_object_unref(bus);

    // The pipeline plays from the start, even with no tracks. Branches added later take over this
    // state through gst_element_sync_state_with_parent().
    gst_element_set_state(_pipeline, GST_STATE_PLAYING);
}

GstPeer::~GstPeer() {
    // Comes first: from here callbacks and work already posted fail to lock the handle, so none of
    // them can reach members while those are being torn down.
    _alive.reset();
    if (_pipeline) {
        // The pipeline stops before the references below are released, so no streaming thread is
        // still using the pads and channels.
        stopPipeline(_pipeline);
        // Their handlers hold only weak handles on this peer, so they may outlive it.
        for (Channel& channel : _channels)
            if (channel.object)
                g_object_unref(channel.object);
        for (Branch& branch : _senders)
            if (branch.webrtcPad)
                gst_object_unref(branch.webrtcPad);
        // The last reference of this peer, given up after the pads and channels, which are parts
        // of webrtcbin inside the pipeline.
        gst_object_unref(_pipeline);
    }
    // Event channels close last. Their names are built from the peer's id just as they were when
    // opened, since EventHub::close() finds a channel by its exact name.
    _context.events().close(eventChannel());
    for (const Channel& channel : _channels)
        _context.events().close(QStringLiteral("RtcWeave/dataChannelEvent") + _id + channel.weaveId);
}

QString GstPeer::eventChannel() const {
    return QStringLiteral("RtcWeave/peerConnectionEvent") + _id;
}

void GstPeer::send(const QVariantMap& event) {
    _context.events().send(eventChannel(), event);
}

void GstPeer::sendState(const char* event, const char* property) {
    // Reads the property afresh and sends its nick, such as "connected", so the caller passes just
    // the event's name and the property's.
    send({{QStringLiteral("event"), QString::fromLatin1(event)},
          {QStringLiteral("state"), enumPropertyNick(G_OBJECT(_webrtc), property)}});
}

QVariantMap GstPeer::state(const char* property) const {
    return {{QStringLiteral("state"), enumPropertyNick(G_OBJECT(_webrtc), property)}};
}

void GstPeer::answerDescription(const char* field, belmiq::engine::MethodResult result, GstStructure* reply,
                                QString error) {
    QString type, sdp;
    const GValue* value = reply ? gst_structure_get_value(reply, field) : nullptr;
    // Three things count as failure: an error text, a reply without the expected field, and a
    // field holding no description. The error text wins when there is one; otherwise the caller
    // reads "no description".
    if (!error.isEmpty() || !value || !readSessionDescription(g_value_get_boxed(value), &type, &sdp)) {
        result.error(QStringLiteral("createDescription"), error.isEmpty() ? QStringLiteral("no description") : error);
        return;
    }
    // An answer is adapted to the sections the remote side offered, an offer to the video codecs
    // each sender may use. Both then get the app's track ids, so the text handed out differs from
    // webrtcbin's own and comes back through setDescription().
    if (type == QLatin1String("answer"))
        sdp = _stoppedSections.answerForRemote(sdp);
    else
        sdp = withSentVideoOffered(sdp);
    result.success(
        QVariantMap{{QStringLiteral("sdp"), withSenderTrackIds(sdp)}, {QStringLiteral("type"), type}});
}

QString GstPeer::withSentVideoOffered(const QString& sdp) const {
    // Edits build on each other: each video sender whose SSRC is known rewrites its section in the
    // text the previous one left. The SSRC identifies the section, which is why it was fixed
    // before the first offer.
    QString edited = sdp;
    for (const Branch& branch : _senders)
        if (const std::optional<quint32> ssrc = sentSsrcOf(branch.bin);
            ssrc && branch.kind == QLatin1String("video"))
            edited =
                withLayerSources(withOfferedVideoCodecs(edited, *ssrc, branch.offeredEncodings), branch.bin);
    return edited;
}

// Each sent video encodes the codec the answer chose, and its packets go out from then on.
void GstPeer::followAnswer(const QString& answer) {
    for (const Branch& branch : _senders) {
        if (branch.kind != QLatin1String("video"))
            continue;
        GObject* transceiver = nullptr;
        // g_object_get returns a new reference to the transceiver and a new string for the mid;
        // both are released here.
        g_object_get(branch.webrtcPad, "transceiver", &transceiver, nullptr);
        gchar* mid = nullptr;
        if (transceiver) {
            g_object_get(transceiver, "mid", &mid, nullptr);
            g_object_unref(transceiver);
        }
        // The answer is searched by mid, not by position, so each sender gets the codec of its own
        // section. Without a mid yet, an empty codec name is passed on.
        const QString encoding = mid ? answeredEncoding(answer, QString::fromUtf8(mid)) : QString();
        g_free(mid);
        sendVideoIn(branch.bin, sentVideoCodec(encoding));
    }
}

void GstPeer::setCodecPreferences(const QString& senderId, const QStringList& mimeTypes) {
    // Audio senders and unknown ids are ignored without an error. The stored list is read by
    // withSentVideoOffered(), so it shows in the next offer created and changes nothing already
    // negotiated.
    const auto it = _senders.find(senderId);
    if (it == _senders.end() || it->kind != QLatin1String("video"))
        return;
    // The branch goes on making its codec, which it holds back until the answer chooses one.
    it->offeredEncodings = offeredVideoEncodings(mimeTypes);
}

// webrtcbin names a sent source "msid:<stream> <transceiver name>"; a media server tells the
// tracks of one kind apart by the track part, which must be the id the track was announced
// with. Each sender's section gets its track's id there and on an a=msid line of its own.
QString GstPeer::withSenderTrackIds(const QString& sdp) const {
    // Example with the name "t0" and the track "cam": the lines "m=audio", "a=ssrc:11 msid:s t0",
    // "m=video" give start 0, source 1 and end 2. The source line becomes "a=ssrc:11 msid:s cam",
    // and "a=msid:s cam" is inserted at 2, still inside the audio section.
    QString edited = sdp;
    for (const Branch& branch : _senders) {
        GObject* transceiver = nullptr;
        // Asked first because g_object_get on an unknown property only logs a warning; without a
        // transceiver the sender's section cannot be found and stays as it is.
        if (g_object_class_find_property(G_OBJECT_GET_CLASS(branch.webrtcPad), "transceiver"))
            g_object_get(branch.webrtcPad, "transceiver", &transceiver, nullptr);
        if (!transceiver)
            continue;
        const QString name = QString::fromUtf8(GST_OBJECT_NAME(transceiver));
        g_object_unref(transceiver);
        QStringList lines = edited.split(QStringLiteral("\r\n"));
        // The section whose source line names this sender's transceiver.
        qsizetype start = -1, end = -1, source = -1;
        // Each "m=" line moves start until the source line is found; the next one then sets end
        // and stops the loop.
        for (qsizetype i = 0; i < lines.size() && end < 0; ++i) {
            const QString& line = lines[i];
            // Text ending in a line break splits into a last empty element. It counts as the end
            // of the final section, so an inserted line goes before that break and the text still
            // ends with it.
            if (line.startsWith(QLatin1String("m=")) || (line.isEmpty() && i == lines.size() - 1)) {
                if (source >= 0)
                    end = i;
                else
                    start = i;
            } else if (line.startsWith(QLatin1String("a=ssrc:")) && line.endsWith(QLatin1Char(' ') + name) &&
                       line.section(QLatin1Char(' '), 1, 1).startsWith(QLatin1String("msid:"))) {
                source = i;
            }
        }
        if (source < 0 || start < 0)
            continue;
        // Reached when the section is the last one and the text has no trailing line break; the
        // section then runs to the end of the list.
        if (end < 0)
            end = lines.size();
        // The second word of the source line without its "msid:" prefix: "a=ssrc:11 msid:s t0"
        // gives "s".
        const QString stream = lines[source].section(QLatin1Char(' '), 1, 1).mid(5);
        // Uses the id given when the sender was added, not trackId, which replaceTrack() changes.
        // The section keeps its name across a replacement, as the remote side knows the track by
        // it.
        const QString named = stream + QLatin1Char(' ') + branch.announcedTrackId;
        bool hasMsidLine = false;
        for (qsizetype i = start; i < end; ++i) {
            QString& line = lines[i];
            if (line.startsWith(QLatin1String("a=ssrc:")) &&
                line.section(QLatin1Char(' '), 1, 1).startsWith(QLatin1String("msid:"))) {
                line = line.section(QLatin1Char(' '), 0, 0) + QStringLiteral(" msid:") + named;
            } else if (line.startsWith(QLatin1String("a=msid:"))) {
                line = QStringLiteral("a=msid:") + named;
                hasMsidLine = true;
            }
        }
        if (!hasMsidLine)
            lines.insert(end, QStringLiteral("a=msid:") + named);
        edited = lines.join(QStringLiteral("\r\n"));
    }
    return edited;
}

void GstPeer::createOffer(belmiq::engine::MethodResult result) {
    const Weak weak = _alive;
    // The reply can arrive after the peer is gone, so the weak handle is tried first. The result
    // is answered in either case, since the caller would otherwise wait without end.
    emitWithPromise(_webrtc, "create-offer", nullptr, _context.dispatcher(),
                    [weak, result](GstStructure* reply, QString error) {
                        if (const auto peer = weak.lock())
                            (*peer)->answerDescription("offer", result, reply, error);
                        else
                            result.error(QStringLiteral("closed"), QStringLiteral("the connection is closed"));
                    });
}

void GstPeer::createAnswer(belmiq::engine::MethodResult result) {
    const Weak weak = _alive;
    // Works as createOffer() does, reading the "answer" field of the reply. webrtcbin needs a
    // remote offer applied before it can answer.
    emitWithPromise(_webrtc, "create-answer", nullptr, _context.dispatcher(),
                    [weak, result](GstStructure* reply, QString error) {
                        if (const auto peer = weak.lock())
                            (*peer)->answerDescription("answer", result, reply, error);
                        else
                            result.error(QStringLiteral("closed"), QStringLiteral("the connection is closed"));
                    });
}

void GstPeer::setDescription(bool local, const QVariantMap& description, belmiq::engine::MethodResult result) {
    const QString type = description.value(QStringLiteral("type")).toString();
    const QString sdp = description.value(QStringLiteral("sdp")).toString();
    const bool offer = type == QLatin1String("offer");
    // Two of the four cases are translated: a local answer and a remote offer go through
    // _stoppedSections, while a local offer and a remote answer reach webrtcbin unchanged. Text
    // beyond the size bounds gives a null pointer here, just as text that does not parse.
    gpointer boxed =
        newSessionDescription(type, local ? (offer ? sdp : _stoppedSections.answerForEngine(sdp))
                                          : (offer ? _stoppedSections.offerForEngine(sdp) : sdp));
    if (!boxed) {
        result.error(QStringLiteral("badDescription"), QStringLiteral("the description does not parse"));
        return;
    }
    // Has to be worked out before the text is stored below, as it asks whether a remote
    // description was there already.
    const bool firstOffer = !local && type == QLatin1String("offer") && _remoteSdp.isEmpty();
    (local ? _localSdp : _remoteSdp) = sdp;
    (local ? _localType : _remoteType) = type;
    // The receiving transceivers must exist before webrtcbin applies the offer, so that its
    // sections find them.
    if (firstOffer)
        addReceivingTransceivers(boxed);
    const Weak weak = _alive;
    emitWithPromise(_webrtc, local ? "set-local-description" : "set-remote-description", boxed,
                    _context.dispatcher(), [weak, local, result, type, sdp](GstStructure*, QString error) {
                        // webrtcbin's reply carries no value on success, so only the error text
                        // decides.
                        if (!error.isEmpty()) {
                            result.error(QStringLiteral("setDescription"), error);
                            return;
                        }
                        // Waits for the reply, so that the new description is in force; the stored
                        // remote text already names the streams that followReusedSections() looks
                        // up.
                        if (const auto peer = weak.lock(); peer && !local)
                            (*peer)->followReusedSections();
                        // Local and remote answers both count: whichever side answered, the codec
                        // of each sent video is now settled. The untranslated text is used here.
                        if (const auto peer = weak.lock(); peer && type == QLatin1String("answer"))
                            (*peer)->followAnswer(sdp);
                        result.success();
                    });
    // webrtcbin makes its own copy while the signal is emitted, so the description is freed
    // without waiting for the reply.
    freeSessionDescription(boxed);
}

// webrtcbin answers only with transceivers it has: every section of the first offer that no
// sender of this connection fills gets a receiving one, taking the codecs played here. The
// sections a later offer adds (a track published meanwhile) get theirs from webrtcbin as it
// answers, receiving what is offered: webrtcbin 1.22 tries a transceiver made here on a new
// section against the received pad of the section whose index is the transceiver's place in its
// list, another section's when the data channels' section comes first; when that one plays
// another kind the new section is rejected and the answer refused ("Fingerprint in media 2
// differs from previous fingerprint").
void GstPeer::addReceivingTransceivers(gconstpointer offer) {
    // The direction enum's numeric value for receiving only, written out because the headers that
    // name it are not used here.
    const int recvOnly = 3;
    for (const char* kind : {"audio", "video"}) {
        // Example: an offer with three audio sections on a connection that sends one audio track
        // and has made no receiving transceivers starts with have = 1 and adds two. Senders count
        // because a section both sides use takes the sender's transceiver.
        const qsizetype offered = mediaSectionCount(offer, kind);
        qsizetype have = _receivingTransceivers.value(QLatin1String(kind));
        for (const Branch& branch : _senders)
            if (branch.kind == QLatin1String(kind))
                ++have;
        for (; have < offered; ++have) {
            GstCaps* filter = receivedCapsOf(kind);
            GObject* transceiver = nullptr;
            g_signal_emit_by_name(_webrtc, "add-transceiver", recvOnly, filter, &transceiver);
            gst_caps_unref(filter);
            if (transceiver && qstrcmp(kind, "audio") == 0)
                acceptRedundantAudio(transceiver);
            // The signal returned a reference of its own; webrtcbin keeps the transceiver without
            // it.
            if (transceiver)
                g_object_unref(transceiver);
            _receivingTransceivers[QLatin1String(kind)] += 1;
        }
    }
}

// The media server names its STUN and TURN servers: without them no peer behind a NAT connects.
// A later configuration takes the STUN server's place and adds its relays (webrtcbin cannot
// forget one); what is gathered from then on uses them.
void GstPeer::setConfiguration(const QVariantMap& configuration) {
    // An empty STUN entry leaves the earlier server in place. Relays are added one by one, and one
    // that webrtcbin turns down does not stop those after it.
    const IceServerUris ice = iceServerUris(configuration);
    if (!ice.stun.isEmpty())
        g_object_set(_webrtc, "stun-server", ice.stun.toUtf8().constData(), nullptr);
    for (const QString& turn : ice.turn) {
        gboolean added = FALSE;
        g_signal_emit_by_name(_webrtc, "add-turn-server", turn.toUtf8().constData(), &added);
    }
}

QVariant GstPeer::description(bool local) const {
    const QString& sdp = local ? _localSdp : _remoteSdp;
    // Null until a description of that side was given. The text returned is the app's own, without
    // the translation that setDescription() made for webrtcbin.
    if (sdp.isEmpty())
        return {};
    return QVariantMap{{QStringLiteral("sdp"), sdp}, {QStringLiteral("type"), local ? _localType : _remoteType}};
}

void GstPeer::addCandidate(const QVariantMap& candidate, belmiq::engine::MethodResult result) {
    // The candidate is placed by its section index alone; sdpMid is not read, and a missing index
    // counts as 0. The reply says that the candidate was handed over, not that it was usable.
    const QString text = candidate.value(QStringLiteral("candidate")).toString();
    const guint mline = candidate.value(QStringLiteral("sdpMLineIndex")).toUInt();
    // An empty candidate only says the other side is done gathering.
    if (!text.isEmpty())
        g_signal_emit_by_name(_webrtc, "add-ice-candidate", mline, text.toUtf8().constData());
    result.success();
}

// Works in stages once webrtcbin has replied: it flattens the reply into reports while noting each
// codec's kind, then settles kinds and adds the pipeline's own figures, then adds a media-source
// report for each sender. With a track id the list is cut down last, so that the added reports are
// filtered too.
void GstPeer::getStats(const QString& trackId, belmiq::engine::MethodResult result) {
    const Weak weak = _alive;
    emitWithPromise(
        _webrtc, "get-stats", nullptr, _context.dispatcher(),
        [weak, result, trackId](GstStructure* reply, QString error) {
            const auto alive = weak.lock();
            if (!alive || !reply) {
                result.error(QStringLiteral("getStats"), error.isEmpty() ? QStringLiteral("no statistics") : error);
                return;
            }
            GstPeer& peer = **alive;
            QVariantList stats;
            QHash<QString, QString> codecKinds;
            const int n = gst_structure_n_fields(reply);
            QList<QVariantMap> reports;
            for (int i = 0; i < n; ++i) {
                const GValue* value = gst_structure_get_value(reply, gst_structure_nth_field_name(reply, i));
                // The reply holds one nested structure for each report; fields of another type are
                // skipped.
                if (!GST_VALUE_HOLDS_STRUCTURE(value))
                    continue;
                QVariantMap values = structureToMap(gst_value_get_structure(value));
                // take() moves the three common fields out of the values, so they appear in the
                // report's head and not a second time among its values.
                QVariantMap report{{QStringLiteral("id"), values.take(QStringLiteral("id"))},
                                   {QStringLiteral("type"), values.take(QStringLiteral("type"))},
                                   {QStringLiteral("timestamp"), values.take(QStringLiteral("timestamp")).toDouble()}};
                // The kind is the part before the slash: "video/VP8" is noted as "video" under the
                // codec report's id.
                if (report.value(QStringLiteral("type")) == QStringLiteral("codec"))
                    codecKinds.insert(report.value(QStringLiteral("id")).toString(),
                                      values.value(QStringLiteral("mimeType")).toString().section(QLatin1Char('/'), 0, 0).toLower());
                report.insert(QStringLiteral("values"), values);
                reports.append(report);
            }
            double timestamp = 0;
            // -1 stands for no received sound at all, and the level is then left out. Otherwise
            // the loudest track counts: 0.2 and 0.5 give 0.5. Lost packets are summed over all
            // received sounds.
            double inboundAudioLevel = -1;
            qint64 concealmentEvents = 0;
            for (const Remote& remote : peer._remotes)
                if (remote.kind == QLatin1String("audio")) {
                    inboundAudioLevel = std::max(inboundAudioLevel, soundLevelOf(remote.level));
                    concealmentEvents += remote.lost ? lostPacketCount(*remote.lost) : 0;
                }
            // A second pass, because a codec's report may come after the streams that refer to it.
            for (QVariantMap& report : reports) {
                QVariantMap values = report.value(QStringLiteral("values")).toMap();
                const QString type = report.value(QStringLiteral("type")).toString();
                // The last report's time is kept for the media-source reports below, which have no
                // time of their own; it stays 0 when webrtcbin reported nothing.
                timestamp = report.value(QStringLiteral("timestamp")).toDouble();
                const QString codecId = values.value(QStringLiteral("codecId")).toString();
                // The SSRC decides first and overrides a kind already in the report. The codec's
                // kind is used only for a report that names none and whose codec was seen in the
                // first pass.
                if (const std::optional<QString> kind = peer.kindOfStream(type, values))
                    values.insert(QStringLiteral("kind"), *kind);
                else if (!values.contains(QStringLiteral("kind")) && codecKinds.contains(codecId))
                    values.insert(QStringLiteral("kind"), codecKinds.value(codecId));
                if (type == QLatin1String("inbound-rtp") && values.value(QStringLiteral("kind")) == QStringLiteral("audio") &&
                    inboundAudioLevel >= 0)
                    values.insert(QStringLiteral("audioLevel"), inboundAudioLevel);
                // Each lost packet the decoder conceals, after redundant audio recovered what it could.
                if (type == QLatin1String("inbound-rtp") && values.value(QStringLiteral("kind")) == QStringLiteral("audio"))
                    values.insert(QStringLiteral("concealmentEvents"), concealmentEvents);
                // Must follow the settling of the kind above, as a video stream may have been
                // reported without a kind or with the wrong one.
                if (values.value(QStringLiteral("kind")) == QStringLiteral("video"))
                    peer.addVideoFigures(type, values);
                report.insert(QStringLiteral("values"), values);
                stats.append(report);
            }
            // The capture side of each sent track, which webrtcbin does not report.
            for (auto it = peer._senders.cbegin(); it != peer._senders.cend(); ++it) {
                QVariantMap values{{QStringLiteral("kind"), it->kind}, {QStringLiteral("trackIdentifier"), it->trackId}};
                // The level is measured in the sending branch itself, so it is there whether or
                // not packets reach the other side.
                if (it->kind == QLatin1String("audio"))
                    values.insert(QStringLiteral("audioLevel"), soundLevelOf(it->level));
                stats.append(QVariantMap{{QStringLiteral("id"), QStringLiteral("media-source-") + it.key()},
                                         {QStringLiteral("type"), QStringLiteral("media-source")},
                                         {QStringLiteral("timestamp"), timestamp},
                                         {QStringLiteral("values"), values}});
            }
            if (!trackId.isEmpty())
                stats = peer.statsOfOneTrack(stats, trackId);
            result.success(QVariantMap{{QStringLiteral("stats"), stats}});
        });
}

// What the pipeline knows of a video stream beyond webrtcbin's report, found by its RTP source.
void GstPeer::addVideoFigures(const QString& type, QVariantMap& values) const {
    // Without an SSRC, as in a transport's report, there is nothing to match and the values stay
    // untouched.
    const QVariant ssrc = values.value(QStringLiteral("ssrc"));
    if (!ssrc.isValid())
        return;
    if (type == QLatin1String("inbound-rtp")) {
        // The map runs from track id to SSRC, so the lookup by SSRC goes through its entries. An
        // entry may exist before its remote is listed, and an audio remote has no frame counter;
        // both are skipped.
        for (auto it = _receivedSsrcs.cbegin(); it != _receivedSsrcs.cend(); ++it)
            if (it.value() == ssrc.toUInt())
                if (const auto remote = _remotes.constFind(it.key());
                    remote != _remotes.cend() && remote->frames)
                    addReceivedVideoFigures(values, *remote->frames);
    } else if (type == QLatin1String("outbound-rtp")) {
        // sentSsrcOf() gives an optional, and an empty one equals no number, so a branch without
        // an SSRC never matches.
        for (const Branch& branch : _senders)
            if (branch.kind == QLatin1String("video") && sentSsrcOf(branch.bin) == ssrc.toUInt())
                addSentVideoFigures(values, branch.bin);
    }
}

// The kind of the track whose packets carry a stream's source. webrtcbin 1.22 reports each stream
// of a bundled connection once for every pad, the last pad's codec winning, so the codec of a
// report names the kind of whichever track came last (a picture's read as sound once a sound
// joined the connection).
std::optional<QString> GstPeer::kindOfStream(const QString& type, const QVariantMap& values) const {
    const QVariant ssrc = values.value(QStringLiteral("ssrc"));
    if (!ssrc.isValid())
        return std::nullopt;
    // The remote reports describe the same streams from the far side: remote-outbound-rtp is what
    // we receive, and remote-inbound-rtp is what we send. That is why each is searched in the list
    // that seems opposite to its name.
    if (type == QLatin1String("inbound-rtp") || type == QLatin1String("remote-outbound-rtp")) {
        for (auto it = _receivedSsrcs.cbegin(); it != _receivedSsrcs.cend(); ++it)
            if (it.value() == ssrc.toUInt())
                if (const auto remote = _remotes.constFind(it.key()); remote != _remotes.cend())
                    return remote->kind;
    } else if (type == QLatin1String("outbound-rtp") || type == QLatin1String("remote-inbound-rtp")) {
        for (const Branch& branch : _senders)
            if (sentSsrcOf(branch.bin) == ssrc.toUInt())
                return branch.kind;
    }
    // No match leaves the choice to the caller, which falls back to the codec's kind.
    return std::nullopt;
}

// A sender's or a receiver's request: only its own track's streams, and a received sound's own
// level rather than the loudest of the connection's.
QVariantList GstPeer::statsOfOneTrack(const QVariantList& stats, const QString& trackId) const {
    if (const auto remote = _remotes.constFind(trackId); remote != _remotes.cend()) {
        // The SSRC is known only after watchReceivedSsrc() has reported it; until then the filter
        // is given the track id without one.
        const auto ssrc = _receivedSsrcs.constFind(trackId);
        QVariantList kept =
            statsOfTrack(stats, ssrc == _receivedSsrcs.cend() ? std::nullopt : std::optional(*ssrc), trackId);
        for (QVariant& item : kept) {
            // The maps are values inside the QVariant, so they are taken out, changed and written
            // back; editing the copies alone would change nothing.
            QVariantMap report = item.toMap();
            QVariantMap values = report.value(QStringLiteral("values")).toMap();
            // Only a report that getStats() already gave an audio level is changed, so video
            // streams and other report types do not gain one.
            if (report.value(QStringLiteral("type")) != QStringLiteral("inbound-rtp") ||
                !values.contains(QStringLiteral("audioLevel")))
                continue;
            values.insert(QStringLiteral("audioLevel"), soundLevelOf(remote->level));
            report.insert(QStringLiteral("values"), values);
            item = report;
        }
        return kept;
    }
    for (const Branch& branch : _senders)
        if (branch.trackId == trackId)
            return statsOfTrack(stats, sentSsrcOf(branch.bin), trackId);
    // An id that is neither received nor sent here still goes through the filter, with no SSRC to
    // match.
    return statsOfTrack(stats, std::nullopt, trackId);
}

QString GstPeer::sendBranchDescription(const LocalTrack& track, int layerCount) const {
    using Source = LocalTrack::Source;
    // The element names are a contract with the rest of the code: "src", "gain", "dsp", "pay" and
    // "rtpcaps" are looked up later to set the device, volume, processing and SSRC. The dsp is
    // written with its processing off, and addSender() sets the wanted values before the branch
    // starts. The meter reports each 50 ms (50000000 ns).
    if (track.kind == QLatin1String("audio")) {
        const QString source =
            track.source == Source::testTone
                // In the 10 ms periods a microphone is read in.
                ? QStringLiteral(
                      "audiotestsrc name=src is-live=true wave=sine volume=0.5 samplesperbuffer=480")
                : QStringLiteral("pulsesrc name=src");
        return source +
               QStringLiteral(
                   " ! audioconvert ! audioresample ! audio/x-raw,rate=48000,channels=1"
                   " ! volume name=gain ! level name=meter interval=50000000 post-messages=true"
                   " ! webrtcdsp name=dsp echo-cancel=false gain-control=false high-pass-filter=false"
                   " noise-suppression=false ! audioconvert ! opusenc name=enc bitrate=48000 frame-size=%1"
                   " ! rtpopuspay name=pay pt=111 ! capsfilter name=rtpcaps")
                   .arg(kOpusFrameMs);
    }
    // The first installed codec is what the branch encodes until an answer picks another. The list
    // must not be empty, which addSender() checks before it asks for a description.
    const SentVideoCodec& codec = sentVideoCodecs().front();
    // The valve shares the name "gain" with the audio volume, so setSenderGate() reaches either
    // kind by one name and differs only in the property.
    return sentVideoCaptureDescription(track) + QStringLiteral(" ! valve name=gain drop=false ! ") +
           (layerCount > 1 ? simulcastEncodingDescription(codec, layerCount)
                           : sentVideoEncoderDescription(codec));
}

QVariantMap GstPeer::trackMap(const QString& id, const QString& kind, const QString& label, bool enabled) const {
    return {{QStringLiteral("id"), id}, {QStringLiteral("label"), label}, {QStringLiteral("kind"), kind},
            {QStringLiteral("enabled"), enabled}};
}

namespace {

// Stands in until the app sets parameters: one active encoding, which matches a sender that is
// sending, and empty lists for what is not tracked here.
QVariantMap emptyRtpParameters() {
    return {{QStringLiteral("transactionId"), QString()},
            {QStringLiteral("rtcp"), QVariantMap{{QStringLiteral("cname"), QString()}, {QStringLiteral("reducedSize"), false}}},
            {QStringLiteral("headerExtensions"), QVariantList()},
            {QStringLiteral("encodings"), QVariantList{QVariantMap{{QStringLiteral("active"), true}}}},
            {QStringLiteral("codecs"), QVariantList()},
            {QStringLiteral("degradationPreference"), QStringLiteral("balanced")}};
}

} // namespace

QVariantMap GstPeer::senderMap(const QString& senderId, const Branch& branch) const {
    // The engine may no longer know the track; the sender is then listed with an empty track map,
    // while its branch stays.
    const LocalTrack* track = _context.localTrack(branch.trackId);
    return {{QStringLiteral("senderId"), senderId},
            {QStringLiteral("track"), track ? trackMap(track->id, track->kind, track->label, track->enabled) : QVariantMap()},
            {QStringLiteral("rtpParameters"), branch.parameters.isEmpty() ? emptyRtpParameters() : branch.parameters},
            {QStringLiteral("ownsTrack"), false}};
}

QVariantMap GstPeer::receiverMap(const Remote& remote) const {
    // The receiver has no object of its own: its id is made from the track's, and the track's kind
    // serves as its label.
    return {{QStringLiteral("receiverId"), QStringLiteral("receiver-") + remote.trackId},
            {QStringLiteral("track"), trackMap(remote.trackId, remote.kind, remote.kind, true)},
            {QStringLiteral("rtpParameters"), emptyRtpParameters()}};
}

namespace {

// Sets the direction of the transceiver behind one of webrtcbin's sink pads, by the nick of
// the direction ("inactive", "sendrecv"...): the -bad headers that name the enum are not used.
void setPadTransceiverDirection(GstPad* pad, const char* direction, bool onlyWhenInactive) {
    GObject* transceiver = nullptr;
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(pad), "transceiver"))
        g_object_get(pad, "transceiver", &transceiver, nullptr);
    if (!transceiver)
        return;
    // With onlyWhenInactive a direction that is already in use stays as it is, so addSender() just
    // wakes a reused transceiver. removeTrack() passes false to force its change.
    if (!onlyWhenInactive || enumPropertyNick(transceiver, "direction") == QLatin1String("inactive"))
        gst_util_set_object_arg(transceiver, "direction", direction);
    g_object_unref(transceiver);
}

} // namespace

QVariantMap GstPeer::addTrack(const LocalTrack& track, const QStringList& streamIds) {
    // No rids means a single encoding; addTransceiver() is the way to simulcast.
    return addSender(track, streamIds, {});
}

// Builds the branch, configures it while it is stopped, links it to a requested webrtcbin pad,
// starts it and only then records it. A failure to build or link throws and leaves no entry in
// _senders. The SSRC, mute and volume are in place before the first buffer, so a muted track is
// not heard for a moment at the start.
QVariantMap GstPeer::addSender(const LocalTrack& track, const QStringList& streamIds,
                               const QStringList& rids) {
    const bool video = track.kind == QLatin1String("video");
    // Checked early, because the description and the SSRC caps below both take the front of this
    // list.
    if (video && sentVideoCodecs().empty())
        throw std::runtime_error("no video encoder is installed");
    const bool simulcast = video && !rids.isEmpty();
    GError* error = nullptr;
    // TRUE makes the branch's open end a ghost pad of the bin, which is the "src" pad linked
    // further down. With three rids the description gets three layers, otherwise one.
    GstElement* bin = gst_parse_bin_from_description(
        sendBranchDescription(track, simulcast ? int(rids.size()) : 1).toUtf8().constData(), TRUE, &error);
    if (!bin) {
        const QString message = error ? QString::fromUtf8(error->message) : QStringLiteral("cannot build the sender");
        if (error)
            g_error_free(error);
        throw std::runtime_error(message.toStdString());
    }
    // A bin can come back with a warning about a part of its description.
    g_clear_error(&error);
    // Outside values are set as properties, never written into the pipeline description.
    if (track.source == LocalTrack::Source::testTone)
        setChildDouble(bin, "src", "freq", _context.options().testToneHz);
    if (track.source == LocalTrack::Source::microphone || track.source == LocalTrack::Source::systemSound) {
        // An empty device id leaves the property alone, so the source opens the default device.
        if (!track.deviceId.isEmpty())
            setChildString(bin, "src", "device", track.deviceId);
        if (GstElement* source = childByName(bin, "src")) {
            holdCaptureShort(source);
            gst_object_unref(source);
        }
    }
    if (track.kind == QLatin1String("video")) {
        configureCaptureSource(bin, track);
        watchCapture(bin, track.id);
        trackSentTimes(bin);
    }
    // Has to happen before the pad is linked and negotiation starts, so that the first offer can
    // already name the source.
    setSenderSsrc(bin, video ? &sentVideoCodecs().front() : nullptr);
    if (simulcast)
        configureSimulcastLayers(bin, rids);
    // Nothing is sent before the codec is agreed: followAnswer() releases the video through
    // sendVideoIn().
    if (video)
        holdVideoUntilReleased(bin, sentVideoCodecs().front());
    if (track.kind == QLatin1String("audio")) {
        measureSentAudioLevel(bin);
        // Volume and mute are separate properties of the same element, so unmuting brings back the
        // volume set here.
        setChildDouble(bin, "gain", "volume", track.volume);
        setChildBool(bin, "gain", "mute", !track.enabled);
        if (GstElement* dsp = childByName(bin, "dsp")) {
            const AudioProcessing processing = AudioProcessing::of(track.settings);
            configureSendProcessing(bin, processing);
            // The same rule as in a later swap: the engine's isolation or the track's own wish is
            // enough to turn suppression on.
            configureIsolation(dsp, _context.isolationEnabled() || processing.noiseSuppression,
                               _context.isolationBackend());
            gst_object_unref(dsp);
        }
        gateMutedFrames(bin);
        // Both steps belong together, here as in setSenderGate(): the gain silences the samples,
        // and this tells the frame gate that the silence is meant.
        setFramesMuted(bin, !track.enabled);
    } else {
        setChildBool(bin, "gain", "drop", !track.enabled);
    }
    const QString senderId = _context.newId("sender");
    // The sender id makes the name unique, which the pipeline demands of its children.
    gst_element_set_name(bin, ("send_" + senderId).toUtf8().constData());
    gst_bin_add(GST_BIN(_pipeline), bin);
    // Returns a reference that is kept in the Branch. followAnswer() and withSenderTrackIds()
    // reach the transceiver through it, and removeTrack() or the destructor gives it back.
    GstPad* sinkPad = gst_element_request_pad_simple(_webrtc, "sink_%u");
    // webrtcbin may hand back the transceiver of a removed track, which was made inactive.
    setPadTransceiverDirection(sinkPad, "sendrecv", true);
    // Only the first stream id is used, as the pad takes one; a webrtcbin whose pads lack the
    // property goes on with a stream name of its own.
    if (!streamIds.isEmpty() && g_object_class_find_property(G_OBJECT_GET_CLASS(sinkPad), "msid"))
        g_object_set(sinkPad, "msid", streamIds.first().toUtf8().constData(), nullptr);
    GstPad* srcPad = gst_element_get_static_pad(bin, "src");
    const GstPadLinkReturn linked = gst_pad_link(srcPad, sinkPad);
    gst_object_unref(srcPad);
    if (linked != GST_PAD_LINK_OK) {
        // Undone in reverse order: the requested pad goes back to webrtcbin, then this reference,
        // then the branch itself.
        gst_element_release_request_pad(_webrtc, sinkPad);
        gst_object_unref(sinkPad);
        removeBranch(_pipeline, bin);
        throw std::runtime_error("cannot link the track to the connection");
    }
    // Started after the link, since a live source pushes at once and an unlinked pad would end its
    // stream with an error.
    gst_element_sync_state_with_parent(bin);
    // track.id is stored twice on purpose: the first is the current track, which replaceTrack()
    // updates, the second the announced one, which stays for the descriptions. The video entry
    // begins with the codecs offered when the app states no preference.
    Branch branch{track.id,
                  track.kind,
                  bin,
                  sinkPad,
                  track.kind == QLatin1String("audio") ? watchSoundLevel(bin) : nullptr,
                  {},
                  track.id,
                  video ? offeredVideoEncodings({}) : QStringList()};
    _senders.insert(senderId, branch);
    return senderMap(senderId, branch);
}

bool GstPeer::removeTrack(const QString& senderId) {
    const auto it = _senders.find(senderId);
    if (it == _senders.end())
        return false;
    // As removeTrack does in a browser: the next offer marks the section inactive, which is how
    // a media server learns that the track is no longer published. webrtcbin keeps the
    // transceiver sending otherwise, so the publication would stay with no media.
    setPadTransceiverDirection(it->webrtcPad, "inactive", false);
    // The connection holds data back on a pad until its transceiver is negotiated: a branch
    // removed before that has its capture thread waiting inside the pad, holding the branch's
    // stream lock, and stopping the branch would wait for it for ever. Flushing the pad first
    // sends the thread back; the pad goes before the branch. Unlinked from the branch, the pad
    // ends its flush: webrtcbin hands its sending chain to the next track of the kind, which
    // would otherwise meet a chain that refuses every packet (a share started again after one
    // was stopped never left). The flush only wakes the thread: it must have left the pad
    // before the flush ends, or it finds the pad open again, waits on, and keeps the stream
    // lock the flush's end takes. Taking that lock once is how we know it has gone.
    gst_pad_send_event(it->webrtcPad, gst_event_new_flush_start());
    // Gives a reference to the branch's end of the link, or null when it is already unlinked.
    if (GstPad* branchSrc = gst_pad_get_peer(it->webrtcPad)) {
        gst_pad_unlink(branchSrc, it->webrtcPad);
        gst_object_unref(branchSrc);
    }
    GST_PAD_STREAM_LOCK(it->webrtcPad);
    GST_PAD_STREAM_UNLOCK(it->webrtcPad);
    // FALSE keeps the running time: the flush is meant to free the waiting thread, not to restart
    // the pad's clock.
    gst_pad_send_event(it->webrtcPad, gst_event_new_flush_stop(FALSE));
    // Hands the pad back to webrtcbin; the reference kept since addSender() is separate and is
    // dropped on the next line.
    gst_element_release_request_pad(_webrtc, it->webrtcPad);
    gst_object_unref(it->webrtcPad);
    removeBranch(_pipeline, it->bin);
    // Erased last, as the iterator gives the pad and the bin to the steps above.
    _senders.erase(it);
    return true;
}

void GstPeer::watchCapture(GstElement* bin, const QString& trackId) {
    // The callback captures the engine context and not the peer, because the context outlives each
    // peer; _alive goes along as the sign that the peer still exists.
    watchCapturedFrames(bin, _context.dispatcher(), _alive, [&context = _context, trackId](int width, int height) {
        context.captureFrame(trackId, width, height);
    });
}

// Swaps what feeds the sender and leaves its pad, transceiver and entry in place, so the remote
// side sees the same track go on. An unknown sender gives false, while a change of kind and an
// audio track throw before anything is touched.
bool GstPeer::replaceTrack(const QString& senderId, const LocalTrack& track) {
    const auto it = _senders.find(senderId);
    if (it == _senders.end())
        return false;
    if (track.kind != it->kind)
        throw std::runtime_error("a sender keeps the kind of its track");
    if (track.kind != QLatin1String("video"))
        throw std::runtime_error("replacing a sent audio track is not supported");
    swapVideoCapture(it->bin, track);
    // Watched again under the new id, since the callback carries the id it was made with.
    watchCapture(it->bin, track.id);
    // From here volume, enabling and statistics follow the new track; announcedTrackId is left
    // alone, so later descriptions still carry the first id.
    it->trackId = track.id;
    return true;
}

QVariantList GstPeer::senders() const {
    QVariantList list;
    for (auto it = _senders.cbegin(); it != _senders.cend(); ++it)
        list.append(senderMap(it.key(), *it));
    return list;
}

QVariantList GstPeer::receivers() const {
    QVariantList list;
    for (const Remote& remote : _remotes)
        list.append(receiverMap(remote));
    return list;
}

QVariantMap GstPeer::addTransceiver(const LocalTrack* track, const QString& mediaType, const QVariantMap& init) {
    QVariantMap sender;
    // With a track this adds a real sender. Without one nothing is added to webrtcbin: the map
    // describes an empty sender under a fresh id, and receiving transceivers come from the remote
    // offer in setDescription().
    if (track) {
        const QVariantList encodings = init.value(QStringLiteral("sendEncodings")).toList();
        QStringList rids;
        for (const QVariant& encoding : encodings)
            rids << encoding.toMap().value(QStringLiteral("rid")).toString();
        // Rids matter only when there are layers to tell apart: a single encoding passes without
        // one and is sent as a plain stream, while encodings with the rids "q", "h" and "f" become
        // three layers.
        if (encodings.size() > 1 && !validSimulcastRids(rids))
            throw std::runtime_error("simulcast encodings need distinct rids of letters and digits");
        sender = addSender(*track, init.value(QStringLiteral("streamIds")).toStringList(),
                           encodings.size() > 1 ? rids : QStringList());
        const QString senderId = sender.value(QStringLiteral("senderId")).toString();
        if (!encodings.isEmpty()) {
            QVariantMap parameters = emptyRtpParameters();
            parameters.insert(QStringLiteral("encodings"), encodings);
            // Applied at once, so an encoding that starts inactive closes the gate straight away.
            // The map is then made again, because the one from addSender() still holds the default
            // parameters.
            setSenderParameters(senderId, parameters);
            sender = senderMap(senderId, _senders[senderId]);
        }
    } else {
        sender = {{QStringLiteral("senderId"), _context.newId("sender")}, {QStringLiteral("track"), QVariantMap()},
                  {QStringLiteral("rtpParameters"), emptyRtpParameters()}, {QStringLiteral("ownsTrack"), false}};
    }
    const QString kind = track ? track->kind : mediaType;
    // The sender's id serves as the transceiver's id too. The mid stays empty, as it is assigned
    // in negotiation.
    return {{QStringLiteral("transceiverId"), sender.value(QStringLiteral("senderId"))},
            {QStringLiteral("direction"), init.value(QStringLiteral("direction"), QStringLiteral("sendonly"))},
            {QStringLiteral("mid"), QString()},
            {QStringLiteral("sender"), sender},
            {QStringLiteral("receiver"), QVariantMap{{QStringLiteral("receiverId"), QString()},
                                                     {QStringLiteral("track"), trackMap(QString(), kind, QString(), false)},
                                                     {QStringLiteral("rtpParameters"), emptyRtpParameters()}}}};
}

// Whether a sender's encodings let its media flow: its first one is active, or for a simulcast
// sender (whose layers each have their own gate) any of them.
bool GstPeer::encodingsSend(const Branch& branch) {
    // An encoding that does not say "active" counts as active, and so does a sender with no
    // encodings. For the list inactive, active a simulcast sender sends and a plain one does not,
    // since just the first entry counts there.
    const QVariantList encodings = branch.parameters.value(QStringLiteral("encodings")).toList();
    const auto active = [](const QVariant& encoding) {
        return encoding.toMap().value(QStringLiteral("active"), true).toBool();
    };
    if (encodings.isEmpty())
        return true;
    return isSimulcastBranch(branch.bin) ? std::any_of(encodings.begin(), encodings.end(), active)
                                         : active(encodings.first());
}

// A sender's media flows only while its track is enabled and its encodings let it.
void GstPeer::setSenderGate(const Branch& branch, bool sending) {
    // The property's sense is the reverse of the argument: sending opens the gate by setting
    // "mute" or "drop" to false.
    setChildBool(branch.bin, "gain", branch.kind == QLatin1String("audio") ? "mute" : "drop", !sending);
    if (branch.kind == QLatin1String("audio"))
        setFramesMuted(branch.bin, !sending);
}

bool GstPeer::setSenderParameters(const QString& senderId, const QVariantMap& parameters) {
    const auto it = _senders.find(senderId);
    if (it == _senders.end())
        return false;
    // Stored before the gate is worked out, as encodingsSend() reads the parameters from the
    // branch. Parameters without encodings are kept as well, but leave the gate and the encoder as
    // they are.
    it->parameters = parameters;
    const QVariantList encodings = parameters.value(QStringLiteral("encodings")).toList();
    if (!encodings.isEmpty()) {
        const QVariantMap first = encodings.first().toMap();
        // An inactive encoding stops the track's media, and an active one leaves a disabled
        // (muted) track silent.
        const LocalTrack* track = _context.localTrack(it->trackId);
        // Both conditions must hold: an active encoding of a disabled track stays closed, and so
        // does an inactive encoding of an enabled one. A track the engine no longer knows counts
        // as enabled.
        setSenderGate(*it, encodingsSend(*it) && (!track || track->enabled));
        if (it->kind == QLatin1String("audio"))
            applyAudioEncoding(it->bin, first);
        else if (isSimulcastBranch(it->bin))
            applySimulcastEncodings(it->bin, encodings);
        else
            applyVideoEncodings(it->bin, encodings);
    }
    return true;
}

void GstPeer::sendChannelEvent(const QString& weaveId, QVariantMap event) {
    // The peer's id and the channel's id are joined without a separator, so "pc1" and "dc4" end in
    // "pc1dc4". adoptChannel() and the destructor build the same name, and a change has to reach
    // all three.
    _context.events().send(QStringLiteral("RtcWeave/dataChannelEvent") + _id + weaveId, event);
}

// The stream number of the channel, or -1 when it is unknown or has none yet. A channel announced
// in band gets its number only once the connection is up, so events read it afresh instead of
// keeping the first value.
qint64 GstPeer::channelNumber(const QString& weaveId) const {
    const auto it = _channels.constFind(weaveId);
    if (it == _channels.constEnd() || !it->object)
        return -1;
    gint number = -1;
    g_object_get(it->object, "id", &number, nullptr);
    return number;
}

// The data channel's own signals; each handler owns one Target.
struct ChannelSignals {
    struct Target {
        Weak peer;
        QString weaveId;
    };
    static void post(gpointer data, std::function<void(GstPeer&, const QString&)> work) {
        const auto* target = static_cast<Target*>(data);
        // The channel's id is copied into the posted work, because the Target goes with its signal
        // connection and may be gone before the work runs.
        PeerCallbacks::post(target->peer, peerDispatcher,
                            [weaveId = target->weaveId, work = std::move(work)](GstPeer& peer) { work(peer, weaveId); });
    }
    static void state(gpointer data, const char* state) {
        post(data, [state = QString::fromLatin1(state)](GstPeer& peer, const QString& id) {
            peer.sendChannelEvent(id, {{QStringLiteral("event"), QStringLiteral("dataChannelStateChanged")},
                                       {QStringLiteral("id"), peer.channelNumber(id)},
                                       {QStringLiteral("state"), state}});
        });
    }
    static void message(gpointer data, QVariant payload, const char* type) {
        // The payload travels inside the work by value; the signal's own text or bytes do not
        // outlive the handler.
        post(data, [payload = std::move(payload), type = QString::fromLatin1(type)](GstPeer& peer, const QString& id) {
            peer.sendChannelEvent(id, {{QStringLiteral("event"), QStringLiteral("dataChannelReceiveMessage")},
                                       {QStringLiteral("id"), peer.channelNumber(id)},
                                       {QStringLiteral("type"), type},
                                       {QStringLiteral("data"), payload}});
        });
    }
    static void onOpen(GObject*, gpointer data) { state(data, "open"); }
    static void onClose(GObject*, gpointer data) { state(data, "closed"); }
    static void onText(GObject*, gchar* text, gpointer data) { message(data, QString::fromUtf8(text), "text"); }
    static void onBytes(GObject*, GBytes* bytes, gpointer data) {
        // Null bytes leave the size at 0 and give an empty message, not a skipped one.
        gsize size = 0;
        const auto* raw = static_cast<const char*>(bytes ? g_bytes_get_data(bytes, &size) : nullptr);
        message(data, QByteArray(raw, qsizetype(size)), "binary");
    }
    static void onLow(GObject*, gpointer data) {
        // The amount is read when the work runs and may already differ from the one that raised
        // the signal; a channel that is no longer listed reports 0.
        post(data, [](GstPeer& peer, const QString& id) {
            peer.sendChannelEvent(id, {{QStringLiteral("event"), QStringLiteral("dataChannelBufferedAmountChange")},
                                       {QStringLiteral("bufferedAmount"), peer.bufferedAmount(id).value_or(0)}});
        });
    }
    template <typename Callback>
    static void connect(GObject* channel, const char* signal, Callback callback, const Target& target) {
        // Each signal gets its own copy of the target, deleted with that connection, so
        // disconnecting one does not affect the others.
        g_signal_connect_data(channel, signal, G_CALLBACK(callback), new Target(target),
                              [](gpointer data, GClosure*) { delete static_cast<Target*>(data); }, GConnectFlags(0));
    }
};

void GstPeer::adoptChannel(GObject* channel, const QString& weaveId, bool announce) {
    // Opened before the signals are connected, so an early "open" or a first message finds its
    // channel and waits in EventHub until the app listens.
    _context.events().open(QStringLiteral("RtcWeave/dataChannelEvent") + _id + weaveId);
    // The list holds a reference of its own, which the destructor releases; callers still drop
    // theirs.
    _channels.insert(weaveId, {weaveId, static_cast<GObject*>(g_object_ref(channel))});
    const ChannelSignals::Target target{_alive, weaveId};
    ChannelSignals::connect(channel, "on-open", ChannelSignals::onOpen, target);
    ChannelSignals::connect(channel, "on-close", ChannelSignals::onClose, target);
    ChannelSignals::connect(channel, "on-message-string", ChannelSignals::onText, target);
    ChannelSignals::connect(channel, "on-message-data", ChannelSignals::onBytes, target);
    ChannelSignals::connect(channel, "on-buffered-amount-low", ChannelSignals::onLow, target);
    // A channel made by createDataChannel() is known to the app from the return value; one opened
    // by the other side has to be announced, and the event carries the weaveId the app needs to
    // listen.
    if (!announce)
        return;
    gchar* label = nullptr;
    g_object_get(channel, "label", &label, nullptr);
    send({{QStringLiteral("event"), QStringLiteral("didOpenDataChannel")},
          {QStringLiteral("id"), channelNumber(weaveId)},
          {QStringLiteral("label"), QString::fromUtf8(label ? label : "")},
          {QStringLiteral("weaveId"), weaveId}});
    g_free(label);
}

QVariantMap GstPeer::createDataChannel(const QString& label, const QVariantMap& init) {
    // Options are written only when the app gave them, as a limit that is present, even 0, means
    // something else than no limit. Ordered delivery is the default.
    GstStructure* options = gst_structure_new("options", "ordered", G_TYPE_BOOLEAN,
                                              gboolean(init.value(QStringLiteral("ordered"), true).toBool()), nullptr);
    if (init.contains(QStringLiteral("maxPacketLifeTime")))
        gst_structure_set(options, "max-packet-lifetime", G_TYPE_INT,
                          init.value(QStringLiteral("maxPacketLifeTime")).toInt(), nullptr);
    if (init.contains(QStringLiteral("maxRetransmits")))
        gst_structure_set(options, "max-retransmits", G_TYPE_INT, init.value(QStringLiteral("maxRetransmits")).toInt(),
                          nullptr);
    const QByteArray protocol = init.value(QStringLiteral("protocol")).toString().toUtf8();
    if (!protocol.isEmpty())
        gst_structure_set(options, "protocol", G_TYPE_STRING, protocol.constData(), nullptr);
    // Channels announced in band get their stream id from the engine; a fixed id would
    // collide with the next channel.
    if (init.value(QStringLiteral("negotiated")).toBool()) {
        // Only a channel agreed out of band carries a fixed id; both sides then have to create it
        // with the same number, as nothing is announced.
        gst_structure_set(options, "negotiated", G_TYPE_BOOLEAN, TRUE, "id", G_TYPE_INT,
                          init.value(QStringLiteral("id")).toInt(), nullptr);
    }
    GObject* channel = nullptr;
    g_signal_emit_by_name(_webrtc, "create-data-channel", label.toUtf8().constData(), options, &channel);
    // The signal is handled before the emit returns, so the options are no longer needed, whether
    // or not a channel came back.
    gst_structure_free(options);
    if (!channel)
        throw std::runtime_error("the connection refused the data channel");
    const QString weaveId = QStringLiteral("dc") + QString::number(branchCounter.fetchAndAddOrdered(1));
    adoptChannel(channel, weaveId, false);
    // Drops the reference the signal returned, which adoptChannel() has already replaced with its
    // own.
    g_object_unref(channel);
    // The number can still be -1 here; the state event on opening brings the assigned one.
    return {{QStringLiteral("id"), channelNumber(weaveId)}, {QStringLiteral("weaveId"), weaveId}};
}

bool GstPeer::sendData(const QString& weaveId, const QString& type, const QVariant& data) {
    const auto it = _channels.constFind(weaveId);
    if (it == _channels.constEnd())
        return false;
    // Any type other than "binary" is sent as text. True means that the data was handed to the
    // channel, which may still be buffering it; bufferedAmount() tells how much waits.
    if (type == QLatin1String("binary")) {
        const QByteArray bytes = data.toByteArray();
        // g_bytes_new copies the data, so the payload does not depend on the local array.
        GBytes* payload = g_bytes_new(bytes.constData(), gsize(bytes.size()));
        g_signal_emit_by_name(it->object, "send-data", payload);
        g_bytes_unref(payload);
    } else {
        g_signal_emit_by_name(it->object, "send-string", data.toString().toUtf8().constData());
    }
    return true;
}

std::optional<qint64> GstPeer::bufferedAmount(const QString& weaveId) const {
    const auto it = _channels.constFind(weaveId);
    // An unknown channel gives no value, which callers can tell from a channel with nothing
    // waiting, 0.
    if (it == _channels.constEnd())
        return std::nullopt;
    // The variable's type must match the property's exactly, since g_object_get writes 64 bits
    // through the pointer.
    guint64 amount = 0;
    g_object_get(it->object, "buffered-amount", &amount, nullptr);
    return qint64(amount);
}

void GstPeer::onIncomingPad(GstPad* pad) {
    // Runs on a streaming thread: the playing branch is linked here, before data flows.
    QString mid;
    QString media;
    // On this thread the senders, remotes and the stored remote text are left alone. The branch is
    // described by local values, and a finished Remote is posted to the Qt thread at the end.
    GObject* transceiver = nullptr;
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(pad), "transceiver"))
        g_object_get(pad, "transceiver", &transceiver, nullptr);
    if (transceiver) {
        gchar* text = nullptr;
        g_object_get(transceiver, "mid", &text, nullptr);
        mid = QString::fromUtf8(text ? text : "");
        g_free(text);
        if (g_object_class_find_property(G_OBJECT_GET_CLASS(transceiver), "kind"))
            media = enumPropertyNick(transceiver, "kind");
        g_object_unref(transceiver);
    }
    // Falls back to the pad's caps when there is no transceiver or it does not tell a usable kind.
    // Anything that is then not "audio" is treated as video.
    if (media != QLatin1String("audio") && media != QLatin1String("video"))
        media = mediaOfPad(pad);
    // The id is made here and not taken from the remote description, so it stays the same when a
    // later offer reuses the section for another stream.
    const QString trackId = _id + QStringLiteral("-r") + QString::number(branchCounter.fetchAndAddOrdered(1));
    const bool audio = media == QLatin1String("audio");
    const EngineOptions& options = _context.options();
    QString description;
    if (audio) {
        description =
            receiveChainOf(QStringLiteral("audio"), encodingOfPad(pad)) +
            QStringLiteral(" ! audioconvert ! audioresample"
                           " ! volume name=gain ! level name=meter interval=50000000 post-messages=true"
                           " ! audioconvert ! audioresample");
        // The appsink's caps are what onAudioSample() relies on: mono 32-bit floats at 48000 Hz.
        description += options.audioSink == QLatin1String("appsink")
                           ? QStringLiteral(" ! audio/x-raw,format=F32LE,channels=1,rate=48000"
                                            // Handed on when a speaker would play it, after the
                                            // jitter buffer's wait, as what is heard is timed.
                                            " ! appsink name=out emit-signals=true sync=true")
                           : playoutDescription(options.audioSink, _context.audioOutput());
    } else {
        // RGBA frames go out as soon as they are decoded. At most two wait, and a third pushes out
        // the oldest, so a slow Qt side loses frames instead of falling behind.
        description =
            receiveChainOf(QStringLiteral("video"), encodingOfPad(pad)) +
            QStringLiteral(" ! videoconvert ! video/x-raw,format=RGBA"
                           " ! appsink name=out emit-signals=true sync=false max-buffers=2 drop=true");
    }
    GError* error = nullptr;
    GstElement* bin = gst_parse_bin_from_description(description.toUtf8().constData(), TRUE, &error);
    if (!bin) {
        qWarning("[rtcweave] cannot play a remote track: %s", error ? error->message : "?");
        if (error)
            g_error_free(error);
        // The track is then neither listed nor announced; the rest of the connection goes on.
        return;
    }
    // A bin can be returned together with an error that only warns, which has to be freed all the
    // same.
    g_clear_error(&error);
    configurePlayout(bin, _context.audioOutput());
    if (audio)
        tapPlayedAudio(bin);
    gst_element_set_name(bin, ("recv_" + trackId).toUtf8().constData());
    if (GstElement* sink = childByName(bin, "out")) {
        // Belongs to the signal connection made below, whose destroy notify deletes it.
        auto* target = new SampleTarget{_alive, trackId};
        auto destroy = [](gpointer data, GClosure*) { delete static_cast<SampleTarget*>(data); };
        if (audio)
            g_signal_connect_data(sink, "new-sample", G_CALLBACK(PeerCallbacks::onAudioSample), target, destroy, GConnectFlags(0));
        else
            g_signal_connect_data(sink, "new-sample", G_CALLBACK(PeerCallbacks::onVideoSample), target, destroy, GConnectFlags(0));
        gst_object_unref(sink);
    }
    // Added and started before the link: once linked, the pad may push at once, and a branch that
    // is not running yet would refuse the data.
    gst_bin_add(GST_BIN(_pipeline), bin);
    gst_element_sync_state_with_parent(bin);
    GstPad* sinkPad = gst_element_get_static_pad(bin, "sink");
    gst_pad_link(pad, sinkPad);
    gst_object_unref(sinkPad);

    // The SSRC is reported separately, as it comes with the stream and not with the pad. The weak
    // handle is captured because the report can come after the peer has gone.
    watchReceivedSsrc(pad, [weak = Weak(_alive), trackId](quint32 ssrc) {
        PeerCallbacks::post(weak, peerDispatcher,
                            [trackId, ssrc](GstPeer& peer) { peer._receivedSsrcs.insert(trackId, ssrc); });
    });
    // The stream id is left empty: it comes from the remote description, which belongs to the Qt
    // thread, so onRemoteReady() fills it in. The counters that do not fit the kind stay null,
    // which getStats() and addVideoFigures() check.
    Remote remote{trackId,
                  QString(),
                  audio ? QStringLiteral("audio") : QStringLiteral("video"),
                  mid,
                  bin,
                  audio ? watchSoundLevel(bin) : nullptr,
                  audio ? countLostPackets(bin) : nullptr,
                  audio ? nullptr : countReceivedVideoFrames(bin)};
    PeerCallbacks::post(_alive, peerDispatcher, [remote](GstPeer& peer) { peer.onRemoteReady(remote); });
}

QString GstPeer::streamIdForMid(const QString& mid) const {
    // The stream id of the section with that mid, from its a=msid line.
    const QStringList lines = QString(_remoteSdp).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(QLatin1Char('\n'));
    // The mid and the msid may come in either order within a section, so both are gathered and
    // judged at the next "m=" line.
    bool inSection = false;
    QString msid;
    for (const QString& line : lines) {
        if (line.startsWith(QLatin1String("m="))) {
            if (inSection && !msid.isEmpty())
                return msid;
            inSection = false;
            msid.clear();
        } else if (line == QStringLiteral("a=mid:") + mid) {
            inSection = true;
        } else if (line.startsWith(QLatin1String("a=msid:"))) {
            // "a=msid:s1 cam" gives "s1". This line wins over one found on a source line, which is
            // used only while nothing else was found.
            msid = line.mid(7).section(QLatin1Char(' '), 0, 0);
        } else if (msid.isEmpty() && line.startsWith(QLatin1String("a=ssrc:")) &&
                   line.section(QLatin1Char(' '), 1, 1).startsWith(QLatin1String("msid:"))) {
            // webrtcbin names the stream on the source's line: "a=ssrc:<n> msid:<stream> <track>".
            msid = line.section(QLatin1Char(' '), 1, 1).mid(5);
        }
    }
    // The last section has no "m=" line after it, so it is judged here.
    if (inSection && !msid.isEmpty())
        return msid;
    // A section without a stream name falls back to one name for the whole peer, so such tracks
    // still group together.
    return _id + QStringLiteral("-stream");
}

// Whether the remote description's section with that mid sends (sendonly or sendrecv).
bool GstPeer::remoteSectionSends(const QString& mid) const {
    bool inSection = false;
    // A section that states no direction is sendrecv by default, so sending is assumed until a
    // line says otherwise. The value is tracked in each section, as the direction may come before
    // the mid.
    bool sends = true;
    for (const QString& line : QString(_remoteSdp).remove(QLatin1Char('\r')).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("m="))) {
            if (inSection)
                break;
            // Each section starts afresh, which also clears a direction given at session level or
            // by the section before.
            sends = true;
        } else if (line == QStringLiteral("a=mid:") + mid) {
            inSection = true;
        } else if (line == QLatin1String("a=inactive") || line == QLatin1String("a=recvonly")) {
            sends = false;
        }
    }
    // A mid that is not in the description counts as not sending.
    return inSection && sends;
}

// A media server gives the section a removed track left to a later track of its kind: the same
// receiver and source, under the stream the new offer names. As a browser does when a section
// sends again, the receiver's track is announced with its new stream; nothing else would tell.
void GstPeer::followReusedSections() {
    for (Remote& remote : _remotes) {
        // A track without a mid cannot be matched to a section. One whose section has stopped
        // keeps its old stream until the section sends again.
        if (remote.mid.isEmpty() || !remoteSectionSends(remote.mid))
            continue;
        const QString streamId = streamIdForMid(remote.mid);
        // An unchanged stream is not announced again, so a renegotiation that leaves the track
        // alone is silent.
        if (streamId == remote.streamId)
            continue;
        remote.streamId = streamId;
        announceRemote(remote);
    }
}

void GstPeer::onRemoteReady(Remote remote) {
    remote.streamId = streamIdForMid(remote.mid);
    // Listed before it is announced, because announceRemote() collects the stream's tracks from
    // _remotes, this one included.
    _remotes.insert(remote.trackId, remote);
    announceRemote(remote);
}

void GstPeer::announceRemote(const Remote& remote) {
    const QVariantMap track = trackMap(remote.trackId, remote.kind, remote.kind, true);
    QVariantList audio, video;
    // Each announcement lists what the stream holds so far. When sound and picture of one stream
    // arrive in that order, the first event has one audio track and no video, the second has one
    // of each.
    for (const Remote& r : _remotes)
        if (r.streamId == remote.streamId)
            (r.kind == QLatin1String("audio") ? audio : video).append(trackMap(r.trackId, r.kind, r.kind, true));
    // Two events for one track, first onAddTrack with the stream's id, then onTrack with the whole
    // stream and the receiver.
    send({{QStringLiteral("event"), QStringLiteral("onAddTrack")}, {QStringLiteral("streamId"), remote.streamId},
          {QStringLiteral("track"), track}});
    send({{QStringLiteral("event"), QStringLiteral("onTrack")},
          {QStringLiteral("streams"), QVariantList{QVariantMap{{QStringLiteral("streamId"), remote.streamId},
                                                               {QStringLiteral("ownerTag"), _id},
                                                               {QStringLiteral("audioTracks"), audio},
                                                               {QStringLiteral("videoTracks"), video}}}},
          {QStringLiteral("receiver"), receiverMap(remote)},
          {QStringLiteral("track"), track}});
}

bool GstPeer::hasRemoteTrack(const QString& trackId) const {
    return _remotes.contains(trackId);
}

QString GstPeer::remoteStreamOf(const QString& trackId) const {
    // An unknown track gives a default Remote and so an empty stream id.
    return _remotes.value(trackId).streamId;
}

bool GstPeer::setTrackVolume(const QString& trackId, double volume) {
    // The loop does not stop at the first match, since one captured track may feed several
    // senders. False means that this peer has no audio track of that id, video tracks included.
    bool found = false;
    for (Branch& branch : _senders)
        if (branch.trackId == trackId && branch.kind == QLatin1String("audio")) {
            setChildDouble(branch.bin, "gain", "volume", volume);
            found = true;
        }
    if (auto it = _remotes.find(trackId); it != _remotes.end() && it->kind == QLatin1String("audio")) {
        setChildDouble(it->bin, "gain", "volume", volume);
        found = true;
    }
    return found;
}

bool GstPeer::setTrackEnabled(const QString& trackId, bool enabled) {
    bool found = false;
    for (Branch& branch : _senders)
        if (branch.trackId == trackId) {
            // Enabling opens the gate only if the encodings allow it: a sender whose encoding is
            // inactive stays closed until setSenderParameters() activates it.
            setSenderGate(branch, enabled && encodingsSend(branch));
            found = true;
        }
    // A received video is not gated here, so its id gives false unless a sender also carries it.
    if (auto it = _remotes.find(trackId); it != _remotes.end() && it->kind == QLatin1String("audio")) {
        setChildBool(it->bin, "gain", "mute", !enabled);
        found = true;
    }
    return found;
}

// Each sent sound keeps its own voice processing and changes only in isolation; a track the engine
// no longer knows gets default processing. The swap takes effect when data next reaches each
// branch.
void GstPeer::setIsolation(bool enabled, int backend) {
    for (Branch& branch : _senders) {
        if (branch.kind != QLatin1String("audio"))
            continue;
        const LocalTrack* track = _context.localTrack(branch.trackId);
        swapIsolation(branch.bin, enabled, backend, track ? AudioProcessing::of(track->settings) : AudioProcessing{});
    }
}

void GstPeer::restartCapture(const LocalTrack& track) {
    // The qualified call reaches the free function, which this member of the same name would
    // otherwise hide. Each sender of the track restarts its own capture.
    for (Branch& branch : _senders)
        if (branch.trackId == track.id)
            rtcweave::native::restartCapture(branch.bin, track);
}

void GstPeer::restartPlayout(const QString& outputDevice) {
    // Only received sounds have an output device; pictures are handed to the engine as frames.
    for (Remote& remote : _remotes)
        if (remote.kind == QLatin1String("audio"))
            rtcweave::native::restartPlayout(remote.bin, outputDevice);
}

void GstPeer::close() {
    if (_closed)
        return;
    // Set first, so a second call neither closes the channels again nor sends a second "closed"
    // event.
    _closed = true;
    // Asked to close while webrtcbin still runs, because a stopped pipeline could not tell the
    // other side.
    for (Channel& channel : _channels)
        g_signal_emit_by_name(channel.object, "close");
    stopPipeline(_pipeline);
    // Sent directly, so the app learns of the end without waiting for a state change from
    // webrtcbin. The event channel itself stays open until the destructor closes it.
    send({{QStringLiteral("event"), QStringLiteral("peerConnectionState")}, {QStringLiteral("state"), QStringLiteral("closed")}});
}

} // namespace rtcweave::native
