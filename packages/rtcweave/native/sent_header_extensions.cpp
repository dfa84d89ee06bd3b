/*
 * Builds the extmap part of a sent section's RTP caps as text and turns on level metadata in a
 * bin's meter.
 */
#include "rtcweave/native/sent_header_extensions.h"

#include "rtcweave/native/gst_glue.h"

namespace rtcweave::native {

QByteArray sentHeaderExtensionCaps(const QString& kind) {
    QByteArray fields;
    if (kind == QLatin1String("audio"))
        // The meter tells the level, not whether it is speech: the voice flag is declared unused.
        fields += ",extmap-" + QByteArray::number(kAudioLevelExtensionId) + "=<(string)\"\", (string)\"" +
                  kAudioLevelExtensionUri + "\", (string)\"vad=off\">";
    fields += ",extmap-" + QByteArray::number(kTransportWideCcExtensionId) + "=(string)" +
              kTransportWideCcExtensionUri;
    // Each field begins with its own comma, so the result is appended to caps text that already
    // names a media type: "video" gives ids 3 and 4, "audio" 1, 3 and 4.
    fields += ",extmap-" + QByteArray::number(kMidExtensionId) + "=(string)" + kMidExtensionUri;
    return fields;
}

void measureSentAudioLevel(GstElement* bin) {
    if (GstElement* meter = gst_bin_get_by_name(GST_BIN(bin), "meter")) {
        g_object_set(meter, "audio-level-meta", TRUE, nullptr);
        gst_object_unref(meter);
    }
}

} // namespace rtcweave::native
