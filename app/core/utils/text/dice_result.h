#pragma once

#include <QList>
#include <QString>

namespace belmiq {

// A dice notation: `count` dice of `sides` faces plus `modifier`.
struct DiceSpec {
    qint64 count = 1;
    qint64 sides = 0;
    qint64 modifier = 0;

    bool operator==(const DiceSpec&) const = default;
};

// One roll of a DiceSpec: the faces in rolling order and their sum plus the modifier.
struct DiceResult {
    DiceSpec spec;
    QList<qint64> rolls;
    qint64 total = 0;

    // "2d6", "1d20+5", "3d8-2".
    QString notation() const;
    // The marker other clients turn into a roll chip: "::roll:2d6+1:[3,4]:8::".
    QString toMarker() const;
    // The chip's hover text: "[3, 4] +1".
    QString breakdown() const;

    bool operator==(const DiceResult&) const = default;
};

} // namespace belmiq
