#pragma once

#include "core/utils/text/dice_result.h"

#include <QRegularExpression>
#include <QString>
#include <QStringView>
#include <functional>
#include <optional>

namespace belmiq {

// 32 uniformly random bits per call.
using RandomSource = std::function<quint32()>;

// The system's cryptographically secure generator.
RandomSource systemRandomSource();

// A number from 0 to bound - 1, every value equally likely (rejects the biased tail of the range).
qint64 uniformBelow(const RandomSource& random, qint64 bound);

// Dice notation ("2d6+1"), rolls and the roll markers messages carry.
class DiceRoller {
public:
    static constexpr qint64 kMaxCount = 100;
    static constexpr qint64 kMaxSides = 1000;
    static constexpr qint64 kMaxModifier = 1000;

    // Groups: 1 count, 2 sides, 3 signed modifier (optional), 4 the rolls, 5 the total.
    static const QRegularExpression& markerRe();

    // None when the text is no notation or exceeds 100 dice, 1000 sides or a modifier of +-1000.
    static std::optional<DiceSpec> parse(QStringView notation);
    // Translation key of the reason `parse` refuses the text; none when it accepts it.
    static std::optional<QString> parseFailureKey(QStringView notation);

    // Rolls a spec that `parse` accepted.
    static DiceResult roll(const DiceSpec& spec, const RandomSource& random = systemRandomSource());

    // The roll of the first marker in the text, when its rolls match the count and add up to the total.
    static std::optional<DiceResult> parseMarker(QStringView text);
};

} // namespace belmiq
