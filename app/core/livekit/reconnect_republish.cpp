/*
 * Decides what follows a failed microphone publish and how long to wait before another try. The
 * functions keep no state between calls: the caller counts the attempts and does the waiting.
 */
#include "core/livekit/reconnect_republish.h"

#include <algorithm>
#include <array>

namespace belmiq {

QString micRepublishFailureName(MicRepublishFailure failure) {
    switch (failure) {
    case MicRepublishFailure::retry:
        return QStringLiteral("retry");
    case MicRepublishFailure::waitForSettle:
        return QStringLiteral("waitForSettle");
    case MicRepublishFailure::giveUp:
        return QStringLiteral("giveUp");
    }
    return QStringLiteral("giveUp");
}

bool isPublisherResetError(const QString& error) {
    static const std::array<QLatin1String, 5> kMarks{
        QLatin1String("can't addTransceiver"), QLatin1String("peerConnection is null"),
        QLatin1String("peerConnection not found"), QLatin1String("publisher is closed"),
        QLatin1String("Publisher connection reset")};
    // A case-sensitive substring match: text around a mark does not matter, but a changed wording
    // would turn a retry into giveUp.
    return std::any_of(kMarks.begin(), kMarks.end(),
                       [&](QLatin1String mark) { return error.contains(mark); });
}

MicRepublishFailure onMicRepublishFailure(int attempt, bool publisherResetError, bool roomSettled) {
    if (!publisherResetError)
        return MicRepublishFailure::giveUp;
    // Tested before the attempt count, so an unsettled room waits even at attempt 3 or later. Once
    // it is settled, attempts 1 and 2 retry and 3 gives up.
    if (!roomSettled)
        return MicRepublishFailure::waitForSettle;
    if (attempt >= 3)
        return MicRepublishFailure::giveUp;
    return MicRepublishFailure::retry;
}

qint64 micRepublishBackoffMs(int attempt) {
    return qint64(std::clamp(attempt, 1, 2)) * 1000;
}

qint64 rejoinBackoffMs(int attempt) {
    // 2^i s, clamped to 1..30 s; a large i must not overflow the shift.
    const qint64 seconds = attempt >= 5 ? 30 : (qint64(1) << std::max(attempt, 0));
    // Attempt 3 gives 1 << 3 = 8, so 8000 ms; a negative attempt counts as 0 and gives 1000 ms.
    return std::clamp<qint64>(seconds, 1, 30) * 1000;
}

} // namespace belmiq
