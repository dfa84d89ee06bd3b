#pragma once

#include "core/utils/json.h"

#include <QString>
#include <algorithm>
#include <string>

namespace belmiq::testing {

// The members panel's row of `userId` in a client's state; null while it is not shown.
inline Json memberRowOf(const Json& state, const QString& userId) {
    if (!state["members"].is_object())
        return nullptr;
    for (const Json& row : state["members"]["rows"])
        if (jsonToQString(row["key"]).endsWith(u'_' + userId))
            return row;
    return nullptr;
}

// Whether the list of texts holds `text`.
inline bool listHolds(const Json& list, const std::string& text) {
    return list.is_array() && std::find(list.begin(), list.end(), Json(text)) != list.end();
}

} // namespace belmiq::testing
