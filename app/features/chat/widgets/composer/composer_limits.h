#pragma once

#include <QStringView>

namespace belmiq {

// A message holds at most this many Unicode code points, in the composer and in both hosts.
inline constexpr int kMessageCodePointLimit = 4000;
// From this length on the composer shows its counter.
inline constexpr int kMessageNearLimit = 3800;

// The length of a message: code points, so an emoji outside the basic plane counts once.
int messageLength(QStringView text);

} // namespace belmiq
