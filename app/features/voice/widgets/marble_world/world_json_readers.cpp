/*
 * Reads loosely typed JSON by checking the type before each conversion, so a mismatch gives a
 * default. worldStrictOptText is the exception and throws. worldMember and worldList return
 * references, either into the caller's own value or to a static null or empty array, so the value
 * passed in must outlive the result.
 */
#include "features/voice/widgets/marble_world/world_json_readers.h"

#include "core/models/record_reading.h"

#include <cmath>
#include <limits>

namespace belmiq {

namespace {

const Json& worldNullJson() {
    static const Json null;
    return null;
}

const Json& worldEmptyList() {
    static const Json empty = Json::array();
    return empty;
}

} // namespace

// Values beyond the signed range are clamped: an unsigned 2^63 gives 2^63 - 1, while 2.9 gives 2
// and -2.9 gives -2.
qint64 worldInt(const Json& value, qint64 fallback) {
    if (value.is_number_integer())
        return value.is_number_unsigned() ? qint64(std::min<std::uint64_t>(value.get<std::uint64_t>(),
                                                                            std::numeric_limits<qint64>::max()))
                                          : value.get<qint64>();
    if (!value.is_number_float())
        return fallback;
    const double d = std::trunc(value.get<double>());
    // NaN fails both range checks below and would reach the cast, which is undefined for it.
    if (std::isnan(d))
        return fallback;
    // As a double this literal rounds up to 2^63, the first value the cast can't hold, hence >=
    // here.
    if (d >= 9223372036854775807.0)
        return std::numeric_limits<qint64>::max();
    if (d <= -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    return qint64(d);
}

double worldDouble(const Json& value) { return value.is_number() ? value.get<double>() : 0.0; }

QString worldStr(const Json& value) {
    return value.is_string() ? QString::fromStdString(value.get_ref<const std::string&>()) : QString();
}

std::optional<QString> worldOptText(const Json& value) {
    const QString text = worldStr(value);
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

std::optional<QDateTime> worldTime(const Json& value) {
    if (!value.is_string())
        return std::nullopt;
    const std::optional<QDateTime> time = parseIsoTime(worldStr(value));
    return time ? std::optional<QDateTime>(time->toUTC()) : std::nullopt;
}

const Json& worldMember(const Json& object, std::string_view key) {
    if (!object.is_object())
        return worldNullJson();
    const auto found = object.find(key);
    return found == object.end() ? worldNullJson() : *found;
}

const Json& worldList(const Json& value) { return value.is_array() ? value : worldEmptyList(); }

// Unlike worldOptText, an empty string comes back as an empty text, not as none.
std::optional<QString> worldStrictOptText(const Json& object, std::string_view key) {
    const Json& value = worldMember(object, key);
    if (value.is_null())
        return std::nullopt;
    if (!value.is_string())
        throw JsonFormatError(std::string(key) + " must be a string");
    return worldStr(value);
}

} // namespace belmiq
