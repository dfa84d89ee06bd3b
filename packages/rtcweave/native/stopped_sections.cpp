/*
 * Rewrites the direction lines of session descriptions so that webrtcbin and the other side can
 * hold different views of a stopped section. The remote offer goes through offerForEngine first,
 * which notes by mid what was sent and what stopped; answerForRemote then records webrtcbin's own
 * direction, and answerForEngine puts it back into the local answer. Other lines pass through
 * unchanged.
 */
#include "rtcweave/native/stopped_sections.h"

#include <QStringList>

namespace rtcweave::native {

namespace {

bool isDirection(const QString& line) {
    return line == QLatin1String("a=sendonly") || line == QLatin1String("a=recvonly") ||
           line == QLatin1String("a=sendrecv") || line == QLatin1String("a=inactive");
}

} // namespace

QString
sdpWithDirections(const QString& sdp,
                  const std::function<QString(const QString& mid, const QString& direction)>& direction) {
    QStringList lines = sdp.split(QStringLiteral("\r\n"));
    // The lines ahead of the first m= line form a block of their own, which is skipped, so a
    // direction given for the whole session stays as it is.
    for (qsizetype start = 0; start < lines.size();) {
        qsizetype end = start + 1;
        while (end < lines.size() && !lines[end].startsWith(QLatin1String("m=")))
            ++end;
        if (lines[start].startsWith(QLatin1String("m="))) {
            QString mid;
            qsizetype directionLine = -1;
            for (qsizetype i = start; i < end; ++i) {
                if (lines[i].startsWith(QLatin1String("a=mid:")))
                    mid = lines[i].mid(6);
                else if (isDirection(lines[i]))
                    directionLine = i;
            }
            if (directionLine >= 0 && !mid.isEmpty())
                lines[directionLine] = QStringLiteral("a=") + direction(mid, lines[directionLine].mid(2));
        }
        start = end;
    }
    return lines.join(QStringLiteral("\r\n"));
}

QString StoppedRemoteSections::offerForEngine(const QString& offer) {
    return sdpWithDirections(offer, [this](const QString& mid, const QString& direction) {
        if (direction == QLatin1String("sendonly") || direction == QLatin1String("sendrecv")) {
            _sentDirection.insert(mid, direction);
            _stopped.remove(mid);
            return direction;
        }
        // A section that has not sent before has no direction to keep up, so its inactive passes
        // through.
        if (direction != QLatin1String("inactive") || !_sentDirection.contains(mid))
            return direction;
        // Inserting the present value keeps an answer already recorded when the section is offered
        // inactive again; a first stop gets an empty entry, which answerForRemote fills.
        _stopped.insert(mid, _stopped.value(mid));
        return _sentDirection.value(mid);
    });
}

QString StoppedRemoteSections::answerForRemote(const QString& answer) {
    return sdpWithDirections(answer, [this](const QString& mid, const QString& direction) {
        if (!_stopped.contains(mid))
            return direction;
        _stopped.insert(mid, direction);
        return QStringLiteral("inactive");
    });
}

QString StoppedRemoteSections::answerForEngine(const QString& answer) const {
    return sdpWithDirections(answer, [this](const QString& mid, const QString& direction) {
        const QString answered = _stopped.value(mid);
        // With a section offered sendonly and later inactive, webrtcbin's recvonly goes out as
        // inactive and becomes recvonly again here.
        return answered.isEmpty() || direction != QLatin1String("inactive") ? direction : answered;
    });
}

} // namespace rtcweave::native
