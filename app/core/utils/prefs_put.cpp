/*
 * Compares the stored value with the wanted one before writing: an equal value returns true
 * untouched, while a missing key or another type reads as none, which differs from a real value.
 */
#include "core/utils/prefs_put.h"

#include "core/utils/preferences.h"

namespace belmiq::PrefsPut {

bool putString(Preferences& store, const QString& key, const std::optional<QString>& value) {
    if (!value)
        return !store.contains(key) || store.remove(key);
    if (store.getString(key) == value)
        return true;
    return store.setString(key, *value);
}

bool putBool(Preferences& store, const QString& key, bool value) {
    if (store.getBool(key) == value)
        return true;
    return store.setBool(key, value);
}

} // namespace belmiq::PrefsPut
