#pragma once

#include <QString>

#include <optional>

namespace belmiq {

class Preferences;

// Writes that skip the disk when the stored value is already the same (same type included:
// a stored text "true" does not count as the flag true).
namespace PrefsPut {
// None removes the key when the store holds it. False only when a needed write failed.
bool putString(Preferences& store, const QString& key, const std::optional<QString>& value);
bool putBool(Preferences& store, const QString& key, bool value);
} // namespace PrefsPut

} // namespace belmiq
