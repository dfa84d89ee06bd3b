#include "rtcweave/native/capture_source.h"

#include <QElapsedTimer>

namespace rtcweave::native {

QString videoCaptureDescription(const LocalTrack& track) {
    using Source = LocalTrack::Source;
    QString source;
    switch (track.source) {
    case Source::camera:
        source = QStringLiteral("v4l2src name=src");
        break;
    case Source::screen:
        source = QStringLiteral("ximagesrc name=src use-damage=false");
        // ximagesrc takes its window only before it opens the display, which linking it does,
        // so the id stands in the text, written from the number it parses to.
        if (track.deviceId.startsWith(QLatin1String("window:")))
            source += QStringLiteral(" xid=%1").arg(track.deviceId.mid(7).toULong());
        break;
    default:
        // Colour bars: a picture whose colours sit at known places.
        source = QStringLiteral("videotestsrc name=src is-live=true pattern=smpte");
    }
    QString size;
    if (track.targetWidth > 0 && track.targetHeight > 0)
        // Named: a screen's is set again to its own shape once the source's size is known.
        size = QStringLiteral(" ! capsfilter name=fit caps=\"video/x-raw,width=%1,height=%2\"")
                   .arg(track.targetWidth)
                   .arg(track.targetHeight);
    else if (track.source == Source::testPattern)
        size = QStringLiteral(" ! video/x-raw,width=320,height=240");
    return source + QStringLiteral(" ! videoconvert ! videoscale name=scale") + size;
}

QString sentVideoCaptureDescription(const LocalTrack& track) {
    // A filter element rather than bare caps: the text also stands alone, as a swapped-in capture.
    return videoCaptureDescription(track) +
           QStringLiteral(" ! videorate ! capsfilter caps=\"video/x-raw,framerate=15/1\"");
}

namespace {

struct FitTarget {
    GstElement* size; // the capture's size filter, owned
    QSize target;
};

// Each size the screen or window is captured at (a window resized too) is fitted inside the
// target with its own shape and square pixels, never stretched to the target's shape; sides
// even, as the encoders take them, and never larger than captured. Decided from the source
// alone: left open, the size would follow what the layers downstream prefer, which are derived
// from it in turn.
GstPadProbeReturn fitCapturedSize(GstPad*, GstPadProbeInfo* info, gpointer data) {
    const std::optional<QSize> captured = capsEventPictureSize(info);
    if (!captured)
        return GST_PAD_PROBE_OK;
    const auto* fit = static_cast<FitTarget*>(data);
    const QSize fitted = fittedCaptureSize(*captured, fit->target);
    GstCaps* fixed =
        gst_caps_new_simple("video/x-raw", "width", G_TYPE_INT, fitted.width(), "height", G_TYPE_INT,
                            fitted.height(), "pixel-aspect-ratio", GST_TYPE_FRACTION, 1, 1, nullptr);
    g_object_set(fit->size, "caps", fixed, nullptr);
    gst_caps_unref(fixed);
    return GST_PAD_PROBE_OK;
}

void fitScreenInsideTarget(GstElement* bin, GstElement* src, const LocalTrack& track) {
    GstElement* size = gst_bin_get_by_name(GST_BIN(bin), "fit");
    if (!size)
        return;
    GstPad* pad = gst_element_get_static_pad(src, "src");
    if (!pad) {
        gst_object_unref(size);
        return;
    }
    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, fitCapturedSize,
                      new FitTarget{size, QSize(track.targetWidth, track.targetHeight)}, [](gpointer data) {
                          auto* fit = static_cast<FitTarget*>(data);
                          gst_object_unref(fit->size);
                          delete fit;
                      });
    gst_object_unref(pad);
}

} // namespace

QSize fittedCaptureSize(QSize captured, QSize target) {
    const double scale = std::min(
        {1.0, double(target.width()) / captured.width(), double(target.height()) / captured.height()});
    const auto even = [](double side) { return std::max(2, int(side) & ~1); };
    return {even(captured.width() * scale), even(captured.height() * scale)};
}

void configureCaptureSource(GstElement* bin, const LocalTrack& track) {
    GstElement* src = gst_bin_get_by_name(GST_BIN(bin), "src");
    if (!src)
        return;
    if (track.source == LocalTrack::Source::camera && !track.deviceId.isEmpty())
        g_object_set(src, "device", track.deviceId.toUtf8().constData(), nullptr);
    if (track.source == LocalTrack::Source::screen) {
        g_object_set(src, "show-pointer", gboolean(track.cursor), nullptr);
        fitScreenInsideTarget(bin, src, track);
    }
    gst_object_unref(src);
}

namespace {

struct FrameWatch {
    QObject* context;
    std::weak_ptr<void> alive;
    std::function<void(int, int)> onFrame;
};

GstPadProbeReturn onCapturedBuffer(GstPad* pad, GstPadProbeInfo*, gpointer data) {
    const auto* watch = static_cast<FrameWatch*>(data);
    int width = 0, height = 0;
    if (GstCaps* caps = gst_pad_get_current_caps(pad)) {
        const GstStructure* s = gst_caps_get_structure(caps, 0);
        gst_structure_get_int(s, "width", &width);
        gst_structure_get_int(s, "height", &height);
        gst_caps_unref(caps);
    }
    postToQt(watch->context, [alive = watch->alive, onFrame = watch->onFrame, width, height] {
        if (!alive.expired())
            onFrame(width, height);
    });
    return GST_PAD_PROBE_OK;
}

} // namespace

void watchCapturedFrames(GstElement* bin, QObject* context, std::weak_ptr<void> alive,
                         std::function<void(int width, int height)> onFrame) {
    GstElement* scale = gst_bin_get_by_name(GST_BIN(bin), "scale");
    if (!scale)
        return;
    if (GstPad* pad = gst_element_get_static_pad(scale, "src")) {
        gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, onCapturedBuffer,
                          new FrameWatch{context, std::move(alive), std::move(onFrame)},
                          [](gpointer data) { delete static_cast<FrameWatch*>(data); });
        gst_object_unref(pad);
    }
    gst_object_unref(scale);
}

QImage frameOfSample(GstSample* sample) {
    const GstStructure* caps = gst_caps_get_structure(gst_sample_get_caps(sample), 0);
    int width = 0, height = 0;
    gst_structure_get_int(caps, "width", &width);
    gst_structure_get_int(caps, "height", &height);
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstMapInfo map;
    if (!buffer || width <= 0 || height <= 0 || !gst_buffer_map(buffer, &map, GST_MAP_READ))
        return {};
    const qsizetype stride = qsizetype(map.size) / height;
    QImage frame = QImage(map.data, width, height, stride, QImage::Format_RGBA8888).copy();
    gst_buffer_unmap(buffer, &map);
    return frame;
}

std::optional<PulledFrame> pullFrame(GstElement* appsink) {
    GstSample* sample = nullptr;
    g_signal_emit_by_name(appsink, "pull-sample", &sample);
    if (!sample)
        return std::nullopt;
    QElapsedTimer converting;
    converting.start();
    PulledFrame pulled{frameOfSample(sample), 0};
    pulled.convertMs = double(converting.nsecsElapsed()) / 1e6;
    gst_sample_unref(sample);
    if (pulled.frame.isNull())
        return std::nullopt;
    return pulled;
}

} // namespace rtcweave::native
