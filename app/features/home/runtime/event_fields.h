#pragma once

#include "core/utils/json.h"

#include <QString>

#include <optional>

namespace belmiq {

// A field of a socket event as text; none when missing or null.
inline std::optional<QString> eventField(const Json& map, const char* key) {
    if (!map.is_object() || !map.contains(key) || map[key].is_null())
        return std::nullopt;
    return jsonTextForm(map[key]);
}

// The same, with the empty text for none.
inline QString eventText(const Json& map, const char* key) {
    return eventField(map, key).value_or(QString());
}

} // namespace belmiq
