#include "rtcweave/sdp_audio_sections.h"

#include <QRegularExpression>

namespace rtcweave {

void MarkedTrackIds::add(const QString& trackId) {
    if (!_ids.contains(trackId))
        _ids.append(trackId);
    _ids.removeAll(QString());
}

void MarkedTrackIds::remove(const QString& trackId) {
    _ids.removeAll(trackId);
}

namespace {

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

} // namespace

std::optional<QString> opusPayloadType(const QString& line) {
    static const QRegularExpression rtpmap(QStringLiteral("^a=rtpmap:(\\d+) opus/48000"),
                                           QRegularExpression::CaseInsensitiveOption);
    const auto match = rtpmap.match(line);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

QString editMarkedAudioSections(const QString& sdp, const QStringList& trackIds, const AudioSectionEdit& edit) {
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
        shift += edit(lines, begin, end);
    }
    return lines.join(separator);
}

} // namespace rtcweave
