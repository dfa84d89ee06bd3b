/*
 * Reads dice notation, rolls it and reads roll markers back out of text. parse and parseFailureKey
 * both go through readNotation, so they agree on what is accepted; the resulting spec goes to
 * roll, which draws its dice from the given random source. parseMarker rebuilds a result from text
 * and recomputes the total with the same wrappingTotal as roll.
 */
#include "core/utils/text/dice_roller.h"

#include "core/utils/text/ecma_regex.h"
#include "core/utils/text/text_keys.h"

#include <QRandomGenerator>

namespace belmiq {

namespace {

// A number too large for 64 bits reads as none.
std::optional<qint64> readInteger(QStringView digits) {
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// Space is allowed around the whole notation and around the sign, but not beside the d: "2d6 + 1"
// matches, "2 d6" does not.
const QRegularExpression& notationRe() {
    static const QRegularExpression re = ecma_regex::compile(
        QStringLiteral("^[%1]*(\\d+)?[dD](\\d+)[%1]*([+-][%1]*\\d+)?[%1]*\\z").arg(ecma_regex::kSpaceClass));
    return re;
}

// tooLarge means well-formed text outside the limits, which includes values that are too small,
// such as 0d6 or 2d1.
enum class NotationCheck { valid, invalid, tooLarge };

struct ReadNotation {
    NotationCheck check = NotationCheck::invalid;
    DiceSpec spec;
};

bool withinLimits(const DiceSpec& spec) {
    return spec.count >= 1 && spec.count <= DiceRoller::kMaxCount && spec.sides >= 2 &&
           spec.sides <= DiceRoller::kMaxSides && spec.modifier >= -DiceRoller::kMaxModifier &&
           spec.modifier <= DiceRoller::kMaxModifier;
}

ReadNotation readNotation(QStringView notation) {
    // The match refers to the Subject's text, so the Subject has to live until the last capture is
    // read.
    const ecma_regex::Subject subject(notation);
    const auto match = ecma_regex::matchFrom(notationRe(), subject.view());
    if (!match.hasMatch())
        return {};
    // A number past 64 bits is past every limit, so it is refused as too large.
    const auto count = match.hasCaptured(1) ? readInteger(match.capturedView(1)) : std::optional<qint64>(1);
    const auto sides = readInteger(match.capturedView(2));
    std::optional<qint64> modifier = 0;
    if (match.hasCaptured(3)) {
        // "+ 1" becomes "+1", since toLongLong takes a sign but no space after it.
        QString signedDigits = match.captured(3);
        signedDigits.removeIf([](QChar c) { return !c.isDigit() && c != u'+' && c != u'-'; });
        modifier = readInteger(signedDigits);
    }
    if (!count || !sides || !modifier)
        return {NotationCheck::tooLarge, {}};
    const DiceSpec spec{*count, *sides, *modifier};
    return {withinLimits(spec) ? NotationCheck::valid : NotationCheck::tooLarge, spec};
}

// Sums as every client does: 64-bit two's complement, wrapping instead of overflowing.
qint64 wrappingTotal(const QList<qint64>& rolls, qint64 modifier) {
    // Unsigned arithmetic wraps where signed overflow would be undefined. A negative modifier
    // still works: -2 becomes 2^64 - 2, and adding the rolls 3 and 4 wraps round to 5.
    quint64 sum = quint64(modifier);
    for (qint64 roll : rolls)
        sum += quint64(roll);
    return qint64(sum);
}

} // namespace

RandomSource systemRandomSource() {
    return [] { return QRandomGenerator::system()->generate(); };
}

qint64 uniformBelow(const RandomSource& random, qint64 bound) {
    if (bound <= 1)
        return 0;
    constexpr quint64 kRange = quint64(1) << 32;
    // The largest multiple of bound within 2^32. For bound 6 the remainder is 4, so limit is
    // 4294967292 and the top four values are drawn again; otherwise 0 to 3 would come up slightly
    // more often. The bound must not exceed 2^32, or limit would be 0 and the loop would never
    // end.
    const quint64 limit = kRange - kRange % quint64(bound);
    for (;;) {
        const quint64 value = random();
        if (value < limit)
            return qint64(value % quint64(bound));
    }
}

const QRegularExpression& DiceRoller::markerRe() {
    static const QRegularExpression re =
        ecma_regex::compile(QStringLiteral("::roll:(\\d+)d(\\d+)([+-]\\d+)?:\\[([\\d,]+)\\]:(-?\\d+)::"));
    return re;
}

std::optional<DiceSpec> DiceRoller::parse(QStringView notation) {
    const ReadNotation read = readNotation(notation);
    if (read.check != NotationCheck::valid)
        return std::nullopt;
    return read.spec;
}

std::optional<QString> DiceRoller::parseFailureKey(QStringView notation) {
    switch (readNotation(notation).check) {
    case NotationCheck::valid:
        return std::nullopt;
    case NotationCheck::tooLarge:
        return text_keys::rollTooLarge.toString();
    case NotationCheck::invalid:
        break;
    }
    return text_keys::rollInvalidNotation.toString();
}

DiceResult DiceRoller::roll(const DiceSpec& spec, const RandomSource& random) {
    DiceResult result{spec, {}, 0};
    result.rolls.reserve(spec.count);
    for (qint64 die = 0; die < spec.count; ++die)
        result.rolls << uniformBelow(random, spec.sides) + 1;
    result.total = wrappingTotal(result.rolls, spec.modifier);
    return result;
}

std::optional<DiceResult> DiceRoller::parseMarker(QStringView text) {
    const ecma_regex::Subject subject(text);
    const auto match = ecma_regex::matchFrom(markerRe(), subject.view());
    if (!match.hasMatch())
        return std::nullopt;
    const auto count = readInteger(match.capturedView(1));
    const auto sides = readInteger(match.capturedView(2));
    const auto total = readInteger(match.capturedView(5));
    if (!count || !sides || !total)
        return std::nullopt;
    const qint64 modifier = match.hasCaptured(3) ? readInteger(match.capturedView(3)).value_or(0) : 0;
    QList<qint64> rolls;
    for (QStringView piece : match.capturedView(4).split(u',')) {
        if (const auto roll = readInteger(piece))
            rolls << *roll;
    }
    // The numbers of a marker must agree with each other: 2d6+1 with [3,4] and 8 passes, since 3 +
    // 4 + 1 = 8, while a total of 9 or a third roll gives none.
    if (rolls.size() != *count || wrappingTotal(rolls, modifier) != *total)
        return std::nullopt;
    return DiceResult{{*count, *sides, modifier}, rolls, *total};
}

} // namespace belmiq
