#pragma once

#include "core/utils/json.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <string_view>

namespace belmiq {

// Reading and writing pieces the records share on top of JsonReader.

// An ISO 8601 date, optionally with a time ("T" or a blank between), seconds, any number of
// fraction digits (kept to milliseconds) and a zone ("Z" or an offset). A time without a zone
// is local time; one with a zone keeps it. None for anything else, an impossible date included.
std::optional<QDateTime> parseIsoTime(const QString& text);
// The instant in UTC with milliseconds, e.g. "2025-01-01T12:00:00.000Z".
QString isoUtcText(const QDateTime& time);

// A strict list (missing or null gives an empty list, another type throws) whose elements,
// of any type, are taken in their text form.
QStringList textFormList(const JsonReader& reader, std::string_view key);

// Set and not empty.
inline bool hasText(const std::optional<QString>& text) {
    return text && !text->isEmpty();
}
// None, or nothing but white space.
inline bool isBlank(const std::optional<QString>& text) {
    return !text || text->trimmed().isEmpty();
}

// Whether the object has the key at all, JSON null included.
inline bool hasKey(const JsonReader& reader, std::string_view key) {
    return reader.json().contains(key);
}
// The member as received (JSON null when missing), for hand-on to hooks that read raw values.
const Json& rawMember(const JsonReader& reader, std::string_view key);
// The member as received; none when missing or null.
std::optional<Json> jsonMember(const JsonReader& reader, std::string_view key);

// The elements of a loose list (JsonReader::looseList) that `read` keeps: it returns none for an
// element to drop.
template <typename T, typename Read>
QList<T> keptElements(const JsonReader& reader, std::string_view key, Read read) {
    QList<T> kept;
    for (const std::optional<T>& element : reader.looseList<std::optional<T>>(key, read)) {
        if (element)
            kept.append(*element);
    }
    return kept;
}

// The objects of a list (none when `list` is null or no list) that `read` keeps, at most `bound`
// of them: the objects past it are counted in `dropped` and never read, so a hostile list costs
// no more than its bound.
template <typename T, typename Read>
QList<T> boundedObjects(const Json* list, qsizetype bound, qsizetype& dropped, Read read) {
    QList<T> kept;
    if (!list || !list->is_array())
        return kept;
    for (const Json& element : *list) {
        if (!element.is_object())
            continue;
        if (kept.size() == bound) {
            ++dropped;
            continue;
        }
        if (std::optional<T> value = read(element))
            kept.append(std::move(*value));
    }
    return kept;
}

// Each record's toJson, in order.
template <typename Record>
Json jsonList(const QList<Record>& records) {
    Json list = Json::array();
    for (const Record& record : records)
        list.push_back(record.toJson());
    return list;
}

// The value, or JSON null for none.
template <typename T>
Json nullable(const std::optional<T>& value) {
    return value ? Json(*value) : Json(nullptr);
}
// Writes the key only when the value is set.
template <typename T>
void putIfSet(Json& object, const char* key, const std::optional<T>& value) {
    if (value)
        object[key] = *value;
}
// Writes the key, as true, only for a set flag.
inline void putTrue(Json& object, const char* key, bool flag) {
    if (flag)
        object[key] = true;
}

} // namespace belmiq
