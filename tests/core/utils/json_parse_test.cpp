/*
 * Holds parseJson to its limits and to its handling of odd input. Text that is nested too deeply
 * or too long is refused with JsonFormatError, while a lone surrogate or an oversized number is
 * read as a substitute value so that the rest of the document survives. Further tests cover
 * repeated keys, parsing time for large objects and the optional cut that shortens one list. Small
 * helpers build the big inputs, and ChatMessage shows that a page with one odd value can still be
 * used.
 */
#include "core/models/chat_message.h"
#include "core/utils/json.h"
#include "tests/support/thread_cpu_time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace belmiq;

namespace {

// A depth of 3 with square brackets gives [[[]]].
QByteArray nested(int depth, char open, char close) {
    return QByteArray(depth, open) + QByteArray(depth, close);
}

// A count of 3 gives {"k0":0,"k1":1,"k2":2}; a comma goes before each member but the first.
QByteArray objectWithKeys(int count) {
    QByteArray text = "{";
    for (int i = 0; i < count; ++i)
        text += (i ? ",\"k" : "\"k") + QByteArray::number(i) + "\":" + QByteArray::number(i);
    return text + "}";
}

} // namespace

TEST(JsonParse, BoundsTheNesting) {
    // The limit itself is still accepted; one level more is refused.
    EXPECT_NO_THROW(parseJson(nested(kMaxJsonDepth, '[', ']')));
    EXPECT_THROW(parseJson(nested(kMaxJsonDepth + 1, '[', ']')), JsonFormatError);

    QByteArray deepObject;
    for (int i = 0; i < 60000; ++i)
        deepObject += "{\"a\":";
    deepObject += "1" + QByteArray(60000, '}');
    for (const QByteArray& hostile : {nested(60000, '[', ']'), deepObject}) {
        try {
            parseJson(hostile);
            ADD_FAILURE() << "a document nested 60,000 deep was accepted";
        } catch (const JsonFormatError& error) {
            // Both texts are well formed, and the message is checked to make sure that depth was
            // the reason for the refusal.
            EXPECT_NE(std::string(error.what()).find("nested deeper"), std::string::npos) << error.what();
        }
    }
}

TEST(JsonParse, RefusesATextOverTheSizeLimit) {
    QByteArray huge(kMaxJsonBytes + 1, ' ');
    // A digit followed by spaces is valid JSON, so only its length can get this text refused.
    huge[0] = '1';
    EXPECT_THROW(parseJson(huge), JsonFormatError);
}

TEST(JsonParse, ReadsLoneSurrogatesAsReplacementCharacters) {
    const struct {
        const char* json;
        const char16_t* expected;
    } cases[] = {
        {R"("\ud83d")", u"\uFFFD"},
        {R"("a\udc00b")", u"a\uFFFDb"},
        {R"("\ud83d\u0041")", u"\uFFFDA"},
        {R"("\ud83d\ud83d\ude00")", u"\uFFFD\U0001F600"},
        {R"("\ud83d\ude00")", u"\U0001F600"},
        {R"("\\ud83d")", u"\\ud83d"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(jsonToQString(parseJson(c.json)), QString::fromUtf16(c.expected)) << c.json;
}

TEST(JsonParse, ReadsNumbersBeyondADoubleAsInfinities) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    // What counts is the whole value, not the exponent alone: 0.001e312 is 1e309 and too large,
    // 10e307 is 1e308 and fits, and 0e999 is zero. The largest finite double must come through
    // unchanged.
    const struct {
        QByteArray json;
        double expected;
    } cases[] = {
        {"1e400", inf},
        {"-1e400", -inf},
        {"1E+400", inf},
        {"1.8e308", inf},
        {"0.001e312", inf},
        {"1" + QByteArray(400, '0'), inf},
        {"1.7976931348623157e308", 1.7976931348623157e308},
        {"1e-400", 0},
        {"10e307", 1e308},
        {"0e999", 0},
    };
    for (const auto& c : cases) {
        const Json value = parseJson("[" + c.json + "]").at(0);
        // Holds for the digit 1 with 400 zeros too: written as an integer, it still becomes a
        // floating-point value.
        ASSERT_TRUE(value.is_number_float()) << c.json.left(20).toStdString();
        EXPECT_EQ(value.get<double>(), c.expected) << c.json.left(20).toStdString();
    }
}

// One bad value costs its own field only, not the page that carries it.
TEST(JsonParse, OneBadValueLeavesTheRestOfAPageReadable) {
    QByteArray page = "[";
    for (int i = 0; i < 200; ++i)
        page += (i ? "," : "") + QByteArray(R"({"id":"m)") + QByteArray::number(i) +
                (i == 7 ? R"(","content":"\ud83d","reply_count":1e400})" : R"(","content":"hi"})");
    const Json messages = parseJson(page + "]");
    ASSERT_EQ(messages.size(), 200u);
    EXPECT_EQ(ChatMessage::fromJson(messages.at(7)).content, QStringLiteral("\uFFFD"));
    EXPECT_TRUE(std::isinf(messages.at(7).at("reply_count").get<double>()));
    // The last message shows that reading went on to the end of the page after the odd one.
    EXPECT_EQ(ChatMessage::fromJson(messages.at(199)).content, QStringLiteral("hi"));
}

TEST(JsonParse, KeepsKeyOrderAndTakesTheLastOfRepeatedKeys) {
    for (int size : {3, 100}) {
        QByteArray text = objectWithKeys(size);
        // Takes off the closing brace so that a second k1 can be added. With size 3 the text ends
        // in "k2":2,"k1":"again"} and must still read as three members, in the order k0, k1, k2.
        text.chop(1);
        text += R"(,"k1":"again"})";
        const Json object = parseJson(text);
        ASSERT_EQ(object.size(), std::size_t(size));
        EXPECT_EQ(object.begin().key(), "k0");
        EXPECT_EQ((++object.begin()).key(), "k1") << "the repeated key keeps its first place";
        EXPECT_EQ(object.at("k1"), "again");
        EXPECT_EQ(object.at("k" + std::to_string(size - 1)), size - 1);
    }
}

// A quadratic insert would make 100,000 keys sixteen times as slow as four times 25,000.
TEST(JsonParse, ObjectsWithManyKeysParseInLinearTime) {
    belmiq::testing::keepFreedMemoryInProcess();
    const QByteArray quarter = objectWithKeys(25000);
    const QByteArray whole = objectWithKeys(100000);
    // An untimed first run, so that the measurements do not include first-use costs.
    parseJson(whole);
    const auto [quarters, once] = belmiq::testing::fastestNs(
        [&] {
            for (int i = 0; i < 4; ++i)
                parseJson(quarter);
        },
        [&] { parseJson(whole); });
    // Both sides parse 100,000 keys in all, so linear time gives a ratio near 1. Quadratic time
    // would give about 4, as 100,000 squared is four times 4 x 25,000 squared; 2.5 lies between
    // the two.
    EXPECT_LT(double(once) / double(quarters), 2.5)
        << once / 1000 << " us for 100,000 keys, " << quarters / 1000 << " us for 4 x 25,000";
}

// A list cut keeps the last elements of one top-level list in their order and leaves every
// other value, nested lists of the same name included, as it is.
TEST(JsonParse, AListCutKeepsTheLastElementsOfThatListOnly) {
    // The cut keeps three elements and counts a nested list or object as one. When "m" is
    // repeated, the cut applies to the last one: [5,6,7,8,9] leaves [7,8,9]. An "m" that is no
    // list, or sits below the top level, is left whole.
    const struct {
        const char* text;
        const char* kept;
    } cases[] = {
        {R"({"m":[1,2,3,4,5,6,7]})", R"({"m":[5,6,7]})"},
        {R"({"m":[1,2,3,4,5,6]})", R"({"m":[4,5,6]})"},
        {R"({"m":[1,2]})", R"({"m":[1,2]})"},
        {R"({"m":[]})", R"({"m":[]})"},
        {R"({"m":[{"a":[1,2,3,4]},[5,6,7,8],9,{"b":0}]})", R"({"m":[[5,6,7,8],9,{"b":0}]})"},
        {R"({"x":[1,2,3,4],"m":[1,2,3,4],"y":{"m":[1,2,3,4]}})",
         R"({"x":[1,2,3,4],"m":[2,3,4],"y":{"m":[1,2,3,4]}})"},
        {R"({"m":{"a":1,"b":2,"c":3,"d":4}})", R"({"m":{"a":1,"b":2,"c":3,"d":4}})"},
        {R"({"m":"text","n":[1,2,3,4]})", R"({"m":"text","n":[1,2,3,4]})"},
        {R"({"m":[1,2,3,4],"m":[5,6,7,8,9]})", R"({"m":[7,8,9]})"},
        {R"([[1,2,3,4],{"m":[1,2,3,4]}])", R"([[1,2,3,4],{"m":[1,2,3,4]}])"},
        {R"({"m":[1,2,3,4,"\ud800"]})", R"({"m":[3,4,"\ufffd"]})"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseJson(QByteArray(c.text), JsonListCut{"m", 3}), parseJson(QByteArray(c.kept)))
            << c.text;
}
