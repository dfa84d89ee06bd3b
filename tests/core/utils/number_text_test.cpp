/*
 * Table-driven tests pin how doubles turn into text and how text turns into integers. Finite
 * doubles are also parsed back and must give the very same value, so the text may be short but may
 * not lose a bit. For integers the expected value is an optional, and an empty one means that the
 * text was refused as a whole.
 */
#include "core/utils/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace belmiq;

TEST(DoubleToText, WritesTheShortestRoundTripForm) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {1.0, "1.0"},
        {0.35, "0.35"},
        {-40.0, "-40.0"},
        {0.1 + 0.2, "0.30000000000000004"},
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {123456.789, "123456.789"},
        {1e20, "100000000000000000000.0"},
        {1e21, "1e+21"},
        {1.5e300, "1.5e+300"},
        {0.000001, "0.000001"},
        {1.5e-7, "1.5e-7"},
        {1e-7, "1e-7"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {std::numeric_limits<double>::infinity(), "Infinity"},
        {-std::numeric_limits<double>::infinity(), "-Infinity"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(doubleToText(c.value), QString::fromLatin1(c.text));
        // NaN compares unequal even to itself, so the way back is checked for finite values alone.
        // Since -0.0 == 0.0, the sign of zero is held by the text comparison above.
        if (std::isfinite(c.value)) {
            EXPECT_EQ(doubleToText(c.value).toDouble(), c.value);
        }
    }
}

TEST(ParseInteger, AcceptsSignsHexadecimalAndSurroundingSpace) {
    const struct {
        const char* text;
        std::optional<qint64> value;
    } cases[] = {
        {"42", 42},
        {"  -17\t", -17},
        {"+8", 8},
        {"0x1F", 31},
        {"0Xff", 255},
        {"-0x10", -16},
        {"007", 7},
        {"9223372036854775807", std::numeric_limits<qint64>::max()},
        {"-9223372036854775808", std::numeric_limits<qint64>::min()},
        {"9223372036854775808", std::nullopt},
        {"0x", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"1.5", std::nullopt},
        {"1e3", std::nullopt},
        {"12abc", std::nullopt},
        {"1 2", std::nullopt},
        {"0xG", std::nullopt},
        {"٣", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Read as UTF-8 because one row holds a digit outside ASCII; it must reach the parser as
        // that one character and be refused.
        EXPECT_EQ(parseInteger(QString::fromUtf8(c.text)), c.value);
    }
}
