/*
 * Sets out how JsonReader turns the members of a JSON object into typed values, and how parseJson
 * and serializeJson carry them to and from text. Strict reads throw JsonFormatError on a wrong
 * type, while loose ones give a fallback or nothing. The rules for single values sit in one table:
 * a row builds an object with the member "k", runs one read and compares the result as text, or
 * expects the throw. Lists, nested objects and QString conversion have tests of their own.
 */
#include "core/utils/json.h"

#include <gtest/gtest.h>

#include <functional>

using namespace belmiq;

namespace {

// One reader call over a one-member object {"k": <value>}, rendered as text for comparison.
struct ReadCase {
    const char* name;
    const char* member; // JSON text of the value under "k"; nullptr for a missing key
    std::function<QString(const JsonReader&)> read;
    const char* expected; // nullptr when the read must throw JsonFormatError
};

QString shown(const std::optional<QString>& value) {
    return value ? *value : QStringLiteral("<none>");
}
QString shown(const std::optional<qint64>& value) {
    return value ? QString::number(*value) : QStringLiteral("<none>");
}
QString shown(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// The value is pasted in as JSON text, so its spelling, such as 3e2 or 3.0, reaches the parser. A
// nullptr leaves the key out altogether, which is a different case from the text null.
Json objectWith(const char* member) {
    return member ? parseJson(QByteArray("{\"k\": ") + member + "}") : Json::object();
}

} // namespace

TEST(JsonReader, FollowsTheRecordRules) {
    const auto text = [](const JsonReader& r) { return r.text("k", "fallback"); };
    const auto optText = [](const JsonReader& r) { return shown(r.optText("k")); };
    // The 7 stands in for a missing or null member only; a value of the wrong type throws instead
    // of falling back.
    const auto integer = [](const JsonReader& r) { return QString::number(r.integer("k", 7)); };
    // Also takes reals and cuts them toward zero, so -2.9 gives -2, but a number inside a text
    // still throws.
    const auto truncated = [](const JsonReader& r) { return QString::number(r.truncated("k", 7)); };
    // Nothing but a JSON true counts: the text "true" and the number 1 both read as false, without
    // a throw.
    const auto flag = [](const JsonReader& r) { return shown(r.boolean("k")); };
    // The reverse of the flag above: it takes a JSON false to turn it off, so the text "false"
    // still reads as true.
    const auto flagTrue = [](const JsonReader& r) { return shown(r.boolDefaultTrue("k")); };
    // Accepts numbers and numeric text, with spaces around it, a sign or a 0x prefix, and gives
    // nothing for the rest. A real is cut toward zero, but the text "1.5" is not read as a number
    // at all.
    const auto loose = [](const JsonReader& r) { return shown(r.looseInt("k")); };
    // Turns numbers and bools into text. A whole real keeps its fraction, so 3.0 gives "3.0" and
    // not "3".
    const auto textForm = [](const JsonReader& r) { return r.tolerantText("k", "fallback"); };
    const auto nonEmpty = [](const JsonReader& r) { return shown(r.nonEmptyText("k")); };
    // No shown() overload takes an optional bool, so the value is unwrapped here first.
    const auto optBool = [](const JsonReader& r) {
        const auto value = r.optBool("k");
        return value ? shown(*value) : QStringLiteral("<none>");
    };

    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so that row fails if integers pass
    // through one. 18446744073709551615 is 2^64 - 1 and too large for qint64. 3e2 is a whole
    // number in value, but its exponent makes it a real. 0xFF8800 is 255 x 65536 + 136 x 256 =
    // 16746496.
    const ReadCase cases[] = {
        {"text present", "\"abc\"", text, "abc"},
        {"text missing", nullptr, text, "fallback"},
        {"text null", "null", text, "fallback"},
        {"text from a number fails", "12", text, nullptr},
        {"text from a bool fails", "true", text, nullptr},
        {"optional text null", "null", optText, "<none>"},
        {"optional text empty stays", "\"\"", optText, ""},
        {"optional text from a list fails", "[]", optText, nullptr},
        {"integer present", "42", integer, "42"},
        {"integer 64-bit exact", "9007199254740993", integer, "9007199254740993"},
        {"integer missing", nullptr, integer, "7"},
        {"integer null", "null", integer, "7"},
        {"integer from a real fails", "3.0", integer, nullptr},
        {"integer from an exponent fails", "3e2", integer, nullptr},
        {"integer from text fails", "\"3\"", integer, nullptr},
        {"integer beyond 64 bits fails", "18446744073709551615", integer, nullptr},
        {"truncated real", "-2.9", truncated, "-2"},
        {"truncated integer", "5", truncated, "5"},
        {"truncated from text fails", "\"5\"", truncated, nullptr},
        {"flag true", "true", flag, "true"},
        {"flag text true", "\"true\"", flag, "false"},
        {"flag number 1", "1", flag, "false"},
        {"flag missing", nullptr, flag, "false"},
        {"default-true flag missing", nullptr, flagTrue, "true"},
        {"default-true flag null", "null", flagTrue, "true"},
        {"default-true flag false", "false", flagTrue, "false"},
        {"default-true flag text false", "\"false\"", flagTrue, "true"},
        {"optional bool false", "false", optBool, "false"},
        {"optional bool from text fails", "\"false\"", optBool, nullptr},
        {"loose integer", "12", loose, "12"},
        {"loose real cut toward zero", "-12.7", loose, "-12"},
        {"loose decimal text", "\" +34 \"", loose, "34"},
        {"loose hexadecimal text", "\"0xFF8800\"", loose, "16746496"},
        {"loose negative hexadecimal text", "\"-0x10\"", loose, "-16"},
        {"loose text with a fraction", "\"1.5\"", loose, "<none>"},
        {"loose bool", "true", loose, "<none>"},
        {"loose object", "{}", loose, "<none>"},
        {"text form of a string", "\"x\"", textForm, "x"},
        {"text form of an integer", "12", textForm, "12"},
        {"text form of a whole real", "3.0", textForm, "3.0"},
        {"text form of a real", "0.35", textForm, "0.35"},
        {"text form of a bool", "false", textForm, "false"},
        {"text form missing", nullptr, textForm, "fallback"},
        {"non-empty text", "\"a\"", nonEmpty, "a"},
        {"non-empty text empty", "\"\"", nonEmpty, "<none>"},
        {"non-empty text number", "5", nonEmpty, "<none>"},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Json object = objectWith(c.member);
        const JsonReader reader(object);
        // Tests the pointer, not the text: an expected "" is an ordinary result, and nullptr alone
        // asks for the throw.
        if (c.expected)
            EXPECT_EQ(c.read(reader), QString::fromUtf8(c.expected));
        else
            EXPECT_THROW(c.read(reader), JsonFormatError);
    }
}

TEST(JsonReader, RefusesANonObject) {
    // The constructor itself throws, before anything is read.
    EXPECT_THROW(JsonReader(Json::array()), JsonFormatError);
    EXPECT_THROW(JsonReader(Json("text")), JsonFormatError);
}

TEST(JsonReader, StrictListsFailOnAnyWrongShape) {
    // Gives each element a reader of its own, so the strict rules hold there too: a bare 2 is no
    // object, and the text "1" is no integer.
    const auto read = [](const Json& element) { return JsonReader(element).integer("n"); };
    const Json good = parseJson(R"({"k": [{"n": 1}, {"n": 2}]})");
    EXPECT_EQ(JsonReader(good).list<qint64>("k", read), (QList<qint64>{1, 2}));
    // A null list reads as empty, while an object in its place throws.
    EXPECT_TRUE(JsonReader(parseJson(R"({"k": null})")).list<qint64>("k", read).isEmpty());
    EXPECT_THROW(JsonReader(parseJson(R"({"k": {"n": 1}})")).list<qint64>("k", read), JsonFormatError);
    EXPECT_THROW(JsonReader(parseJson(R"({"k": [{"n": 1}, 2]})")).list<qint64>("k", read), JsonFormatError);
    // A wrong type inside an element fails the whole read too.
    EXPECT_THROW(JsonReader(parseJson(R"({"k": [{"n": "1"}]})")).list<qint64>("k", read), JsonFormatError);
}

TEST(JsonReader, LooseListsSkipWhatIsNotAnObject) {
    const auto read = [](const Json& element) { return JsonReader(element).integer("n"); };
    // The 2 and the "x" are passed over and the others keep their order. The elements that are
    // objects still go through the same strict callback.
    EXPECT_EQ(JsonReader(parseJson(R"({"k": [{"n": 1}, 2, "x", {"n": 3}]})")).looseList<qint64>("k", read),
              (QList<qint64>{1, 3}));
    // A text where a list belongs gives an empty list here, not an error.
    EXPECT_TRUE(JsonReader(parseJson(R"({"k": "no list"})")).looseList<qint64>("k", read).isEmpty());
}

TEST(JsonReader, TextListsAndObjects) {
    const Json object = parseJson(R"({"tags": ["a", 2, null], "names": ["x", "y"], "o": {"a": 1}, "s": "t"})");
    const JsonReader reader(object);
    // A null element is kept as the text "null", so the list keeps its length. The strict
    // textList() below throws on the same member.
    EXPECT_EQ(reader.tolerantTextList("tags"), (QStringList{"a", "2", "null"}));
    EXPECT_EQ(reader.textList("names"), (QStringList{"x", "y"}));
    EXPECT_THROW(reader.textList("tags"), JsonFormatError);
    EXPECT_EQ(reader.object("o")->integer("a"), 1);
    EXPECT_THROW(reader.object("s"), JsonFormatError);
    // For the same text member, object() throws and looseObject() gives no value.
    EXPECT_FALSE(reader.looseObject("s").has_value());
}

TEST(Json, ConvertsQStringBothWaysAndKeepsNumbersApart) {
    // The ë is outside ASCII, so the round trip also covers the encoding of the text.
    const Json built = {{"name", QStringLiteral("Zoë")}, {"tags", QStringList{"a", "b"}}};
    const Json parsed = parseJson(serializeJson(built));
    EXPECT_EQ(parsed.at("name").get<QString>(), QStringLiteral("Zoë"));
    EXPECT_EQ(parsed.at("tags").get<QStringList>(), (QStringList{"a", "b"}));
    EXPECT_THROW(Json(3).get<QString>(), JsonFormatError);
    // A null is not taken for an empty text: the conversion throws.
    EXPECT_THROW(jsonToQString(Json(nullptr)), JsonFormatError);
    // 3 and 3.0 stay different kinds of number when written out. 9223372036854775807 is the
    // largest qint64 and would be rounded if it went through a double.
    EXPECT_EQ(serializeJson(parseJson("[3, 3.0, 9223372036854775807]")), QByteArray("[3,3.0,9223372036854775807]"));
    // Members are written in the order they were read, not sorted: b stays before a.
    EXPECT_EQ(serializeJson(parseJson(R"({"b":1,"a":2})")), QByteArray(R"({"b":1,"a":2})"));
}

TEST(Json, MalformedTextThrows) {
    EXPECT_THROW(parseJson("{\"a\": "), JsonFormatError);
    // Empty input is an error too, not a null value.
    EXPECT_THROW(parseJson(""), JsonFormatError);
}
