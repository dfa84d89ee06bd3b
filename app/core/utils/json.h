#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace belmiq {

// Keeps key order, tells 3 from 3.0 and holds 64-bit integers exactly.
using Json = nlohmann::ordered_json;

// A present value of the wrong JSON type, or text that is not JSON.
struct JsonFormatError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A JSON string as QString; any other JSON type throws JsonFormatError.
QString jsonToQString(const Json& value);
// Far above any real record, far below what copying or writing out a document (both recurse)
// could take of a thread's stack.
inline constexpr int kMaxJsonDepth = 512;
inline constexpr qsizetype kMaxJsonBytes = 64 * 1024 * 1024;

// Every document a server sends passes here. Throws JsonFormatError on malformed input, on a
// text over kMaxJsonBytes and on nesting deeper than kMaxJsonDepth. Linear in the input, large
// objects included. As browsers read JSON, a lone surrogate escape becomes U+FFFD, a number
// beyond a double becomes an infinity, and a repeated key keeps its first place and last value.
Json parseJson(const QByteArray& bytes);

// A list member of a document's top-level object of which a reader keeps only the last
// `keepLast` elements: the elements before them are dropped as they are read, so a longer list
// costs no more memory than the elements kept.
struct JsonListCut {
    std::string key;
    std::size_t keepLast = 0;
};
// As above, with `cut` applied while reading.
Json parseJson(const QByteArray& bytes, const JsonListCut& cut);
// Compact UTF-8 serialisation.
QByteArray serializeJson(const Json& value);

// Any JSON value as text: a string unchanged, numbers in decimal (reals as doubleToText),
// booleans "true"/"false", null "null", objects and lists as compact JSON.
QString jsonTextForm(const Json& value);

// A loose integer: a JSON integer unchanged, a real cut toward zero (clamped to the 64-bit
// range), a string accepted by parseInteger; anything else gives none. Never throws.
std::optional<qint64> jsonLooseInt(const Json& value);

// Reads the members of one JSON object by the record rules every fromJson shares:
// a missing key or JSON null takes the caller's default, a present value of the wrong
// type throws JsonFormatError (failing the whole read). The tolerant readers never throw.
// A reader points into the object it was made from and must not outlive it.
class JsonReader {
public:
    // Throws JsonFormatError when `object` is not a JSON object.
    explicit JsonReader(const Json& object);

    const Json& json() const { return *_object; }
    // The member, or nullptr when it is missing or null.
    const Json* find(std::string_view key) const;
    bool has(std::string_view key) const { return find(key) != nullptr; }

    // Strict readers: missing or null gives the default, another type throws.
    QString text(std::string_view key, const QString& fallback = {}) const;
    std::optional<QString> optText(std::string_view key) const;
    // A JSON integer only; a real (3.0 included) throws.
    qint64 integer(std::string_view key, qint64 fallback = 0) const;
    std::optional<qint64> optInteger(std::string_view key) const;
    // Any JSON number, cut toward zero.
    qint64 truncated(std::string_view key, qint64 fallback = 0) const;
    std::optional<qint64> optTruncated(std::string_view key) const;
    // Any JSON number as a double.
    double real(std::string_view key, double fallback = 0) const;
    std::optional<double> optReal(std::string_view key) const;
    // A JSON boolean; another type throws.
    std::optional<bool> optBool(std::string_view key) const;
    // A JSON object; another type throws.
    std::optional<JsonReader> object(std::string_view key) const;
    // A JSON list (empty when missing or null); another type throws.
    const Json& array(std::string_view key) const;
    // A list whose elements must all be objects (another element throws), each read by `read`.
    template <typename T, typename Read>
    QList<T> list(std::string_view key, Read read) const {
        QList<T> result;
        for (const Json* element : objectElements(key, /*tolerant=*/false))
            result.append(read(*element));
        return result;
    }
    // A list of JSON strings; another list or element type throws.
    QStringList textList(std::string_view key) const;

    // Flags never throw: true only for the literal true, or (default-true) false only for the literal false.
    bool boolean(std::string_view key) const;
    bool boolDefaultTrue(std::string_view key) const;

    // Tolerant readers: they never throw.
    // Text form of any value; missing or null gives the default.
    QString tolerantText(std::string_view key, const QString& fallback = {}) const;
    // Text form; missing, null or an empty text gives none.
    std::optional<QString> optTolerantText(std::string_view key) const;
    // Each element of a list in its text form; not a list gives an empty list.
    QStringList tolerantTextList(std::string_view key) const;
    // A JSON string with at least one character, else none.
    std::optional<QString> nonEmptyText(std::string_view key) const;
    std::optional<qint64> looseInt(std::string_view key) const;
    // A JSON object, else none.
    std::optional<JsonReader> looseObject(std::string_view key) const;
    // Not a list gives an empty list; elements that are not objects are skipped.
    template <typename T, typename Read>
    QList<T> looseList(std::string_view key, Read read) const {
        QList<T> result;
        for (const Json* element : objectElements(key, /*tolerant=*/true))
            result.append(read(*element));
        return result;
    }

private:
    [[noreturn]] void fail(std::string_view key, const char* wanted) const;
    QList<const Json*> objectElements(std::string_view key, bool tolerant) const;

    const Json* _object;
};

} // namespace belmiq

// Lets QString (and so QStringList) convert to and from Json directly; reading a
// non-string throws JsonFormatError.
template <>
struct nlohmann::adl_serializer<QString> {
    template <typename BasicJson>
    static void to_json(BasicJson& json, const QString& text) { json = text.toStdString(); }
    template <typename BasicJson>
    static void from_json(const BasicJson& json, QString& text) {
        if (!json.is_string())
            throw belmiq::JsonFormatError("expected a string");
        text = QString::fromStdString(json.template get_ref<const std::string&>());
    }
};
