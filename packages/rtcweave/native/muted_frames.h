#pragma once

// GStreamer's types stay opaque here: its headers clash with Qt's keywords in batched sources.
struct _GstElement;

namespace rtcweave::native {

// A muted microphone sends next to nothing with discontinuous transmission on, yet its voice
// processing and Opus went on working through 100 frames of zeros a second: most of what a muted
// listener cost. The gate between a send branch's meter ("meter", which still measures every
// frame) and its processing ("dsp") holds a muted branch's frames back once a moment of them has
// gone through, so the encoder ends its sound as it would; unmuted, the next frame goes through at
// once. An open microphone is encoded, however quiet: Opus's own pauses still send a frame now and
// then, and a receiver left without any packet for a while plays the next sound some 40 ms late,
// where a microphone just unmuted sends the room's noise first.
void gateMutedFrames(_GstElement* bin);
// Held back only while the branch sends discontinuously: without, the far end expects a frame
// every 10 ms.
void holdMutedFramesBack(_GstElement* bin, bool discontinuous);
void setFramesMuted(_GstElement* bin, bool muted);

} // namespace rtcweave::native
