#pragma once

// Reading and editing the video section of an offer, as a far side that takes some codecs only.

#include <QString>
#include <QStringList>
#include <algorithm>

namespace rtcweave::testing {

inline QStringList videoSectionLines(const QString& sdp) {
    const qsizetype start = sdp.indexOf(QStringLiteral("m=video"));
    const qsizetype end = sdp.indexOf(QStringLiteral("\r\nm="), start);
    return start < 0 ? QStringList()
                     : sdp.mid(start, end < 0 ? -1 : end - start).split(QStringLiteral("\r\n"));
}

// The encodings of the video section's m= line, in its order.
inline QStringList mLineEncodings(const QString& sdp) {
    const QStringList lines = videoSectionLines(sdp);
    QStringList encodings;
    for (const QString& payload : lines.value(0).split(' ').mid(3))
        for (const QString& line : lines)
            if (line.startsWith(QStringLiteral("a=rtpmap:") + payload + ' '))
                encodings << line.section(' ', 1).section('/', 0, 0);
    return encodings;
}

// `sdp` with its video section offering `encoding` alone: what a far side that takes only that
// codec reads of an offer.
inline QString offeringOnlyCodec(const QString& sdp, const QString& encoding) {
    QStringList lines = sdp.split(QStringLiteral("\r\n"));
    const qsizetype start = lines.indexOf(videoSectionLines(sdp).value(0));
    QString kept;
    for (const QString& line : lines)
        if (line.startsWith(QStringLiteral("a=rtpmap:")) && line.section(' ', 1).startsWith(encoding + '/'))
            kept = line.section(' ', 0, 0).mid(9);
    QStringList mLine = lines[start].split(' ');
    lines[start] = QStringList(mLine.mid(0, 3) + QStringList{kept}).join(' ');
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [&](const QString& line) {
                                   for (const char* attribute : {"a=rtpmap:", "a=fmtp:", "a=rtcp-fb:"})
                                       if (line.startsWith(QLatin1String(attribute)) &&
                                           line.section(' ', 0, 0).mid(int(qstrlen(attribute))) != kept &&
                                           videoSectionLines(sdp).contains(line))
                                           return true;
                                   return false;
                               }),
                lines.end());
    return lines.join(QStringLiteral("\r\n"));
}

} // namespace rtcweave::testing
