/*
 * Turns JSON values into Qt and C++ types, strictly or loosely. JsonReader's keyed readers go
 * through find(), which treats null as missing, and then check the type. Strict readers report a
 * wrong type by throwing through fail(), while loose ones fall back to a default, an empty result
 * or a text form. The helpers at the top hold the shared rules for text and for the 64-bit integer
 * range.
 */
#include "core/utils/json.h"

#include "core/utils/number_text.h"

#include <cmath>
#include <limits>

namespace belmiq {

namespace {

// The length is passed along, so a NUL character inside the text does not end it.
QString fromStd(const std::string& text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

std::optional<qint64> integerOf(const Json& value) {
    // Tested first because is_number_integer() is also true for unsigned values. One above
    // 9223372036854775807 gives none instead of wrapping to a negative number.
    if (value.is_number_unsigned()) {
        const auto unsignedValue = value.get<std::uint64_t>();
        if (unsignedValue > std::uint64_t(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(unsignedValue);
    }
    if (value.is_number_integer())
        return value.get<qint64>();
    return std::nullopt;
}

qint64 truncatedToInt(double value) {
    if (std::isnan(value))
        return 0;
    // As a double this literal is 2^63, one past the largest qint64. Casting a value outside the
    // range is undefined, so both ends are clamped first, infinities included; -2.7 passes through
    // and becomes -2.
    if (value >= 9223372036854775807.0)
        return std::numeric_limits<qint64>::max();
    if (value <= -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    return qint64(std::trunc(value));
}

} // namespace

QString jsonToQString(const Json& value) {
    if (!value.is_string())
        throw JsonFormatError(std::string("expected a string, got ") + value.type_name());
    return fromStd(value.get_ref<const std::string&>());
}

QByteArray serializeJson(const Json& value) {
    // Invalid UTF-8 in a string is written as U+FFFD; the default handler would throw. Non-ASCII
    // characters stay unescaped.
    const std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    return QByteArray(text.data(), qsizetype(text.size()));
}

QString jsonTextForm(const Json& value) {
    switch (value.type()) {
    case Json::value_t::string:
        // Returned without the quotes and escapes that the default branch would add.
        return fromStd(value.get_ref<const std::string&>());
    case Json::value_t::number_float:
        return doubleToText(value.get<double>());
    default:
        return QString::fromUtf8(serializeJson(value));
    }
}

std::optional<qint64> jsonLooseInt(const Json& value) {
    // Reals go first because is_number() also covers them and integerOf() would give none. An
    // integer above the qint64 range does give none here, unlike in optTruncated().
    if (value.is_number_float())
        return truncatedToInt(value.get<double>());
    if (value.is_number())
        return integerOf(value);
    if (value.is_string())
        return parseInteger(jsonTextForm(value));
    return std::nullopt;
}

JsonReader::JsonReader(const Json& object) : _object(&object) {
    if (!object.is_object())
        throw JsonFormatError(std::string("expected an object, got ") + object.type_name());
}

const Json* JsonReader::find(std::string_view key) const {
    const auto it = _object->find(key);
    if (it == _object->end() || it->is_null())
        return nullptr;
    return &*it;
}

// Call this after find() has returned a value, since at() throws its own error for a missing key.
// A message reads like "name": expected a string, got number.
void JsonReader::fail(std::string_view key, const char* wanted) const {
    throw JsonFormatError("\"" + std::string(key) + "\": expected " + wanted + ", got " + _object->at(key).type_name());
}

QString JsonReader::text(std::string_view key, const QString& fallback) const {
    return optText(key).value_or(fallback);
}

std::optional<QString> JsonReader::optText(std::string_view key) const {
    const Json* value = find(key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        fail(key, "a string");
    return fromStd(value->get_ref<const std::string&>());
}

qint64 JsonReader::integer(std::string_view key, qint64 fallback) const {
    return optInteger(key).value_or(fallback);
}

std::optional<qint64> JsonReader::optInteger(std::string_view key) const {
    const Json* value = find(key);
    if (!value)
        return std::nullopt;
    // No result means a non-integer, a real such as 3.0, or an unsigned value above the qint64
    // range; all of them throw.
    const auto result = integerOf(*value);
    if (!result)
        fail(key, "an integer");
    return result;
}

qint64 JsonReader::truncated(std::string_view key, qint64 fallback) const {
    return optTruncated(key).value_or(fallback);
}

std::optional<qint64> JsonReader::optTruncated(std::string_view key) const {
    const Json* value = find(key);
    if (!value)
        return std::nullopt;
    if (!value->is_number())
        fail(key, "a number");
    if (value->is_number_float())
        return truncatedToInt(value->get<double>());
    const auto result = integerOf(*value);
    // The value is an integer here, so integerOf() can fail just for one above the range, which is
    // clamped to the maximum as a large real is.
    return result ? result : std::optional<qint64>(std::numeric_limits<qint64>::max());
}

double JsonReader::real(std::string_view key, double fallback) const {
    return optReal(key).value_or(fallback);
}

std::optional<double> JsonReader::optReal(std::string_view key) const {
    const Json* value = find(key);
    if (!value)
        return std::nullopt;
    if (!value->is_number())
        fail(key, "a number");
    // Integers beyond 2^53 may be rounded, as a double cannot hold them all exactly.
    return value->get<double>();
}

std::optional<bool> JsonReader::optBool(std::string_view key) const {
    const Json* value = find(key);
    if (!value)
        return std::nullopt;
    if (!value->is_boolean())
        fail(key, "a boolean");
    return value->get<bool>();
}

std::optional<JsonReader> JsonReader::object(std::string_view key) const {
    const Json* value = find(key);
    if (!value)
        return std::nullopt;
    if (!value->is_object())
        fail(key, "an object");
    return JsonReader(*value);
}

const Json& JsonReader::array(std::string_view key) const {
    // Static, so the returned reference stays valid after the call.
    static const Json empty = Json::array();
    const Json* value = find(key);
    if (!value)
        return empty;
    if (!value->is_array())
        fail(key, "a list");
    return *value;
}

QStringList JsonReader::textList(std::string_view key) const {
    QStringList result;
    for (const Json& element : array(key)) {
        if (!element.is_string())
            throw JsonFormatError("\"" + std::string(key) + "\": expected a list of strings");
        result.append(fromStd(element.get_ref<const std::string&>()));
    }
    return result;
}

QList<const Json*> JsonReader::objectElements(std::string_view key, bool tolerant) const {
    QList<const Json*> result;
    const Json* value = find(key);
    // Tolerant callers leave before array() can throw on a value that is not a list.
    if (!value || (tolerant && !value->is_array()))
        return result;
    for (const Json& element : array(key)) {
        // The pointers lead into the document, so they last as long as it stays unchanged.
        if (element.is_object())
            result.append(&element);
        else if (!tolerant)
            throw JsonFormatError("\"" + std::string(key) + "\": expected a list of objects");
    }
    return result;
}

bool JsonReader::boolean(std::string_view key) const {
    const Json* value = find(key);
    // The number 1 and the string "true" both give false.
    return value && value->is_boolean() && value->get<bool>();
}

bool JsonReader::boolDefaultTrue(std::string_view key) const {
    const Json* value = find(key);
    // Missing, null, 0 and the string "false" all give true.
    return !(value && value->is_boolean() && !value->get<bool>());
}

QString JsonReader::tolerantText(std::string_view key, const QString& fallback) const {
    const Json* value = find(key);
    return value ? jsonTextForm(*value) : fallback;
}

std::optional<QString> JsonReader::optTolerantText(std::string_view key) const {
    const Json* value = find(key);
    if (!value)
        return std::nullopt;
    QString text = jsonTextForm(*value);
    // Of all values, an empty string alone has an empty text form; an empty list gives "[]" and is
    // kept.
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

QStringList JsonReader::tolerantTextList(std::string_view key) const {
    QStringList result;
    const Json* value = find(key);
    if (value && value->is_array())
        for (const Json& element : *value)
            result.append(jsonTextForm(element));
    return result;
}

std::optional<QString> JsonReader::nonEmptyText(std::string_view key) const {
    const Json* value = find(key);
    if (!value || !value->is_string() || value->get_ref<const std::string&>().empty())
        return std::nullopt;
    return fromStd(value->get_ref<const std::string&>());
}

std::optional<qint64> JsonReader::looseInt(std::string_view key) const {
    const Json* value = find(key);
    // None can mean missing, null, or a value that jsonLooseInt() does not accept, such as true.
    return value ? jsonLooseInt(*value) : std::nullopt;
}

std::optional<JsonReader> JsonReader::looseObject(std::string_view key) const {
    const Json* value = find(key);
    if (!value || !value->is_object())
        return std::nullopt;
    return JsonReader(*value);
}

} // namespace belmiq
