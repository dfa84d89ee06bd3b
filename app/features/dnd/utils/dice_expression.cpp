/*
 * Picks dice and constants out of free text and rolls them with draws from a RandomSource.
 * rollExpr narrows the result of rollExprFull, which gets its dice from rollDie, so the same seed
 * and text give the same faces.
 */
#include "features/dnd/utils/dice_expression.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <limits>
#include <memory>

namespace belmiq {

RandomSource freshDiceRandom() {
    return seededDiceRandom(QRandomGenerator::global()->generate64());
}

// Copies of the returned function share one generator through the shared_ptr, so they continue a
// single sequence and do not restart it.
RandomSource seededDiceRandom(quint64 seed) {
    auto generator = std::make_shared<QRandomGenerator64>(seed);
    return [generator] { return quint32(generator->generate()); };
}

// The sum turns a draw of 0 to 5 into 1 to 6 for a d6; sides must be at least 1.
qint64 rollDie(const RandomSource& random, qint64 sides) {
    return uniformBelow(random, sides) + 1;
}

DiceExpressionRoll rollExprFull(const QString& expression, const RandomSource& random) {
    // The alternatives are tried in order: with the plain number first, "2d6" would be read as the
    // constant 2 and then a d6.
    static const QRegularExpression term(QStringLiteral(R"(([+-]?)\s*(?:(\d+)d(\d+)|d(\d+)|(\d+)))"));
    DiceExpressionRoll result;
    QStringList pieces;
    // Digits beyond what fits are read as "too large" and skipped with the term.
    const auto number = [](const QString& digits) {
        bool ok = false;
        const qint64 value = digits.toLongLong(&ok);
        return ok ? value : std::numeric_limits<qint64>::max();
    };
    int terms = 0;
    // Skipped terms count towards the limit too, since continue still runs ++terms.
    for (auto it = term.globalMatch(expression); it.hasNext() && terms < kMaxExpressionTerms; ++terms) {
        const QRegularExpressionMatch match = it.next();
        const bool minus = match.captured(1) == u"-";
        if (match.hasCaptured(5)) {
            const qint64 n = number(match.captured(5));
            if (n > kMaxExpressionConstant)
                continue;
            result.total += minus ? -n : n;
            pieces << (minus ? QStringLiteral("\u2212") : QStringLiteral("+")) + QString::number(n);
            continue;
        }
        const bool counted = match.hasCaptured(2);
        const qint64 sides = number(match.captured(counted ? 3 : 4));
        if (sides < 1 || sides > kMaxExpressionSides)
            continue;
        const qint64 count = counted ? number(match.captured(2)) : 1;
        // Checked before rolling, so a term is rolled whole or not at all: after 950 dice a 100d6
        // is skipped, but a later 50d6 still fits.
        if (count > kMaxExpressionDice || result.rolls.size() + count > kMaxExpressionTotalDice)
            continue;
        qint64 sum = 0;
        QStringList faces;
        for (qint64 i = 0; i < count; ++i) {
            const qint64 face = rollDie(random, sides);
            sum += face;
            faces << QString::number(face);
            result.rolls << face;
        }
        result.total += minus ? -sum : sum;
        pieces << QStringLiteral("%1d%2:[%3]").arg(count).arg(sides).arg(faces.join(u','));
        result.lastDieSize = sides;
    }
    result.breakdown = pieces.join(u' ');
    return result;
}

std::pair<qint64, QString> rollExpr(const QString& expression, const RandomSource& random) {
    DiceExpressionRoll roll = rollExprFull(expression, random);
    return {roll.total, std::move(roll.breakdown)};
}

} // namespace belmiq
