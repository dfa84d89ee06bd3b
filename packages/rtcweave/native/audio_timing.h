#pragma once

#include <QtGlobal>

namespace rtcweave::native {

// How long sound waits on its way from one microphone to another's speaker, stage by stage.
// GStreamer's defaults (200 ms in the speaker's buffer alone) made a quarter of a second of it.

// A received stream's jitter buffer: how late a packet may come and still be played.
inline constexpr int kJitterBufferMs = 30;
// The speaker's buffer at the sound server, and the segments it is filled in (microseconds,
// GstAudioBaseSink's unit).
inline constexpr qint64 kPlayoutBufferUs = 30000;
inline constexpr qint64 kPlayoutSegmentUs = 10000;
// A microphone is read in 10 ms periods, the frames its processing (webrtcdsp) works in: with
// shorter ones the processing hands nothing on.
inline constexpr qint64 kCaptureSegmentUs = 10000;
// The sent Opus frames: a frame is encoded once it is full, so each ms of it is a ms of delay.
inline constexpr int kOpusFrameMs = 10;

} // namespace rtcweave::native
