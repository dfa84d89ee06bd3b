/*
 * Runs WebRTC connections on GStreamer's webrtcbin, one pipeline per MediaRoomWebrtc. A received
 * pad ends in an appsink whose packets go to a MediaRoomFanout; the fanout copies a packet for
 * each target that takes it, rewrites the RTP header and pushes the copy into the appsrc of a
 * sending section. Packets and key frame requests run on streaming threads under mutexes, while
 * channels, descriptions and candidates are handled on the Qt thread through weak handles that die
 * with the object. Remote candidates wait for a remote description. A sending section outlives its
 * track, so a later track of the same kind can take it over.
 */
#include "tools/devserver/media_room_webrtc.h"

#include "rtcweave/native/gst_glue.h"
#include "rtcweave/native/stopped_sections.h"
#include "rtcweave/native/webrtc_bin.h"
#include "tools/devserver/section_numbers.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <algorithm>
#include <optional>

namespace belmiq::devserver {

namespace {

using rtcweave::native::emitWithPromise;
using rtcweave::native::enumPropertyNick;
using rtcweave::native::enumValueFromNick;
using rtcweave::native::postToQt;

// The payload types the clients' engine sends with.
constexpr int kOpusPayload = 111;
// Target::stampFor compares with this value to tell video from audio, so the two payload types
// must stay distinct.
constexpr int kVp8Payload = 96;

// Serves as the filter of receiving transceivers and as the base of a sending section's appsrc
// caps. A kind other than "video" is taken as audio.
QByteArray forwardedCaps(const QString& kind, int payload) {
    return kind == QLatin1String("video")
               ? "application/x-rtp,media=video,encoding-name=VP8,clock-rate=90000,payload=" + QByteArray::number(payload)
               : "application/x-rtp,media=audio,encoding-name=OPUS,clock-rate=48000,encoding-params=(string)2,payload=" +
                     QByteArray::number(payload);
}

// A pad that has not negotiated has no current caps, so what it could accept is queried instead.
// Caps without a structure or a media field give an empty string, which onPadAdded counts as
// audio.
QString mediaOfRoomPad(GstPad* pad) {
    GstCaps* caps = gst_pad_get_current_caps(pad);
    if (!caps)
        caps = gst_pad_query_caps(pad, nullptr);
    QString media;
    if (caps && gst_caps_get_size(caps) > 0)
        if (const char* value = gst_structure_get_string(gst_caps_get_structure(caps, 0), "media"))
            media = QString::fromUtf8(value);
    if (caps)
        gst_caps_unref(caps);
    return media;
}

// The mid of the transceiver a received pad belongs to.
QString midOfRoomPad(GstPad* pad) {
    GObject* transceiver = nullptr;
    // The class is asked first because g_object_get warns about a property the object lacks; such
    // a pad simply has no mid.
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(pad), "transceiver"))
        g_object_get(pad, "transceiver", &transceiver, nullptr);
    if (!transceiver)
        return {};
    gchar* mid = nullptr;
    // g_object_get hands out a copy of the string and, above, a new reference to the transceiver,
    // so both are released here.
    g_object_get(transceiver, "mid", &mid, nullptr);
    const QString text = QString::fromUtf8(mid ? mid : "");
    g_free(mid);
    g_object_unref(transceiver);
    return text;
}

// Runs `work` on the Qt thread while the object `weak` names is still there.
template <typename T>
void postToLiving(const std::weak_ptr<T*>& weak, std::function<void(T&)> work) {
    // The handle is locked when the work runs, not when it is posted, so an object destroyed in
    // between turns the work into nothing. The lock keeps only the pointer's holder alive, not the
    // object, which must therefore be destroyed on the Qt thread as well.
    postToQt(QCoreApplication::instance(), [weak, work = std::move(work)] {
        if (const auto alive = weak.lock())
            work(**alive);
    });
}

// GObject deletes `data` when the handler is disconnected or the object is finalised. Each
// connection therefore needs an allocation of its own: one shared by two signals would be deleted
// twice.
template <typename Data, typename Callback>
void connectOwning(gpointer object, const char* signal, Callback callback, Data* data) {
    g_signal_connect_data(object, signal, G_CALLBACK(callback), data,
                          [](gpointer d, GClosure*) { delete static_cast<Data*>(d); }, GConnectFlags(0));
}

} // namespace

// ---- data channels ----

// Where a channel's handlers deliver; set once a MediaRoomChannel adopts the channel. Touched
// only on the Qt thread.
struct MediaRoomChannel::Relay {
    // Null before adoption and after the owner's destruction; events that run then are dropped.
    MediaRoomChannel* owner = nullptr;

    // The shared pointer is copied while the signal is being emitted, when the handler's own copy
    // still exists. The queued work thus keeps the relay alive even if the channel is finalised
    // before it runs.
    static void post(gpointer data, std::function<void(MediaRoomChannel&)> work) {
        const std::shared_ptr<Relay> relay = *static_cast<std::shared_ptr<Relay>*>(data);
        postToQt(QCoreApplication::instance(), [relay, work = std::move(work)] {
            if (relay->owner)
                work(*relay->owner);
        });
    }
    static void onOpen(GObject*, gpointer data) {
        post(data, [](MediaRoomChannel& channel) { emit channel.opened(); });
    }
    static void onBytes(GObject*, GBytes* bytes, gpointer data) {
        // The bytes belong to the emitter and are copied before the handler returns. Null bytes
        // become an empty message.
        gsize size = 0;
        const auto* raw = static_cast<const char*>(bytes ? g_bytes_get_data(bytes, &size) : nullptr);
        const QByteArray copy(raw, qsizetype(size));
        post(data, [copy](MediaRoomChannel& channel) { emit channel.messageReceived(copy); });
    }
    static void onText(GObject*, gchar* text, gpointer data) {
        // Text leaves by the same signal as binary data, so a receiver cannot tell the two apart.
        const QByteArray copy(text ? text : "");
        post(data, [copy](MediaRoomChannel& channel) { emit channel.messageReceived(copy); });
    }
};

// Every handler owns a share of the relay, so it lives as long as the channel's handlers or the
// adopting MediaRoomChannel, whichever goes last. Each call connects a further set of handlers
// with a new relay, so it is made once per channel.
std::shared_ptr<MediaRoomChannel::Relay> MediaRoomChannel::relayOf(GObject* channel) {
    auto relay = std::make_shared<Relay>();
    using Held = std::shared_ptr<Relay>;
    connectOwning(channel, "on-open", Relay::onOpen, new Held(relay));
    connectOwning(channel, "on-message-data", Relay::onBytes, new Held(relay));
    connectOwning(channel, "on-message-string", Relay::onText, new Held(relay));
    return relay;
}

// Takes a reference of its own, so the caller may drop the one it holds, as createDataChannel
// does. The relay must be the one connected to this same channel.
MediaRoomChannel::MediaRoomChannel(GObject* channel, std::shared_ptr<Relay> relay)
    : _channel(static_cast<GObject*>(g_object_ref(channel))), _relay(std::move(relay)) {
    _relay->owner = this;
}

MediaRoomChannel::~MediaRoomChannel() {
    // webrtcbin may keep the channel beyond this object, and work may still be queued; both reach
    // the relay, find no owner and do nothing.
    _relay->owner = nullptr;
    g_object_unref(_channel);
}

QString MediaRoomChannel::label() const {
    gchar* label = nullptr;
    g_object_get(_channel, "label", &label, nullptr);
    const QString text = QString::fromUtf8(label ? label : "");
    g_free(label);
    return text;
}

void MediaRoomChannel::close() {
    g_signal_emit_by_name(_channel, "close");
}

// Asks the channel for its present state instead of remembering "on-open", so the answer also
// turns false once the channel closes.
bool MediaRoomChannel::isOpen() const {
    return enumPropertyNick(_channel, "ready-state") == QLatin1String("open");
}

void MediaRoomChannel::send(const QByteArray& bytes) {
    // g_bytes_new copies the data, so the caller's array need not outlive the call.
    GBytes* payload = g_bytes_new(bytes.constData(), gsize(bytes.size()));
    g_signal_emit_by_name(_channel, "send-data", payload);
    g_bytes_unref(payload);
}

// ---- forwarding ----

// One forwarding connection's input: its source element, the SSRC and payload type it announced,
// and its place in the numbers of the section it is sent in.
struct MediaRoomFanout::Target {
    // A reference of its own: sendOn may still be pushing into the element while its section is
    // being taken down.
    GstElement* source = nullptr;
    guint32 ssrc = 0;
    int payload = 0;
    // Shared with the section, so that the next track sent in it goes on from where this one
    // stopped.
    std::shared_ptr<SectionNumbers> numbers;
    // May run on a streaming thread, when sendOn holds the last reference to a target whose
    // section has let it go.
    ~Target() {
        if (source)
            gst_object_unref(source);
    }

    // Only records the wish. The switch happens in stampFor, at the first packet of the new layer;
    // an empty rid goes back to the top layer.
    void forwardLayer(const std::string& rid) {
        const std::lock_guard lock(_layerMutex);
        _layer = rid;
    }
    std::string askedLayer() {
        const std::lock_guard lock(_layerMutex);
        return _layer;
    }

    // The numbers a packet of the layer `rid` (empty: a track in one stream) goes out with, or
    // none when this connection does not take it. The layer this connection is forwarded (the
    // top one, `top`, until it asks) is read under the same lock that starts another stream in
    // the section when the layer changes, so a packet of the old layer still on its way cannot
    // start it again.
    std::optional<SectionNumbers::Stamp> stampFor(const guint8* header, const std::string& rid,
                                                  const std::string& top) {
        // With a top layer "hi" and nothing asked for, packets of "lo" get no stamp. After
        // forwardLayer("lo") those of "hi" get none, and the first "lo" packet starts a new
        // stream. A packet with an empty rid passes whatever layer was asked for.
        const std::lock_guard lock(_layerMutex);
        if (!rid.empty() && rid != (_layer.empty() ? top : _layer))
            return std::nullopt;
        // Both sides are empty for a track in one stream, so its stream is not restarted here.
        if (rid != _sentLayer) {
            _sentLayer = rid;
            _stream = {};
        }
        // RTP fields are big-endian: the bytes 0x12 0x34 give 0x1234. The caller has made sure
        // that the 12 bytes of the fixed header are there.
        const auto sequence = guint16((header[2] << 8) | header[3]);
        const guint32 timestamp =
            (guint32(header[4]) << 24) | (guint32(header[5]) << 16) | (guint32(header[6]) << 8) | header[7];
        // A frame's worth of time after the section's last packet.
        const guint32 frame = payload == kVp8Payload ? 3000 : 960;
        // Still under the lock, since the packets of several layers can arrive here on different
        // streaming threads and share _stream.
        return numbers->stamp(_stream, sequence, timestamp, frame);
    }

    // Rewrites the RTP header's payload type (keeping the marker bit), SSRC, sequence number and timestamp.
    void restamp(guint8* header, const SectionNumbers::Stamp& stamp) const {
        // The top bit is the marker: 0xe4 (marker, type 100) becomes 0xe0 with payload 96. Byte 0
        // and everything after the fixed header, extensions included, go out as they came.
        header[1] = guint8((header[1] & 0x80) | (payload & 0x7f));
        header[2] = guint8(stamp.sequence >> 8);
        header[3] = guint8(stamp.sequence);
        // Most significant byte first: i = 0 shifts by 24 and i = 3 by 0, filling bytes 4 to 7 and
        // 8 to 11.
        for (int i = 0; i < 4; ++i) {
            header[4 + i] = guint8(stamp.timestamp >> (24 - 8 * i));
            header[8 + i] = guint8(ssrc >> (24 - 8 * i));
        }
    }

private:
    // Guards the three fields below: the Qt thread sets the asked layer while streaming threads
    // stamp packets.
    std::mutex _layerMutex;
    std::string _layer;     // asked for; empty: the top one
    std::string _sentLayer; // of the stream now forwarded
    SectionNumbers::Stream _stream;
};

namespace {

// The track a sending section forwards, read by the streaming thread that carries the
// subscriber's key frame requests.
struct ForwardedTrack {
    // Both pointers change together under this mutex, so a request cannot pair a new fanout with
    // the previous target. They are weak: the probe that holds this struct must not keep a track
    // alive.
    std::mutex mutex;
    std::weak_ptr<MediaRoomFanout> fanout;
    std::weak_ptr<MediaRoomFanout::Target> target;
};

// As a media server does, a subscriber's request for a key frame (its decoder lacks one) is
// passed on to the sender of what the section forwards.
GstPadProbeReturn passKeyFrameRequestOn(GstPad*, GstPadProbeInfo* info, gpointer data) {
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    const GstStructure* structure = gst_event_get_structure(event);
    // Anything but a key frame request goes on to the appsrc as usual.
    if (GST_EVENT_TYPE(event) != GST_EVENT_CUSTOM_UPSTREAM || !structure ||
        !gst_structure_has_name(structure, "GstForceKeyUnit"))
        return GST_PAD_PROBE_OK;
    auto& forwarded = **static_cast<std::shared_ptr<ForwardedTrack>*>(data);
    std::shared_ptr<MediaRoomFanout> fanout;
    std::shared_ptr<MediaRoomFanout::Target> target;
    {
        // Held only to copy the pointers; requestKeyFrameFor takes further locks and sends an
        // event into another connection.
        const std::lock_guard lock(forwarded.mutex);
        fanout = forwarded.fanout.lock();
        target = forwarded.target.lock();
    }
    if (fanout && target)
        fanout->requestKeyFrameFor(*target);
    // The request ends here: the appsrc behind this pad has no encoder that could answer it. While
    // the section is free it is dropped without being passed to anyone.
    return GST_PAD_PROBE_DROP;
}

} // namespace

// A sending section of the connection: its sink pad, and the input of the track it forwards
// (none while it is free).
struct MediaRoomWebrtc::Forwarded {
    // Fixed when the section is made, since its codec and payload type are; only a track of the
    // same kind can reuse it.
    QString kind;
    QString streamId; // empty while free
    GstElement* source = nullptr;
    GstPad* pad = nullptr;
    // Stays the same across the tracks sent here. It must agree in the appsrc's caps, the
    // rewritten headers and the offer's source lines.
    guint32 ssrc = 0;
    int payload = 0;
    std::shared_ptr<SectionNumbers> numbers = std::make_shared<SectionNumbers>();
    // The lasting owner of the target. The fanout and the probe hold it weakly, so resetting this
    // ends the forwarding.
    std::shared_ptr<MediaRoomFanout::Target> target;
    std::shared_ptr<ForwardedTrack> track = std::make_shared<ForwardedTrack>();
    ~Forwarded() {
        // The pad is held by the reference its request returned, the source by one taken besides
        // the bin's.
        for (GstObject* held : {GST_OBJECT(source), GST_OBJECT(pad)})
            if (held)
                gst_object_unref(held);
    }
};

// A null pad makes a fanout with no stream of its own. It can still stand for simulcast layers
// through adoptLayer, and requestKeyFrameHere then does nothing for it.
MediaRoomFanout::MediaRoomFanout(GstPad* pad)
    : _pad(pad ? GST_PAD(gst_object_ref(pad)) : nullptr) {}

MediaRoomFanout::~MediaRoomFanout() {
    if (_pad)
        gst_object_unref(_pad);
}

// Kept weakly: the section decides how long the target lives, and sendOn sweeps out expired ones
// with the next packet. No call is needed to take a target off.
void MediaRoomFanout::add(const std::shared_ptr<Target>& target) {
    const std::lock_guard lock(_mutex);
    _targets.push_back(target);
}

namespace {

// The data of the element `id` of a one-byte header extension block (RFC 8285), or none.
std::optional<std::pair<const unsigned char*, size_t>> oneByteExtension(const unsigned char* packet,
                                                                        size_t size, int id) {
    // An id of 0 stands for an extension that is not in use. 12 bytes are the fixed header, and
    // bit 0x10 says that an extension block follows.
    if (id <= 0 || size < 12 || !(packet[0] & 0x10))
        return std::nullopt;
    // The contributing sources come before the block, 4 bytes each: with two of them it starts at
    // byte 20.
    size_t at = 12 + 4 * size_t(packet[0] & 0x0f);
    // 0xbede marks the one-byte form; a block in another form yields nothing.
    if (at + 4 > size || packet[at] != 0xbe || packet[at + 1] != 0xde)
        return std::nullopt;
    // The length counts 32-bit words after the 4-byte block header: 00 02 means 8 bytes. Clamped
    // to the packet, so a length that claims too much cannot lead the loop past its end.
    const size_t end = std::min(size, at + 4 + 4 * ((size_t(packet[at + 2]) << 8) | packet[at + 3]));
    for (at += 4; at < end;) {
        // The high four bits are the id and the low four the length minus one: 0x51 is element 5
        // with 2 bytes of data.
        const int elementId = packet[at] >> 4;
        if (elementId == 0) {
            ++at; // padding
            continue;
        }
        // Id 15 is reserved in the one-byte form, and reading stops at it.
        if (elementId == 15)
            return std::nullopt;
        const size_t length = size_t(packet[at] & 0x0f) + 1;
        // An element whose data would run over the end of the block counts as missing, so callers
        // may read the whole returned length. That length is at least 1.
        if (elementId == id)
            return at + 1 + length <= end ? std::optional(std::pair(packet + at + 1, length)) : std::nullopt;
        at += 1 + length;
    }
    return std::nullopt;
}

} // namespace

// RFC 6464's level in the low seven bits of its element's byte.
void MediaRoomFanout::noteAudioLevel(const unsigned char* packet, size_t size) {
    const auto element = oneByteExtension(packet, size, _levelExtension);
    if (!element)
        return;
    // The value is in -dBov, so smaller is louder. The top bit is a voice flag and is masked off:
    // 0x9e gives 30.
    const int level = element->first[0] & 0x7f;
    // Keeps the smallest value without a lock. A failed exchange reloads `loudest`, so the loop
    // also ends when another thread has stored a louder level: with 40 stored, a level of 30
    // replaces it and 50 changes nothing.
    int loudest = _loudest;
    while (level < loudest && !_loudest.compare_exchange_weak(loudest, level)) {
    }
}

std::string MediaRoomFanout::ridOf(const unsigned char* packet, size_t size) const {
    const auto element = oneByteExtension(packet, size, _ridExtension);
    return element ? std::string(reinterpret_cast<const char*>(element->first), element->second)
                   : std::string();
}

// The order of `rids` matters: the last one is taken as the top layer by sendOn and
// requestKeyFrameFor. Called before adoptLayer, which copies the extension id as it stands at that
// moment.
void MediaRoomFanout::readLayers(int extensionId, const QStringList& rids) {
    const std::lock_guard lock(_mutex);
    _ridExtension = extensionId;
    _rids = rids;
}

QStringList MediaRoomFanout::layerRids() const {
    const std::lock_guard lock(_mutex);
    return _rids;
}

// From here on the layer's packets go to this fanout's targets and no longer to the layer's own.
// The layer is held strongly and points back weakly, so the two do not keep each other alive. This
// object must already be owned by a shared_ptr.
void MediaRoomFanout::adoptLayer(const std::shared_ptr<MediaRoomFanout>& layer) {
    const std::lock_guard lock(_mutex);
    {
        // This fanout's mutex first, then the layer's: requestKeyFrame locks in the same order,
        // and the reverse elsewhere could deadlock.
        const std::lock_guard layerLock(layer->_mutex);
        layer->_ridExtension = int(_ridExtension);
        layer->_adopter = weak_from_this();
    }
    _layers.push_back(layer);
}

void MediaRoomFanout::requestKeyFrameFor(Target& target) {
    // Asks for the layer the target is being sent: the chosen one, or else the top one. A track
    // without layers leaves the rid empty, which matches the empty _ownRid of its single stream.
    std::string rid = target.askedLayer();
    if (rid.empty()) {
        const std::lock_guard lock(_mutex);
        rid = _rids.isEmpty() ? std::string() : _rids.last().toStdString();
    }
    requestKeyFrame(rid);
}

void MediaRoomFanout::requestKeyFrame(const std::string& wanted) {
    // Streams are gathered under the locks and asked after them, so the event's way up into the
    // connection cannot hold up push(), which needs the same mutexes. A layer whose rid has not
    // been read yet does not match a named one.
    std::vector<std::shared_ptr<MediaRoomFanout>> streams;
    {
        const std::lock_guard lock(_mutex);
        if (_ownRid == wanted)
            streams.push_back(shared_from_this());
        for (const std::shared_ptr<MediaRoomFanout>& layer : _layers) {
            const std::lock_guard layerLock(layer->_mutex);
            if (layer->_ownRid == wanted)
                streams.push_back(layer);
        }
    }
    for (const std::shared_ptr<MediaRoomFanout>& stream : streams)
        stream->requestKeyFrameHere();
}

// Upstream into the connection, whose RTP session asks the sender of the stream the request
// names (the pad's own) for a key frame.
void MediaRoomFanout::requestKeyFrameHere() {
    if (!_pad)
        return;
    // Stays 0 when the caps are missing or name no SSRC; the field is then left out of the
    // request.
    guint ssrc = 0;
    if (GstCaps* caps = gst_pad_get_current_caps(_pad)) {
        gst_structure_get_uint(gst_caps_get_structure(caps, 0), "ssrc", &ssrc);
        gst_caps_unref(caps);
    }
    GstStructure* request =
        gst_structure_new("GstForceKeyUnit", "all-headers", G_TYPE_BOOLEAN, FALSE, nullptr);
    if (ssrc != 0)
        gst_structure_set(request, "ssrc", G_TYPE_UINT, ssrc, nullptr);
    // The event takes over the structure and the send takes over the event, so neither is freed
    // here.
    gst_pad_send_event(_pad, gst_event_new_custom(GST_EVENT_CUSTOM_UPSTREAM, request));
}

void MediaRoomFanout::push(void* gstBuffer) {
    auto* buffer = static_cast<GstBuffer*>(gstBuffer);
    std::string rid;
    // Tracks with neither extension in use are spared the mapping, and their rid stays empty.
    if (_levelExtension > 0 || _ridExtension > 0) {
        GstMapInfo read;
        if (gst_buffer_map(buffer, &read, GST_MAP_READ)) {
            noteAudioLevel(read.data, read.size);
            rid = ridOf(read.data, read.size);
            gst_buffer_unmap(buffer, &read);
        }
    }
    std::shared_ptr<MediaRoomFanout> adopter;
    {
        // Released before sendOn, which without an adopter locks this same non-recursive mutex
        // again.
        const std::lock_guard lock(_mutex);
        // The first rid read is kept for good as the name of this stream; requestKeyFrame finds
        // the layer by it.
        if (_ownRid.empty())
            _ownRid = rid;
        // A strong reference for the length of sendOn. If the adopter is gone, the packet goes to
        // this fanout's own targets.
        adopter = _adopter.lock();
    }
    (adopter ? *adopter : *this).sendOn(buffer, rid);
}

void MediaRoomFanout::sendOn(GstBuffer* buffer, const std::string& rid) {
    // Strong references taken under the lock let the sending go on without it: add() is not
    // blocked meanwhile, and a target dropped by its section stays valid until this packet is
    // through.
    std::vector<std::shared_ptr<Target>> targets;
    std::string top;
    {
        const std::lock_guard lock(_mutex);
        std::erase_if(_targets, [](const std::weak_ptr<Target>& t) { return t.expired(); });
        for (const std::weak_ptr<Target>& weak : _targets)
            if (auto target = weak.lock())
                targets.push_back(std::move(target));
        if (!_rids.isEmpty())
            top = _rids.last().toStdString();
    }
    GstMapInfo read;
    if (!gst_buffer_map(buffer, &read, GST_MAP_READ))
        return;
    // Stamps are worked out from the original header before any copy is made, so no copy is spent
    // on targets that do not take the layer.
    std::vector<std::pair<std::shared_ptr<Target>, SectionNumbers::Stamp>> stamped;
    // Anything shorter than the fixed header goes to nobody, as stampFor reads up to byte 7 and
    // restamp writes up to byte 11.
    if (read.size >= 12)
        for (const std::shared_ptr<Target>& target : targets)
            if (const std::optional<SectionNumbers::Stamp> stamp = target->stampFor(read.data, rid, top))
                stamped.emplace_back(target, *stamp);
    gst_buffer_unmap(buffer, &read);
    for (const auto& [target, stamp] : stamped) {
        // Each target writes its own header, so each needs its own memory; a shallow copy could
        // share it with the received buffer.
        GstBuffer* copy = gst_buffer_copy_deep(buffer);
        GstMapInfo map;
        if (gst_buffer_map(copy, &map, GST_MAP_WRITE)) {
            target->restamp(map.data, stamp);
            gst_buffer_unmap(copy, &map);
        }
        // The forwarding pipeline stamps it with its own clock.
        GST_BUFFER_PTS(copy) = GST_CLOCK_TIME_NONE;
        // With no time set, the appsrc's "do-timestamp" from addSendingSection fills one in.
        GST_BUFFER_DTS(copy) = GST_CLOCK_TIME_NONE;
        GstFlowReturn flow = GST_FLOW_OK;
        // This action signal leaves the caller its reference, unlike gst_app_src_push_buffer,
        // hence the unref below. The flow result is not acted on: a packet the source refuses is
        // lost, as on a network.
        g_signal_emit_by_name(target->source, "push-buffer", copy, &flow);
        gst_buffer_unref(copy);
    }
}

// ---- the connection ----

using WebrtcWeak = std::weak_ptr<MediaRoomWebrtc*>;

// webrtcbin's signals, from its own and the streaming threads.
struct MediaRoomWebrtc::Callbacks {
    static void onIceCandidate(GstElement*, guint mline, gchar* candidate, gpointer data) {
        // Copied at once, because the string belongs to the emission and the work runs later.
        const QString text = QString::fromUtf8(candidate);
        postToLiving<MediaRoomWebrtc>(*static_cast<WebrtcWeak*>(data), [mline, text](MediaRoomWebrtc& self) {
            emit self.candidateGathered(int(mline), text);
        });
    }
    static void onDataChannel(GstElement*, GObject* channel, gpointer data) {
        // Connected here, before the channel can deliver anything.
        std::shared_ptr<MediaRoomChannel::Relay> relay = MediaRoomChannel::relayOf(channel);
        // Keeps the channel alive until the Qt thread adopts it, and lets go of it also when the
        // connection has gone by then. A shared_ptr, because std::function needs a lambda that can
        // be copied.
        const std::shared_ptr<GObject> held(static_cast<GObject*>(g_object_ref(channel)), g_object_unref);
        postToLiving<MediaRoomWebrtc>(*static_cast<WebrtcWeak*>(data), [held, relay](MediaRoomWebrtc& self) {
            emit self.dataChannelArrived(std::make_shared<MediaRoomChannel>(held.get(), relay));
        });
    }
    static GstFlowReturn onSample(GstElement* sink, gpointer data) {
        GstSample* sample = nullptr;
        g_signal_emit_by_name(sink, "pull-sample", &sample);
        // No sample comes at the end of the stream or while the sink is stopping, and that is not
        // an error.
        if (!sample)
            return GST_FLOW_OK;
        // The sample owns the buffer. push() is done with it on return, since the targets get deep
        // copies, so the sample can be released right after.
        if (GstBuffer* buffer = gst_sample_get_buffer(sample))
            (*static_cast<std::shared_ptr<MediaRoomFanout>*>(data))->push(buffer);
        gst_sample_unref(sample);
        return GST_FLOW_OK;
    }
    // Nothing reads the bus; errors are reported and everything else dropped.
    static GstBusSyncReply onBusMessage(GstBus*, GstMessage* message, gpointer) {
        if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
            GError* error = nullptr;
            gst_message_parse_error(message, &error, nullptr);
            qWarning("[devserver] media pipeline error from %s: %s", GST_OBJECT_NAME(GST_MESSAGE_SRC(message)),
                     error ? error->message : "?");
            g_clear_error(&error);
        }
        // A sync handler that drops a message has to release it itself.
        gst_message_unref(message);
        return GST_BUS_DROP;
    }
    // Streaming thread: the pad is linked at once, before its data flows.
    static void onPadAdded(GstElement* webrtc, GstPad* pad, gpointer data) {
        // The signal also comes for the sink pads addSendingSection requests; only received
        // streams get a sink here.
        if (GST_PAD_DIRECTION(pad) != GST_PAD_SRC)
            return;
        const QString kind = mediaOfRoomPad(pad) == QLatin1String("video") ? QStringLiteral("video") : QStringLiteral("audio");
        const QString mid = midOfRoomPad(pad);
        auto fanout = std::make_shared<MediaRoomFanout>(pad);
        GstElement* sink = gst_element_factory_make("appsink", nullptr);
        // "new-sample" is not emitted by default. Without "sync" packets are passed on as they
        // arrive instead of waiting for their time on the clock.
        g_object_set(sink, "emit-signals", TRUE, "sync", FALSE, nullptr);
        // The handler's share keeps the fanout alive as long as the appsink, whether or not anyone
        // takes it from trackArrived.
        connectOwning(sink, "new-sample", onSample, new std::shared_ptr<MediaRoomFanout>(fanout));
        GstObject* pipeline = gst_element_get_parent(webrtc);
        gst_bin_add(GST_BIN(pipeline), sink);
        gst_object_unref(pipeline);
        // The pipeline is already playing, and an element added later does not follow its state by
        // itself.
        gst_element_sync_state_with_parent(sink);
        GstPad* sinkPad = gst_element_get_static_pad(sink, "sink");
        gst_pad_link(pad, sinkPad);
        gst_object_unref(sinkPad);
        postToLiving<MediaRoomWebrtc>(*static_cast<WebrtcWeak*>(data), [kind, mid, fanout](MediaRoomWebrtc& self) {
            emit self.trackArrived(kind, mid, fanout);
        });
    }
};

bool MediaRoomWebrtc::available() {
    // The registry has nothing to search before GStreamer is initialised.
    if (!gst_is_initialized())
        return false;
    GstElementFactory* factory = gst_element_factory_find("webrtcbin");
    if (factory)
        gst_object_unref(factory);
    return factory != nullptr;
}

MediaRoomWebrtc::MediaRoomWebrtc(QObject* parent) : QObject(parent), _alive(std::make_shared<MediaRoomWebrtc*>(this)) {
    _pipeline = gst_pipeline_new(nullptr);
    _webrtc = rtcweave::native::newWebrtcBin(nullptr, rtcweave::native::IceHosts::loopbackOnly);
    gst_util_set_object_arg(G_OBJECT(_webrtc), "bundle-policy", "max-bundle");
    g_object_set(_webrtc, "latency", guint(0), nullptr);
    // The bin owns the element from here, so the destructor releases only the pipeline.
    gst_bin_add(GST_BIN(_pipeline), _webrtc);
    // Each signal gets its own copy of the weak handle, as each connection deletes the one it was
    // given.
    connectOwning(_webrtc, "on-ice-candidate", Callbacks::onIceCandidate, new WebrtcWeak(_alive));
    connectOwning(_webrtc, "on-data-channel", Callbacks::onDataChannel, new WebrtcWeak(_alive));
    connectOwning(_webrtc, "pad-added", Callbacks::onPadAdded, new WebrtcWeak(_alive));
    GstBus* bus = gst_element_get_bus(_pipeline);
    // Set before the pipeline starts, so that errors while starting are reported too.
    gst_bus_set_sync_handler(bus, Callbacks::onBusMessage, nullptr, nullptr);
    gst_object_unref(bus);
    gst_element_set_state(_pipeline, GST_STATE_PLAYING);
}

MediaRoomWebrtc::~MediaRoomWebrtc() {
    // The order matters: first the handle dies, so work that streaming threads still post finds no
    // object; then the pipeline stops; then the sections release their pads and sources; the
    // pipeline goes last.
    _alive.reset();
    rtcweave::native::stopPipeline(_pipeline);
    _forwarded.clear();
    gst_object_unref(_pipeline);
}

// `done` runs on the Qt thread later, except for text that cannot be parsed, where it gets false
// before this returns. It is not called when the connection is destroyed in the meantime.
void MediaRoomWebrtc::setDescription(bool local, const QString& type, const QString& sdp, std::function<void(bool)> done) {
    gpointer description = rtcweave::native::newSessionDescription(type, sdp);
    if (!description) {
        done(false);
        return;
    }
    const WebrtcWeak weak = _alive;
    emitWithPromise(_webrtc, local ? "set-local-description" : "set-remote-description", description,
                    QCoreApplication::instance(), [weak, done = std::move(done)](GstStructure*, QString error) {
                        if (weak.lock())
                            done(error.isEmpty());
                    });
    // webrtcbin takes its own copy while the signal is emitted, so this one can go although the
    // promise may still be open.
    rtcweave::native::freeSessionDescription(description);
}

// Creates an offer or an answer and sets it as the local description.
void MediaRoomWebrtc::describe(const char* signal, const char* field, EditAnswer edit, Described done) {
    // `signal` and `field` are passed as string literals: the callback keeps the bare pointer of
    // `field`, which must still be valid when the reply comes. It names both the reply's entry and
    // the description's type.
    const WebrtcWeak weak = _alive;
    const QString type = QString::fromLatin1(field);
    emitWithPromise(_webrtc, signal, nullptr, QCoreApplication::instance(),
                    [weak, field, type, edit = std::move(edit), done = std::move(done)](GstStructure* reply,
                                                                                        QString error) {
                        const auto alive = weak.lock();
                        if (!alive)
                            return;
                        QString readType, sdp;
                        const GValue* value = reply ? gst_structure_get_value(reply, field) : nullptr;
                        if (!error.isEmpty() || !value ||
                            !rtcweave::native::readSessionDescription(g_value_get_boxed(value), &readType, &sdp)) {
                            // An empty text stands for failure, here as well as when setting the
                            // local description fails below.
                            done({});
                            return;
                        }
                        // Edited before it is set, so the local description and the text handed to
                        // `done` are the same.
                        if (edit)
                            sdp = edit(sdp);
                        (*alive)->setDescription(true, type, sdp, [done, sdp](bool set) { done(set ? sdp : QString()); });
                    });
}

void MediaRoomWebrtc::answer(const QString& offerSdp, EditAnswer edit, Described done) {
    // Done before the offer is set, so that webrtcbin finds a transceiver for each section when it
    // matches them.
    addReceivingTransceivers(offerSdp);
    const WebrtcWeak weak = _alive;
    setDescription(false, QStringLiteral("offer"), offerSdp,
                   [weak, edit = std::move(edit), done = std::move(done)](bool set) {
                       // Not null once `set` is true, because setDescription reports success only
                       // while the object lives.
                       const auto alive = weak.lock();
                       if (!set) {
                           done({});
                           return;
                       }
                       (*alive)->onRemoteSet();
                       (*alive)->describe("create-answer", "answer", edit, done);
                   });
}

// webrtcbin 1.22 refuses an answer that brings a section back from inactive ("transceiver
// direction changes are not implemented"), so a section a track left stays sending inside
// webrtcbin (nothing is pushed into it) and only the offer the other side reads marks it
// inactive; the answer's inactive is read back as the receiving it was.
void MediaRoomWebrtc::offer(Described done) {
    const WebrtcWeak weak = _alive;
    describe("create-offer", "offer", nullptr, [weak, done = std::move(done)](const QString& sdp) {
        const auto alive = weak.lock();
        // An empty text is passed on as the failure it is.
        if (!alive || sdp.isEmpty()) {
            done(sdp);
            return;
        }
        // Read when the offer is ready, not when it was asked for, so a section freed meanwhile is
        // marked inactive too.
        const QStringList free = (*alive)->sectionMids(true);
        done((*alive)->withForwardedStreams(
            rtcweave::native::sdpWithDirections(sdp, [&](const QString& mid, const QString& direction) {
                return free.contains(mid) ? QStringLiteral("inactive") : direction;
            })));
    });
}

// webrtcbin at times names a sent source's stream by the session's cname instead of its pad's
// msid (seen for a section added just before a connection's first offer): the other side would
// then not know whose track it receives. Each source line is therefore written from the section
// its SSRC belongs to.
QString MediaRoomWebrtc::withForwardedStreams(const QString& sdp) const {
    // For a section with streamId "PA|TR" and SSRC 1234, "a=ssrc:1234 msid:abc track0" becomes
    // "a=ssrc:1234 msid:PA|TR track0". Lines of other sources and all other attributes stay as
    // they are.
    QStringList lines = sdp.split(QStringLiteral("\r\n"));
    for (QString& line : lines) {
        if (!line.startsWith(QLatin1String("a=ssrc:")) ||
            !line.section(QLatin1Char(' '), 1, 1).startsWith(QLatin1String("msid:")))
            continue;
        const QString source = line.section(QLatin1Char(' '), 0, 0).mid(7);
        const auto section = std::find_if(_forwarded.begin(), _forwarded.end(), [&](const auto& forwarded) {
            // Free sections are passed over: they have no stream to name.
            return !forwarded->streamId.isEmpty() && source == QString::number(forwarded->ssrc);
        });
        if (section != _forwarded.end())
            line = QStringLiteral("a=ssrc:%1 msid:%2 %3")
                       .arg(source, (*section)->streamId, line.section(QLatin1Char(' '), 2));
    }
    return lines.join(QStringLiteral("\r\n"));
}

// A section gets its mid only in negotiation; those that have none yet are left out.
QStringList MediaRoomWebrtc::sectionMids(bool freeOnly) const {
    QStringList mids;
    for (const std::unique_ptr<Forwarded>& section : _forwarded)
        if (!freeOnly || section->streamId.isEmpty())
            if (const QString mid = midOfRoomPad(section->pad); !mid.isEmpty())
                mids.append(mid);
    return mids;
}

void MediaRoomWebrtc::acceptAnswer(const QString& answerSdp) {
    const WebrtcWeak weak = _alive;
    // In use or free alike, because webrtcbin keeps both kinds sending. An "inactive" for one of
    // these mids is set as "recvonly", while sections this side only receives in keep the
    // direction they were given.
    const QStringList sending = sectionMids(false);
    const QString answer =
        rtcweave::native::sdpWithDirections(answerSdp, [&](const QString& mid, const QString& direction) {
            return sending.contains(mid) && direction == QLatin1String("inactive")
                       ? QStringLiteral("recvonly")
                       : direction;
        });
    setDescription(false, QStringLiteral("answer"), answer, [weak](bool set) {
        if (set)
            (*weak.lock())->onRemoteSet();
        else
            qWarning("[devserver] media: an answer was refused");
    });
}

void MediaRoomWebrtc::onRemoteSet() {
    // Set before the loop, or addCandidate would put each candidate back on hold. The list is
    // emptied by the exchange first, so it does not change while it is walked.
    _remoteSet = true;
    for (const auto& [mline, candidate] : std::exchange(_heldCandidates, {}))
        addCandidate(mline, candidate);
}

void MediaRoomWebrtc::addCandidate(int mline, const QString& candidate) {
    // An empty candidate only marks the end of the candidates, and there is nothing to add for it.
    if (candidate.isEmpty())
        return;
    // The candidate refers to a section of the remote description, so it waits, in order of
    // arrival, until there is one.
    if (!_remoteSet) {
        _heldCandidates.append({mline, candidate});
        return;
    }
    g_signal_emit_by_name(_webrtc, "add-ice-candidate", guint(mline), candidate.toUtf8().constData());
}

// webrtcbin answers only with the sections it has: each offered one that this side does not
// send gets a receiving one.
void MediaRoomWebrtc::addReceivingTransceivers(const QString& sdp) {
    const int recvOnly = enumValueFromNick("GstWebRTCRTPTransceiverDirection", "recvonly");
    for (const QString& kind : {QStringLiteral("audio"), QStringLiteral("video")}) {
        const bool audio = kind == QLatin1String("audio");
        // A reference, so the loop below counts up the member itself and a later offer adds only
        // what is new. With 3 video sections offered, 1 sending and 1 receiving, one transceiver
        // is added; the same offer again adds none.
        int& receiving = audio ? _receivingAudio : _receivingVideo;
        const int sending = audio ? _sendingAudio : _sendingVideo;
        const int offered = int(sdp.count(QStringLiteral("m=") + kind));
        for (; receiving + sending < offered; ++receiving) {
            GstCaps* filter = gst_caps_from_string(forwardedCaps(kind, audio ? kOpusPayload : kVp8Payload).constData());
            GObject* transceiver = nullptr;
            // The signal returns a reference to the new transceiver; webrtcbin keeps its own, so
            // this one is dropped.
            g_signal_emit_by_name(_webrtc, "add-transceiver", recvOnly, filter, &transceiver);
            gst_caps_unref(filter);
            if (transceiver)
                g_object_unref(transceiver);
        }
    }
}

// Reliable means ordered with no limit on retransmissions; lossy means unordered and sent once.
// Throws when webrtcbin refuses the channel.
std::unique_ptr<MediaRoomChannel> MediaRoomWebrtc::createDataChannel(const QString& label, bool reliable) {
    GstStructure* options = gst_structure_new("options", "ordered", G_TYPE_BOOLEAN, gboolean(reliable), nullptr);
    if (!reliable)
        gst_structure_set(options, "max-retransmits", G_TYPE_INT, 0, nullptr);
    GObject* channel = nullptr;
    g_signal_emit_by_name(_webrtc, "create-data-channel", label.toUtf8().constData(), options, &channel);
    gst_structure_free(options);
    if (!channel)
        throw std::runtime_error("webrtcbin refused the data channel");
    auto adopted = std::make_unique<MediaRoomChannel>(channel, MediaRoomChannel::relayOf(channel));
    // The adopted object holds its own reference, so the one the signal returned is given back.
    g_object_unref(channel);
    return adopted;
}

namespace {

void sendSectionOfPad(GstPad* pad) {
    GObject* transceiver = nullptr;
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(pad), "transceiver"))
        g_object_get(pad, "transceiver", &transceiver, nullptr);
    if (transceiver) {
        // Keeps the offer from inviting media back in a section that is only meant to send.
        gst_util_set_object_arg(transceiver, "direction", "sendonly");
        g_object_unref(transceiver);
    }
}

} // namespace

// The section keeps its source, pad, SSRC and numbering for a later track. A packet already in
// sendOn may still go out. Nothing is negotiated here: the other side learns of it from the next
// offer(). False when no section sends that stream.
bool MediaRoomWebrtc::removeForwardedTrack(const QString& streamId) {
    for (const std::unique_ptr<Forwarded>& section : _forwarded) {
        if (section->streamId != streamId)
            continue;
        section->target.reset();
        section->streamId.clear();
        return true;
    }
    return false;
}

void MediaRoomWebrtc::addForwardedTrack(const std::shared_ptr<MediaRoomFanout>& fanout, const QString& kind,
                                        const QString& streamId) {
    Forwarded* section = nullptr;
    // A free section of the same kind is preferred to a new one, so tracks coming and going do not
    // make the description grow.
    for (const std::unique_ptr<Forwarded>& free : _forwarded)
        if (free->kind == kind && free->streamId.isEmpty()) {
            section = free.get();
            break;
        }
    if (!section)
        section = addSendingSection(kind);
    section->streamId = streamId;
    sendSectionOfPad(section->pad);
    // A new target instead of the old one: the chosen layer and the stream's state start afresh,
    // and a packet of the former track still on its way cannot touch them. The numbering is the
    // section's, so it carries on.
    section->target = std::make_shared<MediaRoomFanout::Target>();
    section->target->source = static_cast<GstElement*>(gst_object_ref(section->source));
    section->target->ssrc = section->ssrc;
    section->target->payload = section->payload;
    section->target->numbers = section->numbers;
    {
        // The streaming thread's probe may be reading the pair at this moment.
        const std::lock_guard lock(section->track->mutex);
        section->track->fanout = fanout;
        section->track->target = section->target;
    }
    // Comes last: packets can be stamped for the target on another thread as soon as it is added,
    // so its fields must be complete.
    fanout->add(section->target);
}

bool MediaRoomWebrtc::selectLayer(const QString& streamId, const QString& rid) {
    for (const std::unique_ptr<Forwarded>& section : _forwarded) {
        if (section->streamId != streamId || !section->target)
            continue;
        // Before the key frame request, which reads the asked layer back from the target and so
        // goes to the new one. The decoder cannot go on from the old layer's frames, hence the
        // request.
        section->target->forwardLayer(rid.toStdString());
        std::shared_ptr<MediaRoomFanout> fanout;
        {
            // Held only for the copy, as in passKeyFrameRequestOn.
            const std::lock_guard lock(section->track->mutex);
            fanout = section->track->fanout.lock();
        }
        if (fanout)
            fanout->requestKeyFrameFor(*section->target);
        return true;
    }
    return false;
}

MediaRoomWebrtc::Forwarded* MediaRoomWebrtc::addSendingSection(const QString& kind) {
    const bool audio = kind != QLatin1String("video");
    auto section = std::make_unique<Forwarded>();
    section->kind = kind;
    section->payload = audio ? kOpusPayload : kVp8Payload;
    // From 1 to 0x7ffffffe, so not 0, which requestKeyFrameHere takes to mean that no SSRC is
    // known.
    section->ssrc = QRandomGenerator::global()->bounded(1u, 0x7fffffffu);
    const QByteArray caps =
        forwardedCaps(kind, section->payload) + ",ssrc=(uint)" + QByteArray::number(section->ssrc);

    GstElement* source = gst_element_factory_make("appsrc", nullptr);
    GstCaps* sourceCaps = gst_caps_from_string(caps.constData());
    // Packets come in at the sender's pace and are stamped with this pipeline's time on entry.
    g_object_set(source, "is-live", TRUE, "do-timestamp", TRUE, "caps", sourceCaps, nullptr);
    gst_util_set_object_arg(G_OBJECT(source), "format", "time");
    gst_bin_add(GST_BIN(_pipeline), source);
    // Requesting the pad makes webrtcbin create the transceiver of the new section, which the next
    // offer then contains.
    GstPad* sinkPad = gst_element_request_pad_simple(_webrtc, "sink_%u");
    GObject* transceiver = nullptr;
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(sinkPad), "transceiver"))
        g_object_get(sinkPad, "transceiver", &transceiver, nullptr);
    if (transceiver) {
        // Pins the section to the one codec and payload type that forwarded packets are rewritten
        // to.
        g_object_set(transceiver, "codec-preferences", sourceCaps, nullptr);
        g_object_unref(transceiver);
    }
    gst_caps_unref(sourceCaps);
    GstPad* sourcePad = gst_element_get_static_pad(source, "src");
    gst_pad_link(sourcePad, sinkPad);
    // Key frame requests travel upstream from webrtcbin into this pad. The probe owns a share of
    // the track record and frees it when it is removed.
    gst_pad_add_probe(sourcePad, GST_PAD_PROBE_TYPE_EVENT_UPSTREAM, passKeyFrameRequestOn,
                      new std::shared_ptr<ForwardedTrack>(section->track),
                      [](gpointer data) { delete static_cast<std::shared_ptr<ForwardedTrack>*>(data); });
    gst_object_unref(sourcePad);
    // Started only once linked, so that nothing is pushed towards an unlinked pad.
    gst_element_sync_state_with_parent(source);

    section->source = static_cast<GstElement*>(gst_object_ref(source));
    section->pad = sinkPad;
    (audio ? _sendingAudio : _sendingVideo) += 1;
    // The list holds pointers, so the returned address stays valid when more sections are added.
    // Sections are not taken out again before the destructor.
    _forwarded.push_back(std::move(section));
    return _forwarded.back().get();
}

} // namespace belmiq::devserver
