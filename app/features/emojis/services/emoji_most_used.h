#pragma once

#include <QString>
#include <QStringList>

namespace belmiq {

class Preferences;

// The emojis the user picked last, newest first, shared by every picker and kept across runs.
namespace emoji_most_used {

inline constexpr qsizetype kLimit = 32;

// A missing key or a store that cannot be read gives an empty list.
QStringList read(const Preferences& preferences);
// Moves `value` to the front (or adds it there) and keeps the first kLimit values.
void record(Preferences& preferences, const QString& value);

// The skin tone chosen last (0 the default, 1 to 5 light to dark), kept like the list.
int skinTone(const Preferences& preferences);
void setSkinTone(Preferences& preferences, int tone);

} // namespace emoji_most_used

} // namespace belmiq
