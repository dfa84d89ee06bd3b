#pragma once

// Checked reads of JSON that came from another peer: each throws ConquestStateError with the
// reason when the value is missing or of the wrong type.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

namespace belmiq::conquest_json {

using Json = nlohmann::ordered_json;

const Json& field(const Json& object, const char* key);
const Json& element(const Json& array, std::size_t i);
// An array of at most `bound` entries.
const Json& arrayOf(const Json& value, std::size_t bound);
// A finite number.
double number(const Json& value);
// Any JSON number, truncated toward zero and held within [lo, hi].
std::int64_t integer(const Json& value, std::int64_t lo, std::int64_t hi);
const std::string& text(const Json& value);

} // namespace belmiq::conquest_json
