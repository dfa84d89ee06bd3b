#pragma once

#include "core/utils/text/dice_roller.h"

#include <QList>
#include <QString>

namespace belmiq {

// A lenient roll of a dice expression such as "1d8+3" or "2d6 + 1d4 - 1": the terms it knows
// are picked out of any text, the rest is skipped.
struct DiceExpressionRoll {
    qint64 total = 0;
    QString breakdown;      // "2d6:[3,5] 1d4:[2] −1"
    QList<qint64> rolls;    // every die, in rolling order
    qint64 lastDieSize = 0; // sides of the last dice term rolled
};

// Bounds of one term; a dice term beyond them, or a constant beyond its own, is skipped like
// a "d0", so a typed "999999d999999" neither freezes the app nor fills its memory.
inline constexpr qint64 kMaxExpressionDice = 100;
inline constexpr qint64 kMaxExpressionSides = 1000;
inline constexpr qint64 kMaxExpressionConstant = 1'000'000;
// Bounds of a whole expression, which may come from another member's sheet: terms past the
// first kMaxExpressionTerms are not read, and a dice term that would take the roll past
// kMaxExpressionTotalDice is skipped like one past its own bounds.
inline constexpr int kMaxExpressionTerms = 64;
inline constexpr qint64 kMaxExpressionTotalDice = 1000;

// A generator for one roll: non-cryptographic, freshly seeded.
RandomSource freshDiceRandom();
// A generator replaying the same draws for one seed (tests, shared results).
RandomSource seededDiceRandom(quint64 seed);
// 1..sides.
qint64 rollDie(const RandomSource& random, qint64 sides);

DiceExpressionRoll rollExprFull(const QString& expression, const RandomSource& random);
std::pair<qint64, QString> rollExpr(const QString& expression, const RandomSource& random);

} // namespace belmiq
