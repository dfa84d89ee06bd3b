/*
 * Moves several streams' packets into one run of numbers, under a lock, with a bit history to spot
 * repeats.
 */
#include "tools/devserver/section_numbers.h"

namespace belmiq::devserver {

std::optional<SectionNumbers::Stamp> SectionNumbers::stamp(Stream& stream, quint16 sequence,
                                                           quint32 timestamp, quint32 frameTicks) {
    const std::lock_guard lock(_mutex);
    if (!stream.placed) {
        stream.placed = true;
        if (_started) {
            stream.sequenceShift = quint16(_newest.sequence + 1 - sequence);
            stream.timestampShift = _newest.timestamp + frameTicks - timestamp;
        }
    }
    const Stamp out{quint16(sequence + stream.sequenceShift), timestamp + stream.timestampShift};
    if (!_started) {
        _started = true;
        _newest = out;
        _sent = 1;
        return out;
    }
    // The signed 16-bit difference survives the wrap: newest 65535 and out 2 give 3.
    const int ahead = qint16(quint16(out.sequence - _newest.sequence));
    if (ahead > 0) {
        // Shifting by 64 or more is undefined, so a long jump starts the history afresh.
        _sent = ahead >= kWindow ? 1 : (_sent << ahead) | 1;
        _newest = out;
        return out;
    }
    const int behind = -ahead;
    // Behind 0 repeats the newest number, whose bit is already set.
    if (behind >= kWindow || (_sent >> behind) & 1)
        return std::nullopt;
    _sent |= quint64(1) << behind;
    return out;
}

} // namespace belmiq::devserver
