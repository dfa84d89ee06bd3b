#include "rtcweave/sdp_stereo_opus.h"

#include <QRegularExpression>

#include <optional>

namespace rtcweave {

OpusStereoTrackIds& OpusStereoTrackIds::instance() {
    static OpusStereoTrackIds ids;
    return ids;
}

void OpusStereoTrackIds::add(const QString& trackId) {
    if (!_ids.contains(trackId))
        _ids.append(trackId);
    _ids.removeAll(QString());
}

void OpusStereoTrackIds::remove(const QString& trackId) {
    _ids.removeAll(trackId);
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

// The id stands as a whole word: after the start, a space or a colon, before a space or the end.
bool holdsWholeWord(const QString& line, const QString& id) {
    qsizetype from = 0;
    while (true) {
        const qsizetype at = line.indexOf(id, from);
        if (at < 0)
            return false;
        const bool startOk = at == 0 || line[at - 1] == QLatin1Char(' ') || line[at - 1] == QLatin1Char(':');
        const qsizetype end = at + id.size();
        const bool endOk = end == line.size() || line[end] == QLatin1Char(' ');
        if (startOk && endOk)
            return true;
        from = at + 1;
    }
}

bool sectionIsMarked(const QStringList& lines, qsizetype begin, qsizetype end, const QStringList& ids) {
    for (qsizetype i = begin; i < end; ++i) {
        const QString& line = lines[i];
        if (!line.startsWith(QLatin1String("a=msid:")) && !line.contains(QLatin1String(" msid:")))
            continue;
        for (const QString& id : ids)
            if (holdsWholeWord(line, id))
                return true;
    }
    return false;
}

// "a=rtpmap:<pt> opus/48000..." in any letter case gives <pt>.
std::optional<QString> opusPayloadType(const QString& line) {
    static const QRegularExpression rtpmap(QStringLiteral("^a=rtpmap:(\\d+) opus/48000"),
                                           QRegularExpression::CaseInsensitiveOption);
    const auto match = rtpmap.match(line);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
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
    if (trackIds.isEmpty() || sdp.isEmpty())
        return sdp;
    const QString separator = sdp.contains(QLatin1String("\r\n")) ? QStringLiteral("\r\n") : QStringLiteral("\n");
    QStringList lines = QString(sdp).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(QLatin1Char('\n'));

    QList<qsizetype> starts;
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines[i].startsWith(QLatin1String("m=")))
            starts.append(i);
    if (starts.isEmpty())
        return sdp;

    qsizetype shift = 0;
    for (qsizetype s = 0; s < starts.size(); ++s) {
        const qsizetype begin = starts[s] + shift;
        const qsizetype end = s + 1 < starts.size() ? starts[s + 1] + shift : lines.size();
        if (!lines[begin].startsWith(QLatin1String("m=audio")) || !sectionIsMarked(lines, begin, end, trackIds))
            continue;
        shift += editSection(lines, begin, end);
    }
    return lines.join(separator);
}

} // namespace rtcweave
