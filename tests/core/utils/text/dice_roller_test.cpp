/*
 * Checks dice rolls from typed notation to the marker text that carries a result inside a message,
 * and back again. Notation is parsed to a spec, a spec is rolled against a random source, and the
 * result is written as a marker that a reader accepts only if its numbers agree. Scripted sources
 * replace the random one wherever exact values matter. The last test covers rolls whose text
 * depends on who is looking.
 */
#include "core/utils/text/dice_roller.h"
#include "core/utils/text/hidden_roll.h"
#include "core/utils/text/text_keys.h"
#include "tests/core/utils/text/markup_test_support.h"
#include "tests/support/case_name.h"

#include <deque>
#include <gtest/gtest.h>

using namespace belmiq;

namespace {

// Each case sets exactly one of spec and failureKey: a notation either parses or has a reason why
// not.
struct NotationCase {
    QString notation;
    std::optional<DiceSpec> spec;
    std::optional<QString> failureKey;
};

void PrintTo(const NotationCase& c, std::ostream* os) {
    *os << c.notation.toStdString();
}

class NotationCases : public ::testing::TestWithParam<NotationCase> {};

// Parsing and naming the failure are separate calls, so both run on the same notation to prove
// that they agree: a spec comes with no key, and a key comes with no spec.
TEST_P(NotationCases, ParsesOrNamesTheReason) {
    EXPECT_EQ(DiceRoller::parse(GetParam().notation), GetParam().spec);
    EXPECT_EQ(DiceRoller::parseFailureKey(GetParam().notation), GetParam().failureKey);
}

const QString kInvalid = text_keys::rollInvalidNotation.toString();
const QString kTooLarge = text_keys::rollTooLarge.toString();

INSTANTIATE_TEST_SUITE_P(
    Dice, NotationCases,
    ::testing::Values(
        NotationCase{"d20", DiceSpec{1, 20, 0}, std::nullopt},
        NotationCase{" 2D6 + 3 ", DiceSpec{2, 6, 3}, std::nullopt},
        NotationCase{"3d8-2", DiceSpec{3, 8, -2}, std::nullopt},
        NotationCase{"100d1000-1000", DiceSpec{100, 1000, -1000}, std::nullopt},
        NotationCase{"\u00A02d6\u3000", DiceSpec{2, 6, 0}, std::nullopt},
        NotationCase{"2d6 +- 3", std::nullopt, kInvalid}, NotationCase{"2x6", std::nullopt, kInvalid},
        NotationCase{"", std::nullopt, kInvalid}, NotationCase{"2d6\n", DiceSpec{2, 6, 0}, std::nullopt},
        NotationCase{"0d6", std::nullopt, kTooLarge}, NotationCase{"101d6", std::nullopt, kTooLarge},
        NotationCase{"2d1", std::nullopt, kTooLarge}, NotationCase{"2d1001", std::nullopt, kTooLarge},
        NotationCase{"2d6+1001", std::nullopt, kTooLarge},
        // Counts past 64 bits are past every limit, not one die or no modifier.
        NotationCase{"99999999999999999999d6", std::nullopt, kTooLarge},
        NotationCase{"2d6+99999999999999999999", std::nullopt, kTooLarge}),
    [](const auto& info) {
        // Test names must be unique within a suite and may hold only letters, digits and
        // underscores. The leading index keeps them distinct even for the empty notation or for
        // notations that differ only in signs and spaces.
        return belmiq::testing::caseName(std::to_string(info.index) + " " + info.param.notation.toStdString());
    });

// Hands out the given 32-bit values in order.
RandomSource sequence(std::deque<quint32> values) {
    // The lambda owns the queue and is mutable because each call removes a value. A test must
    // supply at least as many values as will be drawn, since front() on an empty deque is
    // undefined.
    return [values = std::move(values)]() mutable {
        const quint32 value = values.front();
        values.pop_front();
        return value;
    };
}

TEST(DiceRoller, RollsEachDieFromTheSourceAndAddsTheModifier) {
    // A die shows the drawn value modulo its sides, plus one: 0 gives 1, 5 gives 6, and 13 % 6 = 1
    // gives 2. The total is 1 + 6 + 2 - 2 = 7.
    const DiceResult result = DiceRoller::roll(DiceSpec{3, 6, -2}, sequence({0, 5, 13}));
    EXPECT_EQ(result.rolls, (QList<qint64>{1, 6, 2}));
    EXPECT_EQ(result.total, 7);
    EXPECT_EQ(result.toMarker(), QStringLiteral("::roll:3d6-2:[1,6,2]:7::"));
}

TEST(DiceRoller, NegativeTotalKeepsItsSign) {
    const DiceResult result = DiceRoller::roll(DiceSpec{1, 6, -3}, sequence({0}));
    EXPECT_EQ(result.toMarker(), QStringLiteral("::roll:1d6-3:[1]:-2::"));
}

TEST(DiceRoller, DrawsAreUnbiased) {
    // 2^32 is not a multiple of 6: values in the top partial range are drawn again.
    const quint32 biased = 0xFFFFFFFFu;
    EXPECT_EQ(uniformBelow(sequence({biased, 7}), 6), 1);
    EXPECT_EQ(uniformBelow(sequence({biased - 4}), 6), (biased - 4) % 6);
}

// No source is passed here, so the default one is used. Its values cannot be predicted, which is
// why only the bounds 1 and 20 are checked, over 400 dice.
TEST(DiceRoller, SystemSourceStaysInRange) {
    for (int i = 0; i < 200; ++i) {
        const DiceResult result = DiceRoller::roll(DiceSpec{2, 20, 0});
        for (qint64 roll : result.rolls) {
            EXPECT_GE(roll, 1);
            EXPECT_LE(roll, 20);
        }
    }
}

// Unset rolls mean that no valid marker is to be found in the text; total is then not compared.
struct MarkerCase {
    QString text;
    std::optional<QList<qint64>> rolls;
    qint64 total = 0;
};

void PrintTo(const MarkerCase& c, std::ostream* os) {
    *os << c.text.toStdString();
}

class MarkerCases : public ::testing::TestWithParam<MarkerCase> {};

// A marker is accepted only when it is consistent: the number of rolls matches the dice count, and
// rolls plus modifier equal the total, as in 3 + 4 + 1 = 8. It may stand in the middle of other
// text. Unlike typed notation, it needs a lower case d.
TEST_P(MarkerCases, ReadsValidMarkersOnly) {
    const std::optional<DiceResult> result = DiceRoller::parseMarker(GetParam().text);
    ASSERT_EQ(result.has_value(), GetParam().rolls.has_value());
    if (result) {
        EXPECT_EQ(result->rolls, *GetParam().rolls);
        EXPECT_EQ(result->total, GetParam().total);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Dice, MarkerCases,
    ::testing::Values(MarkerCase{"::roll:2d6+1:[3,4]:8::", QList<qint64>{3, 4}, 8},
                      MarkerCase{"::roll:2d6+1:[3,4]:9::", std::nullopt},
                      MarkerCase{"::roll:3d6:[3,4]:7::", std::nullopt},
                      MarkerCase{"::roll:2d6:[3,,4]:7::", QList<qint64>{3, 4}, 7},
                      MarkerCase{"::roll:2D6:[3,4]:7::", std::nullopt},
                      MarkerCase{"rolled ::roll:1d6-3:[1]:-2:: ok", QList<qint64>{1}, -2},
                      // Limits of the notation do not apply to markers.
                      MarkerCase{"::roll:1d5000:[4999]:4999::", QList<qint64>{4999}, 4999},
                      MarkerCase{"::roll:99999999999999999999d6:[1]:1::", std::nullopt},
                      // Sums wrap as on every client instead of overflowing.
                      MarkerCase{"::roll:2d6:[9223372036854775807,1]:-9223372036854775808::",
                                 QList<qint64>{9223372036854775807LL, 1},
                                 std::numeric_limits<qint64>::min()}),
    [](const auto& info) {
        return belmiq::testing::caseName(std::to_string(info.index) + " " + info.param.text.toStdString());
    });

// A zero modifier is left out of both texts, while a count of one is still written, as in
// "1d20+5". The results are built by hand from spec, rolls and total, so no rolling is involved.
TEST(DiceResult, NotationAndBreakdown) {
    EXPECT_EQ((DiceResult{{2, 6, 0}, {3, 4}, 7}).notation(), QStringLiteral("2d6"));
    EXPECT_EQ((DiceResult{{1, 20, 5}, {3}, 8}).notation(), QStringLiteral("1d20+5"));
    EXPECT_EQ((DiceResult{{2, 6, 1}, {3, 4}, 8}).breakdown(), QStringLiteral("[3, 4] +1"));
    EXPECT_EQ((DiceResult{{2, 6, 0}, {3, 4}, 7}).breakdown(), QStringLiteral("[3, 4]"));
    EXPECT_EQ((DiceResult{{3, 8, -2}, {1, 2, 3}, 4}).breakdown(), QStringLiteral("[1, 2, 3] -2"));
}

TEST(HiddenRoll, ShownToAuthorAndGameMasterOnly) {
    // Wraps the key in angle brackets, so an expected "<dnd_hidden_roll>" proves that the text was
    // looked up by its key.
    const Translate translate = [](const QString& key) { return QStringLiteral("<%1>").arg(key); };
    const QString roll = QStringLiteral("[dmroll:gm1]\U0001F3B2 1d20: **15**");
    const QString unlocked = QStringLiteral("\U0001F512 \U0001F3B2 1d20: **15**");
    // The true flag unlocks the roll even though "u2" is not the id in the brackets. The next call
    // unlocks it through the matching id alone.
    EXPECT_EQ(dmRollDisplay(roll, true, QStringLiteral("u2"), translate), unlocked);
    EXPECT_EQ(dmRollDisplay(roll, false, QStringLiteral("gm1"), translate), unlocked);
    EXPECT_EQ(dmRollDisplay(roll, false, QStringLiteral("u2"), translate),
              QStringLiteral("<dnd_hidden_roll>"));
    EXPECT_EQ(dmRollDisplay(roll, false, std::nullopt, translate), QStringLiteral("<dnd_hidden_roll>"));
    EXPECT_EQ(dmRollDisplay(QStringLiteral("[dmroll:]x"), true, std::nullopt, translate),
              QStringLiteral("\U0001F512 x"));
    // An empty game master id is nobody's id, not a match for a viewer whose id is not known yet.
    EXPECT_EQ(dmRollDisplay(QStringLiteral("[dmroll:]x"), false, QStringLiteral(""), translate),
              QStringLiteral("<dnd_hidden_roll>"));
    // The prefix counts only at the very start of the text and with its closing bracket. Otherwise
    // the text comes back unchanged, for every viewer.
    EXPECT_EQ(dmRollDisplay(QStringLiteral(" [dmroll:gm1]x"), false, std::nullopt, translate),
              QStringLiteral(" [dmroll:gm1]x"));
    EXPECT_EQ(dmRollDisplay(QStringLiteral("[dmroll:gm1 x"), false, std::nullopt, translate),
              QStringLiteral("[dmroll:gm1 x"));
}

} // namespace
