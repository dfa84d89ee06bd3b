#include "rtcweave/native/device_switch.h"

#include "rtcweave/native/echo_reference.h"
#include "rtcweave/native/gst_glue.h"
#include "rtcweave/native/muted_frames.h"
#include "rtcweave/native/sent_video_encoder.h"

#include <algorithm>

namespace rtcweave::native {

namespace {

GstElement* child(GstElement* bin, const char* name) {
    return gst_bin_get_by_name(GST_BIN(bin), name);
}

bool hasProperty(GstElement* element, const char* property) {
    return g_object_class_find_property(G_OBJECT_GET_CLASS(element), property) != nullptr;
}

// An empty id is the sound server's default device.
void setDevice(GstElement* element, const QString& deviceId) {
    if (!hasProperty(element, "device"))
        return;
    const QByteArray id = deviceId.toUtf8();
    g_object_set(element, "device", deviceId.isEmpty() ? nullptr : id.constData(), nullptr);
}

bool isAudioBase(GstElement* element) {
    return hasProperty(element, "buffer-time") && hasProperty(element, "latency-time");
}

void setPlayoutBuffer(GstElement* sink) {
    if (isAudioBase(sink))
        g_object_set(sink, "buffer-time", gint64(kPlayoutBufferUs), "latency-time", gint64(kPlayoutSegmentUs),
                     nullptr);
}

// Gives a sound server's sink its buffer; an autoaudiosink gives it to the sink it picks once it
// picks one.
void holdPlayoutShort(GstElement* sink) {
    setPlayoutBuffer(sink);
    if (GST_IS_BIN(sink))
        g_signal_connect(sink, "element-added",
                         G_CALLBACK(+[](GstBin*, GstElement* picked, gpointer) { setPlayoutBuffer(picked); }),
                         nullptr);
}

} // namespace

void holdCaptureShort(GstElement* source) {
    if (isAudioBase(source))
        g_object_set(source, "latency-time", gint64(kCaptureSegmentUs), nullptr);
}

QString requestedDevice(const QVariant& constraint) {
    const QVariantMap map = constraint.toMap();
    if (map.contains(QStringLiteral("deviceId"))) {
        const QVariant id = map.value(QStringLiteral("deviceId"));
        if (id.typeId() == QMetaType::QVariantMap)
            return id.toMap().value(QStringLiteral("exact"), id.toMap().value(QStringLiteral("ideal"))).toString();
        return id.toString();
    }
    for (const QVariant& item : map.value(QStringLiteral("optional")).toList())
        if (item.toMap().contains(QStringLiteral("sourceId")))
            return item.toMap().value(QStringLiteral("sourceId")).toString();
    return {};
}

QVariantMap localTrackMap(const LocalTrack& track) {
    return {{QStringLiteral("id"), track.id}, {QStringLiteral("label"), track.label}, {QStringLiteral("kind"), track.kind},
            {QStringLiteral("enabled"), track.enabled}, {QStringLiteral("settings"), track.settings}};
}

QString playoutDescription(const QString& configuredSink, const QString& outputDevice) {
    // A chosen device is played by the sound server's own sink; the test sink stays as it is.
    if (configuredSink == QLatin1String("autoaudiosink"))
        return outputDevice.isEmpty() ? QStringLiteral(" ! autoaudiosink name=playout")
                                      : QStringLiteral(" ! pulsesink name=playout");
    return QStringLiteral(" ! ") + configuredSink;
}

void configurePlayout(GstElement* bin, const QString& outputDevice) {
    if (GstElement* sink = child(bin, "playout")) {
        setDevice(sink, outputDevice);
        holdPlayoutShort(sink);
        gst_object_unref(sink);
    }
}

void restartPlayout(GstElement* bin, const QString& outputDevice) {
    GstElement* sink = child(bin, "playout");
    if (!sink)
        return;
    // The sink autoaudiosink picks takes no device: a restart would only cut the sound.
    if (!hasProperty(sink, "device")) {
        gst_object_unref(sink);
        return;
    }
    GstPad* sinkPad = gst_element_get_static_pad(sink, "sink");
    GstPad* before = sinkPad ? gst_pad_get_peer(sinkPad) : nullptr;
    if (before) {
        struct Move {
            GstElement* sink;
            QString device;
        };
        gst_pad_add_probe(
            before, GST_PAD_PROBE_TYPE_BLOCK_DOWNSTREAM,
            [](GstPad*, GstPadProbeInfo*, gpointer data) {
                const auto* move = static_cast<Move*>(data);
                gst_element_set_state(move->sink, GST_STATE_NULL);
                setDevice(move->sink, move->device);
                gst_element_sync_state_with_parent(move->sink);
                return GST_PAD_PROBE_REMOVE;
            },
            new Move{static_cast<GstElement*>(gst_object_ref(sink)), outputDevice},
            [](gpointer data) {
                auto* move = static_cast<Move*>(data);
                gst_object_unref(move->sink);
                delete move;
            });
        gst_object_unref(before);
    }
    if (sinkPad)
        gst_object_unref(sinkPad);
    gst_object_unref(sink);
}

void restartCapture(GstElement* bin, const LocalTrack& track) {
    GstElement* source = child(bin, "src");
    if (!source)
        return;
    // The source stops, takes the device (a test source has none) and starts again; what
    // follows it sees a new stream on the same pad. Its thread may be held in a push further
    // down (a connection that never negotiated holds its pads), so the branch is flushed first:
    // that frees the thread for the stop, and the branch takes data again afterwards.
    GstPad* pad = gst_element_get_static_pad(source, "src");
    GstPad* next = pad ? gst_pad_get_peer(pad) : nullptr;
    if (next)
        gst_pad_send_event(next, gst_event_new_flush_start());
    gst_element_set_state(source, GST_STATE_NULL);
    setDevice(source, track.deviceId);
    if (next) {
        gst_pad_send_event(next, gst_event_new_flush_stop(TRUE));
        gst_object_unref(next);
    }
    if (pad)
        gst_object_unref(pad);
    gst_element_sync_state_with_parent(source);
    gst_object_unref(source);
}

AudioProcessing AudioProcessing::fromConstraints(const QVariant& audioConstraint) {
    const QVariantMap map = audioConstraint.toMap();
    const auto flag = [&map](const char* key, bool fallback) {
        const QVariant value = map.value(QString::fromLatin1(key));
        if (value.typeId() == QMetaType::QVariantMap)
            return value.toMap().value(QStringLiteral("exact"), value.toMap().value(QStringLiteral("ideal"), fallback)).toBool();
        return value.isValid() ? value.toBool() : fallback;
    };
    return {flag("noiseSuppression", false), flag("autoGainControl", false), flag("highpassFilter", false),
            flag("echoCancellation", false)};
}

void AudioProcessing::writeTo(QVariantMap& settings) const {
    settings.insert(QStringLiteral("noiseSuppression"), noiseSuppression);
    settings.insert(QStringLiteral("autoGainControl"), autoGainControl);
    settings.insert(QStringLiteral("highpassFilter"), highpassFilter);
    settings.insert(QStringLiteral("echoCancellation"), echoCancellation);
}

AudioProcessing AudioProcessing::of(const QVariantMap& settings) {
    return {settings.value(QStringLiteral("noiseSuppression")).toBool(),
            settings.value(QStringLiteral("autoGainControl")).toBool(),
            settings.value(QStringLiteral("highpassFilter")).toBool(),
            settings.value(QStringLiteral("echoCancellation")).toBool()};
}

void configureProcessing(GstElement* dsp, const AudioProcessing& processing) {
    g_object_set(dsp, "gain-control", gboolean(processing.autoGainControl), "high-pass-filter",
                 gboolean(processing.highpassFilter), "echo-cancel", gboolean(processing.echoCancellation), nullptr);
}

void configureSendProcessing(GstElement* bin, const AudioProcessing& processing) {
    GstElement* dsp = child(bin, "dsp");
    if (!dsp)
        return;
    AudioProcessing applied = processing;
    // webrtcdsp refuses to start cancelling without its probe.
    if (GstElement* meter = processing.echoCancellation ? child(bin, "meter") : nullptr) {
        applied.echoCancellation = EchoReference::instance().attachCanceller(dsp, meter, bin);
        gst_object_unref(meter);
    } else {
        applied.echoCancellation = false;
    }
    configureProcessing(dsp, applied);
    gst_object_unref(dsp);
}

void applyAudioEncoding(GstElement* bin, const QVariantMap& encoding) {
    GstElement* encoder = child(bin, "enc");
    if (!encoder)
        return;
    if (const QVariant rate = encoding.value(QStringLiteral("maxBitrate")); rate.isValid() && rate.toLongLong() > 0)
        // Opus's own bounds.
        g_object_set(encoder, "bitrate", gint(std::clamp<qint64>(rate.toLongLong(), 4000, 650000)), nullptr);
    if (const QVariant dtx = encoding.value(QStringLiteral("dtx")); dtx.isValid()) {
        const gboolean on = dtx.toString() == QLatin1String("enabled");
        g_object_set(encoder, "dtx", on, nullptr);
        // The encoder marks the frames it leaves out; the payloader then sends none for them.
        if (GstElement* payloader = child(bin, "pay")) {
            g_object_set(payloader, "dtx", on, nullptr);
            gst_object_unref(payloader);
        }
        holdMutedFramesBack(bin, on);
    }
    gst_object_unref(encoder);
}

void applyVideoEncodings(GstElement* bin, const QVariantList& encodings) {
    qint64 target = 0;
    for (const QVariant& item : encodings) {
        const QVariantMap encoding = item.toMap();
        if (encoding.value(QStringLiteral("active"), true).toBool())
            target = std::max(target, encoding.value(QStringLiteral("maxBitrate")).toLongLong());
    }
    GstElement* encoder = target > 0 ? child(bin, "enc") : nullptr;
    if (!encoder)
        return;
    setEncoderBitrate(encoder, int(std::min<qint64>(target, G_MAXINT)));
    gst_object_unref(encoder);
}

} // namespace rtcweave::native
