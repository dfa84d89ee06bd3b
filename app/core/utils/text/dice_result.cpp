/*
 * Turns a finished roll into its texts: the notation, the marker that messages carry and the hover
 * text. They are built from the stored values; nothing is summed or checked here.
 */
#include "core/utils/text/dice_result.h"

#include <QStringList>

namespace belmiq {

namespace {

// Zero gives an empty text, so a spec of 2d6 plus 0 is written 2d6. QString::number writes the
// minus itself, so positiveSign serves positive values only.
QString signedModifier(qint64 modifier, const QString& positiveSign) {
    if (modifier > 0)
        return positiveSign + QString::number(modifier);
    if (modifier < 0)
        return QString::number(modifier);
    return {};
}

QString joinedRolls(const QList<qint64>& rolls, const QString& separator) {
    QStringList parts;
    parts.reserve(rolls.size());
    for (qint64 roll : rolls)
        parts << QString::number(roll);
    return parts.join(separator);
}

} // namespace

QString DiceResult::notation() const {
    return QString::number(spec.count) + u'd' + QString::number(spec.sides) +
           signedModifier(spec.modifier, QStringLiteral("+"));
}

// The rolls are joined without spaces because DiceRoller::markerRe takes only digits and commas
// between the brackets.
QString DiceResult::toMarker() const {
    return QStringLiteral("::roll:") + notation() + QStringLiteral(":[") +
           joinedRolls(rolls, QStringLiteral(",")) + QStringLiteral("]:") + QString::number(total) +
           QStringLiteral("::");
}

QString DiceResult::breakdown() const {
    const QString modifier = signedModifier(spec.modifier, QStringLiteral("+"));
    return u'[' + joinedRolls(rolls, QStringLiteral(", ")) + u']' +
           (modifier.isEmpty() ? QString() : u' ' + modifier);
}

} // namespace belmiq
