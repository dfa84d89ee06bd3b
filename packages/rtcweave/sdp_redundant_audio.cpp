#include "rtcweave/sdp_redundant_audio.h"

#include <QRegularExpression>
#include <QSet>

#include <optional>

namespace rtcweave {

RedundantAudioTrackIds& RedundantAudioTrackIds::instance() {
    static RedundantAudioTrackIds ids;
    return ids;
}

namespace {

// Every payload type an m= line of the description lists.
QSet<int> usedPayloadTypes(const QStringList& lines) {
    QSet<int> used;
    for (const QString& line : lines) {
        if (!line.startsWith(QLatin1String("m=")))
            continue;
        const QStringList fields = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (qsizetype i = 3; i < fields.size(); ++i)
            if (bool ok = false; fields[i].toInt(&ok), ok)
                used.insert(fields[i].toInt());
    }
    return used;
}

// 63 as other endpoints use it when free, else the first free dynamic number.
std::optional<int> freePayloadType(const QSet<int>& used) {
    if (!used.contains(63))
        return 63;
    for (int pt = 96; pt <= 127; ++pt)
        if (!used.contains(pt))
            return pt;
    for (int pt = 35; pt < 63; ++pt)
        if (!used.contains(pt))
            return pt;
    return std::nullopt;
}

bool offersRed(const QStringList& lines, qsizetype begin, qsizetype end) {
    static const QRegularExpression red(QStringLiteral("^a=rtpmap:\\d+ red/"), QRegularExpression::CaseInsensitiveOption);
    for (qsizetype i = begin; i < end; ++i)
        if (red.match(lines[i]).hasMatch())
            return true;
    return false;
}

qsizetype addRed(QStringList& lines, qsizetype begin, qsizetype end) {
    if (offersRed(lines, begin, end))
        return 0;
    for (qsizetype i = begin; i < end; ++i) {
        const std::optional<QString> opus = opusPayloadType(lines[i]);
        if (!opus)
            continue;
        const std::optional<int> red = freePayloadType(usedPayloadTypes(lines));
        if (!red)
            return 0;
        const QString pt = QString::number(*red);
        QStringList mLine = lines[begin].split(QLatin1Char(' '));
        const qsizetype at = mLine.indexOf(*opus, 3);
        mLine.insert(at < 0 ? mLine.size() : at + 1, pt);
        lines[begin] = mLine.join(QLatin1Char(' '));
        lines.insert(i + 1, QStringLiteral("a=rtpmap:%1 red/48000/2").arg(pt));
        lines.insert(i + 2, QStringLiteral("a=fmtp:%1 %2/%2").arg(pt, *opus));
        return 2;
    }
    return 0;
}

} // namespace

QString sdpWithRedundantAudio(const QString& sdp, const QStringList& trackIds) {
    return editMarkedAudioSections(sdp, trackIds, addRed);
}

} // namespace rtcweave
