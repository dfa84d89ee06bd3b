#pragma once

#include <memory>

// GStreamer's types stay opaque here: its headers clash with Qt's keywords in batched sources.
struct _GstElement;
struct _GstMessage;

namespace rtcweave::native {

// The loudness a branch's level meter (its element "meter") measured last, as a share of full
// scale, read from any thread. The reading is kept on the streaming thread it comes from: handing
// each stream's twenty readings a second to the Qt thread woke it for values only statistics read.
struct SoundLevel;
std::shared_ptr<SoundLevel> watchSoundLevel(_GstElement* bin);
// 0 for a branch without a meter (no level).
double soundLevelOf(const std::shared_ptr<SoundLevel>& level);

// Keeps the reading `message` carries for the meter's watcher; false when it carries none.
bool keepSoundLevel(_GstMessage* message);

} // namespace rtcweave::native
