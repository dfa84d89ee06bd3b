/*
 * Turns WebRTC report values into samples and pairs of successive samples into log lines. The
 * counters in the reports are cumulative, so the two log classes keep the previous sample and
 * print the difference. Rates are right only if next() is called about once a second, because no
 * elapsed time is measured.
 */
#include "features/voice/services/share/screen_share_audio_stats.h"

#include "features/voice/services/share/screen_share_viewer_status.h"

#include <cmath>

namespace belmiq {

namespace {

// Goes through text, so a number and a numeric string both work. A missing or unreadable level
// gives none, which keeps it apart from a real level of 0.
std::optional<double> audioLevelOf(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    bool ok = false;
    const double level = value.toString().trimmed().toDouble(&ok);
    return ok ? std::optional(level) : std::nullopt;
}

// Over one second: bytes × 8 ÷ 1000; a counter that went back (a new sender) counts as none.
QString kbpsOf(double bytesBefore, double bytesNow) {
    // Growth from 50,000 to 62,000 bytes is 12,000 × 8 ÷ 1000 = 96 kbps.
    const double grown = bytesNow - bytesBefore;
    return grown <= 0 ? QStringLiteral("0") : QString::number(qint64(std::round(grown * 8 / 1000)));
}

QString kbpsBetween(const OutboundAudioSample& before, const OutboundAudioSample& now) {
    return kbpsOf(before.bytesSent, now.bytesSent);
}

QString levelText(double level) {
    return QStringLiteral(" level ") + QString::number(level, 'f', 3);
}

} // namespace

// Either report may be absent: the counters then stay 0 and the level stays none.
OutboundAudioSample OutboundAudioSample::fromReportValues(const std::optional<QVariantMap>& mediaSource,
                                                          const std::optional<QVariantMap>& outbound) {
    OutboundAudioSample sample;
    if (outbound) {
        sample.bytesSent = screenShareLenientNumber(outbound->value(QStringLiteral("bytesSent"))).value_or(0);
        sample.targetBitrate = screenShareLenientNumber(outbound->value(QStringLiteral("targetBitrate"))).value_or(0);
    }
    if (mediaSource)
        sample.audioLevel = audioLevelOf(mediaSource->value(QStringLiteral("audioLevel")));
    return sample;
}

std::optional<QString> ScreenShareAudioStatsLog::next(const std::optional<OutboundAudioSample>& microphone,
                                                      const OutboundAudioSample& share) {
    // Both samples are stored before the early return, so the first call already serves as the
    // base for the second.
    const std::optional<OutboundAudioSample> shareBefore = std::exchange(_share, share);
    const std::optional<OutboundAudioSample> microphoneBefore = std::exchange(_microphone, microphone);
    if (!shareBefore)
        return std::nullopt;
    QString line = QStringLiteral("[ShareAudio] share ") + kbpsBetween(*shareBefore, share) +
                   QStringLiteral("kbps target ") + QString::number(qint64(std::round(share.targetBitrate / 1000))) +
                   QStringLiteral("kbps");
    if (share.audioLevel)
        line += levelText(*share.audioLevel);
    if (microphone) {
        // The microphone can appear after the share has started. Its first line then shows "?" for
        // the rate, and an absent microphone clears the stored sample, so a later return starts
        // with "?" again.
        const QString kbps = microphoneBefore ? kbpsBetween(*microphoneBefore, *microphone) : QStringLiteral("?");
        line += QStringLiteral(" | mic ") + kbps + QStringLiteral("kbps target ") +
                QString::number(qint64(std::round(microphone->targetBitrate / 1000))) + QStringLiteral("kbps");
        if (microphone->audioLevel)
            line += levelText(*microphone->audioLevel);
        bool counted = false;
        // "?" does not convert, which leaves `counted` false and keeps an unknown rate from
        // counting as speech.
        const int kbpsValue = kbps.toInt(&counted);
        // Either sign is enough: a level of 0.02 with a low rate counts, and so does a rate of 8
        // kbps without any level.
        const bool speaking =
            (microphone->audioLevel && *microphone->audioLevel >= 0.02) || (counted && kbpsValue >= 8);
        if (speaking)
            line += QStringLiteral(" SPEAKING");
    }
    return line;
}

InboundAudioSample InboundAudioSample::fromReportValues(const QVariantMap& inbound) {
    InboundAudioSample sample;
    sample.bytesReceived =
        screenShareLenientNumber(inbound.value(QStringLiteral("bytesReceived"))).value_or(0);
    sample.concealedSamples =
        screenShareLenientNumber(inbound.value(QStringLiteral("concealedSamples"))).value_or(0);
    sample.audioLevel = audioLevelOf(inbound.value(QStringLiteral("audioLevel")));
    return sample;
}

// Works like the outbound log with one stored sample; the line needs two looks at the same track.
std::optional<QString> ScreenShareAudioInboundLog::next(const InboundAudioSample& sample) {
    const std::optional<InboundAudioSample> before = std::exchange(_previous, sample);
    if (!before)
        return std::nullopt;
    QString line = QStringLiteral("[ShareAudioIn] recv ") +
                   kbpsOf(before->bytesReceived, sample.bytesReceived) + QStringLiteral("kbps");
    if (sample.audioLevel)
        line += levelText(*sample.audioLevel);
    // Only growth is printed: 480 after 320 gives "concealed +160", while an unchanged counter or
    // one that went back adds nothing.
    const double concealed = sample.concealedSamples - before->concealedSamples;
    if (concealed > 0)
        line += QStringLiteral(" concealed +") + QString::number(qint64(std::round(concealed)));
    return line;
}

} // namespace belmiq
