#pragma once

#include <QtGlobal>
#include <mutex>
#include <optional>

namespace belmiq::devserver {

// The RTP sequence numbers and timestamps one sending section of a forwarding connection gives
// out. The tracks it forwards one after another, and the layers of a simulcast track its
// receiver is switched between, are each a stream that goes on from the section's newest packet.
// No number goes out twice: the SRTP sender refuses to protect a number it protected before, and
// that error ends the whole forwarding pipeline. Packets of two streams can meet here, since
// each layer arrives on a streaming thread of its own.
class SectionNumbers {
public:
    struct Stamp {
        quint16 sequence = 0;
        quint32 timestamp = 0;
        bool operator==(const Stamp&) const = default;
    };
    // Where one stream's own numbers land in the section, fixed by its first packet.
    class Stream {
        friend class SectionNumbers;
        bool placed = false;
        quint16 sequenceShift = 0;
        quint32 timestampShift = 0;
    };

    // How a packet of `stream` numbered `sequence`, `timestamp` goes out, or none when it must not
    // (its number already went out, or it is too late to tell). A stream's first packet follows
    // the section's newest by one number and `frameTicks` of time.
    std::optional<Stamp> stamp(Stream& stream, quint16 sequence, quint32 timestamp, quint32 frameTicks);

private:
    // How far back numbers are remembered; within the SRTP sender's own window of 128.
    static constexpr int kWindow = 64;

    std::mutex _mutex;
    bool _started = false;
    Stamp _newest;
    quint64 _sent = 0; // bit n: the number n before the newest went out
};

} // namespace belmiq::devserver
