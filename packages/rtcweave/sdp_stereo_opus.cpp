#include "rtcweave/sdp_stereo_opus.h"

#include <QRegularExpression>

namespace rtcweave {

OpusStereoTrackIds& OpusStereoTrackIds::instance() {
    static OpusStereoTrackIds ids;
    return ids;
}

namespace {

bool isDigits(QStringView text) {
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

bool hasStereoParameter(const QString& parameters) {
    static const QRegularExpression stereo(QStringLiteral("(^|;\\s*)stereo="));
    return stereo.match(parameters).hasMatch();
}

// Edits one marked audio section in place; returns how many lines it inserted.
qsizetype editSection(QStringList& lines, qsizetype begin, qsizetype end) {
    QStringList payloadTypes;
    for (qsizetype i = begin; i < end; ++i)
        if (const auto pt = opusPayloadType(lines[i]); pt && !payloadTypes.contains(*pt))
            payloadTypes.append(*pt);
    if (payloadTypes.isEmpty())
        return 0;

    QStringList withFormatLine;
    const QString fmtpPrefix = QStringLiteral("a=fmtp:");
    for (qsizetype i = begin; i < end; ++i) {
        const QString& line = lines[i];
        if (!line.startsWith(fmtpPrefix))
            continue;
        const qsizetype space = line.indexOf(QLatin1Char(' '), fmtpPrefix.size());
        if (space < 0)
            continue;
        const QString pt = line.mid(fmtpPrefix.size(), space - fmtpPrefix.size());
        if (!isDigits(pt) || !payloadTypes.contains(pt))
            continue;
        withFormatLine.append(pt);
        const QString rest = line.mid(space + 1);
        if (!hasStereoParameter(rest))
            lines[i] = fmtpPrefix + pt + QLatin1Char(' ') + rest + QStringLiteral(";stereo=1;sprop-stereo=1");
    }

    qsizetype inserted = 0;
    for (const QString& pt : payloadTypes) {
        if (withFormatLine.contains(pt))
            continue;
        const QString rtpmapPrefix = QStringLiteral("a=rtpmap:") + pt + QLatin1Char(' ');
        for (qsizetype i = begin; i < end + inserted; ++i) {
            if (lines[i].startsWith(rtpmapPrefix)) {
                lines.insert(i + 1, fmtpPrefix + pt + QStringLiteral(" stereo=1;sprop-stereo=1"));
                ++inserted;
                break;
            }
        }
    }
    return inserted;
}

} // namespace

QString sdpWithStereoOpus(const QString& sdp, const QStringList& trackIds) {
    return editMarkedAudioSections(sdp, trackIds, editSection);
}

} // namespace rtcweave
