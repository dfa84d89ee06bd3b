/*
 * Narrows a connection's statistics to one track and gathers the figures that are added to its
 * video reports. For received video, pad probes on the streaming thread update relaxed atomics in
 * a shared ReceivedVideoFrames, which addReceivedVideoFigures later copies into a report. For sent
 * video the values are read from the branch's elements at the moment of asking. The probes have to
 * be in place before the packets and frames they are to see.
 */
#include "rtcweave/native/track_stats.h"

#include "rtcweave/native/sent_video_encoder.h"

#include <QVariantMap>
#include <gst/gst.h>

namespace rtcweave::native {

namespace {

bool describesRtpStream(const QString& type) {
    return type == QLatin1String("inbound-rtp") || type == QLatin1String("outbound-rtp") ||
           type == QLatin1String("remote-inbound-rtp") || type == QLatin1String("remote-outbound-rtp");
}

struct SsrcWatch {
    std::function<void(quint32)> found;
};

GstPadProbeReturn readSsrc(GstPad*, GstPadProbeInfo* info, gpointer data) {
    GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    // A buffer too short for the 12 fixed header bytes leaves the probe in place, so the next one
    // is tried.
    guint8 header[12];
    // The source identifier is the third word of the fixed RTP header.
    if (!buffer || gst_buffer_extract(buffer, 0, header, sizeof header) < sizeof header)
        return GST_PAD_PROBE_OK;
    // The bytes are in network order: 12 34 56 78 (hex) at offsets 8 to 11 give 0x12345678,
    // whatever the machine's own byte order.
    const quint32 ssrc = (quint32(header[8]) << 24) | (quint32(header[9]) << 16) |
                         (quint32(header[10]) << 8) | quint32(header[11]);
    static_cast<SsrcWatch*>(data)->found(ssrc);
    // Removing the probe makes this a single call and also frees the SsrcWatch, which is why
    // `found` runs before the return.
    return GST_PAD_PROBE_REMOVE;
}

// Each probe owns one of these, so the counters stay alive while either a probe or the caller
// still holds them.
struct FrameCount {
    std::shared_ptr<ReceivedVideoFrames> frames;
    bool decoded;
};

GstPadProbeReturn countFrame(GstPad*, GstPadProbeInfo* info, gpointer data) {
    const auto* count = static_cast<FrameCount*>(data);
    ReceivedVideoFrames& frames = *count->frames;
    // The probe is installed for buffers and downstream events alike, and the info's type has to
    // be checked before either is taken from it. Each buffer counts as one frame.
    if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_BUFFER) {
        (count->decoded ? frames.decoded : frames.received).fetch_add(1, std::memory_order_relaxed);
        return GST_PAD_PROBE_OK;
    }
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    // Only the decoder's caps set the size; the depayloader's probe merely counts. A change of
    // resolution in mid-stream brings new caps and so updates the size.
    if (!count->decoded || !event || GST_EVENT_TYPE(event) != GST_EVENT_CAPS)
        return GST_PAD_PROBE_OK;
    GstCaps* caps = nullptr;
    gst_event_parse_caps(event, &caps);
    gint width = 0, height = 0;
    // Both dimensions must be present before either is stored, so incomplete caps leave the last
    // known size standing.
    if (const GstStructure* s =
            caps && gst_caps_get_size(caps) > 0 ? gst_caps_get_structure(caps, 0) : nullptr;
        s && gst_structure_get_int(s, "width", &width) && gst_structure_get_int(s, "height", &height)) {
        frames.width.store(width, std::memory_order_relaxed);
        frames.height.store(height, std::memory_order_relaxed);
    }
    return GST_PAD_PROBE_OK;
}

void watchFramesOut(GstElement* bin, const char* element, const std::shared_ptr<ReceivedVideoFrames>& frames,
                    bool decoded) {
    GstElement* found = gst_bin_get_by_name(GST_BIN(bin), element);
    GstPad* pad = found ? gst_element_get_static_pad(found, "src") : nullptr;
    // The pad keeps the probe after the references taken here are dropped. If the element or its
    // src pad is missing, nothing is counted and the figures stay 0.
    if (pad)
        gst_pad_add_probe(pad, GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
                          countFrame, new FrameCount{frames, decoded},
                          [](gpointer data) { delete static_cast<FrameCount*>(data); });
    if (pad)
        gst_object_unref(pad);
    if (found)
        gst_object_unref(found);
}

} // namespace

QVariantList statsOfTrack(const QVariantList& reports, std::optional<quint32> ssrc, const QString& trackId) {
    QVariantList kept;
    for (const QVariant& item : reports) {
        const QVariantMap report = item.toMap();
        const QString type = report.value(QStringLiteral("type")).toString();
        const QVariantMap values = report.value(QStringLiteral("values")).toMap();
        if (describesRtpStream(type)) {
            const QVariant source = values.value(QStringLiteral("ssrc"));
            // While the track's source is unknown every RTP report is dropped, rather than showing
            // another track's streams as this one's. With ssrc 5, a report with source 5 stays,
            // and one with source 7 or with none goes.
            if (!ssrc || !source.isValid() || source.toUInt() != *ssrc)
                continue;
        } else if (type == QLatin1String("media-source") &&
                   values.value(QStringLiteral("trackIdentifier")).toString() != trackId) {
            continue;
        }
        kept.append(report);
    }
    return kept;
}

// The value is read from the payloader's property, so it needs no packet to have passed, unlike
// watchReceivedSsrc. A null branch or one without "pay" gives none.
std::optional<quint32> sentSsrcOf(GstElement* branch) {
    GstElement* pay = branch ? gst_bin_get_by_name(GST_BIN(branch), "pay") : nullptr;
    if (!pay)
        return std::nullopt;
    guint ssrc = 0;
    g_object_get(pay, "ssrc", &ssrc, nullptr);
    gst_object_unref(pay);
    return quint32(ssrc);
}

// Both probes share one set of counters, so received minus decoded shows how far the decoder's
// output lags behind the depayloader's.
std::shared_ptr<ReceivedVideoFrames> countReceivedVideoFrames(GstElement* bin) {
    auto frames = std::make_shared<ReceivedVideoFrames>();
    watchFramesOut(bin, "depay", frames, false);
    watchFramesOut(bin, "dec", frames, true);
    return frames;
}

void addReceivedVideoFigures(QVariantMap& values, const ReceivedVideoFrames& frames) {
    values.insert(QStringLiteral("framesReceived"), frames.received.load(std::memory_order_relaxed));
    values.insert(QStringLiteral("framesDecoded"), frames.decoded.load(std::memory_order_relaxed));
    // The width stays 0 until the decoder has announced its caps; until then the report carries
    // the counts but no size.
    if (const int width = frames.width.load(std::memory_order_relaxed); width > 0) {
        values.insert(QStringLiteral("frameWidth"), width);
        values.insert(QStringLiteral("frameHeight"), frames.height.load(std::memory_order_relaxed));
    }
}

// The encoder is looked up by name on each call, so the figure comes from whichever element is
// "enc" at that time. Without one the report is left as it was.
void addSentVideoFigures(QVariantMap& values, GstElement* branch) {
    GstElement* encoder = branch ? gst_bin_get_by_name(GST_BIN(branch), "enc") : nullptr;
    if (!encoder)
        return;
    values.insert(QStringLiteral("targetBitrate"), qint64(encoderBitrate(encoder)));
    gst_object_unref(encoder);
}

void watchReceivedSsrc(GstPad* pad, std::function<void(quint32 ssrc)> found) {
    // The probe owns the callback: the SsrcWatch is deleted when the probe removes itself or when
    // the pad goes away before a packet came. Whatever `found` captures must stay valid until
    // then.
    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, readSsrc, new SsrcWatch{std::move(found)},
                      [](gpointer data) { delete static_cast<SsrcWatch*>(data); });
}

} // namespace rtcweave::native
