#pragma once

#include <QString>
#include <QVariantMap>
#include <optional>

namespace belmiq {

// One look at a sent audio track: its bytes and target rate (outbound-rtp) and level (media-source).
struct OutboundAudioSample {
    double bytesSent = 0;
    double targetBitrate = 0;
    std::optional<double> audioLevel;

    static OutboundAudioSample fromReportValues(const std::optional<QVariantMap>& mediaSource,
                                                const std::optional<QVariantMap>& outbound);
};

// One look at a received audio track, from its inbound-rtp report.
struct InboundAudioSample {
    double bytesReceived = 0;
    double concealedSamples = 0;
    std::optional<double> audioLevel;

    static InboundAudioSample fromReportValues(const QVariantMap& inbound);
};

// The share log's line a second about the share's sound beside the microphone, so a log tells
// whether the sound flowed and whether the user spoke over it.
class ScreenShareAudioStatsLog {
public:
    // None for the first sample, which has nothing to compare with.
    std::optional<QString> next(const std::optional<OutboundAudioSample>& microphone, const OutboundAudioSample& share);

private:
    std::optional<OutboundAudioSample> _share, _microphone;
};

// The watching side's share log line a second about a share's sound as it arrives: its rate,
// its level and the samples the receiver had to make up.
class ScreenShareAudioInboundLog {
public:
    // None for the first sample.
    std::optional<QString> next(const InboundAudioSample& sample);

private:
    std::optional<InboundAudioSample> _previous;
};

} // namespace belmiq
