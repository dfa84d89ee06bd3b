#include "rtcweave/native/track_stats.h"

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
    guint8 header[12];
    // The source identifier is the third word of the fixed RTP header.
    if (!buffer || gst_buffer_extract(buffer, 0, header, sizeof header) < sizeof header)
        return GST_PAD_PROBE_OK;
    const quint32 ssrc = (quint32(header[8]) << 24) | (quint32(header[9]) << 16) |
                         (quint32(header[10]) << 8) | quint32(header[11]);
    static_cast<SsrcWatch*>(data)->found(ssrc);
    return GST_PAD_PROBE_REMOVE;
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

std::optional<quint32> sentSsrcOf(GstElement* branch) {
    GstElement* pay = branch ? gst_bin_get_by_name(GST_BIN(branch), "pay") : nullptr;
    if (!pay)
        return std::nullopt;
    guint ssrc = 0;
    g_object_get(pay, "ssrc", &ssrc, nullptr);
    gst_object_unref(pay);
    return quint32(ssrc);
}

void watchReceivedSsrc(GstPad* pad, std::function<void(quint32 ssrc)> found) {
    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, readSsrc, new SsrcWatch{std::move(found)},
                      [](gpointer data) { delete static_cast<SsrcWatch*>(data); });
}

} // namespace rtcweave::native
