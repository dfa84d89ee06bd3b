#pragma once

// The lenient readers of the world game's JSON: a missing key or a value of the wrong JSON
// type gives the field's default instead of failing the read.

#include "core/utils/json.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <string_view>

namespace belmiq {

// A JSON number cut toward zero (clamped to the 64-bit range); anything else the fallback.
qint64 worldInt(const Json& value, qint64 fallback = 0);
// A JSON number; anything else 0.0.
double worldDouble(const Json& value);
// A JSON string; anything else the empty text.
QString worldStr(const Json& value);
// A non-empty JSON string, else none.
std::optional<QString> worldOptText(const Json& value);
// A strict optional text: a string, or null/absent; any other type throws JsonFormatError.
std::optional<QString> worldStrictOptText(const Json& object, std::string_view key);
// A JSON string holding an ISO 8601 time, in UTC (a time without a zone is local time).
std::optional<QDateTime> worldTime(const Json& value);
// True only for JSON true.
inline bool worldFlag(const Json& value) { return value.is_boolean() && value.get<bool>(); }
// Inside positional arrays: true when the item's integer is not 0.
inline bool worldFlagItem(const Json& value) { return worldInt(value) != 0; }
// A JSON integer written without fraction or exponent.
inline bool isWorldWholeNumber(const Json& value) { return value.is_number_integer(); }
// The member of an object, or JSON null when the value is no object or lacks the key.
const Json& worldMember(const Json& object, std::string_view key);
// A JSON array itself, else an empty array.
const Json& worldList(const Json& value);

} // namespace belmiq
