/*
 * Keeps the table of video codecs that can be sent on this machine and edits or reads SDP text by
 * it. The table is filtered once by installed elements, and both the list of offered encodings and
 * the rewriting of an offer look names up in it, so a codec that cannot be encoded is not added to
 * an offer. Offer and answer share one section search, by source for the first and by mid for the
 * second. SDP is split and joined on CRLF, and an offer without a matching section comes back
 * unchanged.
 */
#include "rtcweave/native/sent_video_codecs.h"

#include "rtcweave/native/gst_glue.h"

#include <algorithm>
#include <functional>

namespace rtcweave::native {

namespace {

bool installed(const char* name) {
    // The find returns a reference that has to be given back; afterwards only the pointer's being
    // null or not is used.
    GstElementFactory* factory = gst_element_factory_find(name);
    if (factory)
        gst_object_unref(factory);
    return factory != nullptr;
}

struct Section {
    qsizetype start = -1; // index of the m= line
    qsizetype end = -1;   // one past its last line
};

// The loop runs one step past the last line so that the last section is closed by the same code as
// the others. With m= lines at 4 and 9 of 15 lines the sections are [4, 9) and [9, 15); lines
// before the first m= belong to none, as start is still -1.
Section sectionWith(const QStringList& lines, const std::function<bool(const QString&)>& matches) {
    Section current;
    for (qsizetype i = 0; i <= lines.size(); ++i) {
        if (i == lines.size() || lines[i].startsWith(QLatin1String("m="))) {
            if (current.start >= 0) {
                current.end = i;
                for (qsizetype j = current.start; j < current.end; ++j)
                    if (matches(lines[j]))
                        return current;
            }
            current.start = i;
        }
    }
    return {};
}

} // namespace

const std::vector<SentVideoCodec>& sentVideoCodecs() {
    // Filled on the first call and kept for the life of the program, so GStreamer has to be
    // initialised by then. Pointers to the entries stay valid and one codec has one address, which
    // lets the encoder code store and compare them as pointers.
    static const std::vector<SentVideoCodec> codecs = [] {
        const SentVideoCodec known[] = {
            {"VP8", 96, "vp8enc deadline=1 cpu-used=8", "rtpvp8pay", "", ""},
            {"VP9", 98, "vp9enc deadline=1 cpu-used=8", "rtpvp9pay", "", ""},
            // Constrained baseline, the profile every receiver of H.264 plays.
            {"H264", 102, "openh264enc complexity=low",
             "rtph264pay config-interval=-1 aggregate-mode=zero-latency",
             ",packetization-mode=(string)1,profile-level-id=(string)42e01f",
             "packetization-mode=1;profile-level-id=42e01f"},
        };
        std::vector<SentVideoCodec> found;
        // The first word of the pipeline text is the factory's name: "vp8enc deadline=1
        // cpu-used=8" is looked up as "vp8enc".
        for (const SentVideoCodec& codec : known)
            if (installed(QByteArray(codec.encoder).split(' ').first().constData()) &&
                installed(QByteArray(codec.payloader).split(' ').first().constData()))
                found.push_back(codec);
        return found;
    }();
    return codecs;
}

const SentVideoCodec* sentVideoCodec(const QString& encoding) {
    for (const SentVideoCodec& codec : sentVideoCodecs())
        if (encoding.compare(QLatin1String(codec.encoding), Qt::CaseInsensitive) == 0)
            return &codec;
    return nullptr;
}

QStringList offeredVideoEncodings(const QStringList& preferredMimeTypes) {
    QStringList offered;
    for (const QString& mime : preferredMimeTypes) {
        if (!mime.startsWith(QLatin1String("video/"), Qt::CaseInsensitive))
            continue;
        // Past the six characters of "video/", "video/h264" leaves "h264", which finds H264. The
        // table's spelling is what is listed, so a codec preferred twice, in whatever case, is
        // offered once.
        const SentVideoCodec* codec = sentVideoCodec(mime.mid(6));
        if (codec && !offered.contains(QLatin1String(codec->encoding)))
            offered << QLatin1String(codec->encoding);
    }
    if (offered.isEmpty())
        for (const SentVideoCodec& codec : sentVideoCodecs())
            offered << QLatin1String(codec.encoding);
    return offered;
}

QString withOfferedVideoCodecs(const QString& sdp, quint32 ssrc, const QStringList& encodings) {
    QStringList lines = sdp.split(QStringLiteral("\r\n"));
    // The space at the end keeps source 12 from matching the lines of source 123.
    const QString source = QStringLiteral("a=ssrc:%1 ").arg(ssrc);
    const Section section = sectionWith(lines, [&](const QString& line) { return line.startsWith(source); });
    if (section.start < 0)
        return sdp;
    const QStringList mLine = lines[section.start].split(QLatin1Char(' '));
    // In "m=video 9 UDP/TLS/RTP/SAVPF 96" the field at index 3 is the first payload type, "96"; a
    // shorter line gives an empty string.
    const QString own = mLine.value(3);
    // The feedback webrtcbin gives the payloader's codec; while a codec swap is under way the
    // section may name no codec, and then the feedback it always gives.
    QStringList feedback;
    // What follows the first space is kept whole: "a=rtcp-fb:96 nack pli" gives "nack pli".
    for (qsizetype i = section.start; i < section.end; ++i)
        if (!own.isEmpty() && lines[i].startsWith(QStringLiteral("a=rtcp-fb:") + own + QLatin1Char(' ')))
            feedback << lines[i].section(QLatin1Char(' '), 1);
    if (feedback.isEmpty())
        feedback = QStringList{QStringLiteral("nack"), QStringLiteral("nack pli"), QStringLiteral("ccm fir"),
                               QStringLiteral("transport-cc")};
    QStringList payloads, codecLines;
    for (const QString& encoding : encodings) {
        const SentVideoCodec* codec = sentVideoCodec(encoding);
        if (!codec || payloads.contains(QString::number(codec->payload)))
            continue;
        const QString payload = QString::number(codec->payload);
        payloads << payload;
        codecLines << QStringLiteral("a=rtpmap:%1 %2/90000").arg(payload, QLatin1String(codec->encoding));
        if (*codec->fmtp)
            codecLines << QStringLiteral("a=fmtp:%1 %2").arg(payload, QLatin1String(codec->fmtp));
        for (const QString& kind : feedback)
            codecLines << QStringLiteral("a=rtcp-fb:%1 %2").arg(payload, kind);
    }
    if (payloads.isEmpty())
        return sdp;
    // The section's own codec lines make way for those of the offered codecs, in their place.
    qsizetype at = section.end;
    // Going backwards, a removal does not shift the lines still to be visited, and `at` ends on
    // the topmost removed line, where the new ones go in. When nothing was removed it stays at the
    // section's end. The m= line itself is not visited.
    for (qsizetype i = section.end - 1; i > section.start; --i)
        if (lines[i].startsWith(QLatin1String("a=rtpmap:")) ||
            lines[i].startsWith(QLatin1String("a=fmtp:")) ||
            lines[i].startsWith(QLatin1String("a=rtcp-fb:"))) {
            lines.removeAt(i);
            at = i;
        }
    // Kind, port and protocol stay and the payload types are replaced: with VP9 and H264 offered,
    // "m=video 9 UDP/TLS/RTP/SAVPF 96" ends in "98 102".
    lines[section.start] = QStringList(mLine.mid(0, 3) + payloads).join(QLatin1Char(' '));
    for (qsizetype i = 0; i < codecLines.size(); ++i)
        lines.insert(at + i, codecLines[i]);
    return lines.join(QStringLiteral("\r\n"));
}

QString answeredEncoding(const QString& sdp, const QString& mid) {
    const QStringList lines = sdp.split(QStringLiteral("\r\n"));
    const QString midLine = QStringLiteral("a=mid:") + mid;
    const Section section = sectionWith(lines, [&](const QString& line) { return line == midLine; });
    if (section.start < 0)
        return {};
    const QStringList mLine = lines[section.start].split(QLatin1Char(' '));
    // Port 0 in an m= line means that the section was rejected, so it has no chosen codec even if
    // it still lists one.
    if (mLine.size() < 4 || mLine[1] == QLatin1String("0"))
        return {};
    const QString map = QStringLiteral("a=rtpmap:") + mLine[3] + QLatin1Char(' ');
    // From "a=rtpmap:96 VP8/90000" the part before the slash is taken, "VP8", in upper case as the
    // codec table spells its names.
    for (qsizetype i = section.start; i < section.end; ++i)
        if (lines[i].startsWith(map))
            return lines[i].mid(map.size()).section(QLatin1Char('/'), 0, 0).toUpper();
    return {};
}

} // namespace rtcweave::native
