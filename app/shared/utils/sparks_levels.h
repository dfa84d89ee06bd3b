#pragma once

#include "shared/widgets/people_icons.h"

#include <QColor>
#include <QList>
#include <QString>
#include <optional>

namespace belmiq {

// One rung of a community's supporter ladder: reached once a member's Sparks given there reach
// the threshold. Number, colour and glyph are fixed; a community sets thresholds only.
struct SparksLevel {
    int level = 0;
    qint64 threshold = 0;
    QColor color;
    PeopleIcon icon = PeopleIcon::sparkles;

    // The translation of "sparks_level_" and the number.
    QString name() const;
    bool operator==(const SparksLevel&) const = default;
};

// The eight default levels, from "Spark" (50) to "Phoenix" (10000).
const QList<SparksLevel>& defaultSparksLevels();
// The default level of that number (1..8), for rows that know only a member's level number.
std::optional<SparksLevel> defaultSparksLevel(qint64 number);
// A community's ladder: the default one itself unless exactly eight thresholds are given, which
// then replace the defaults' in order, unchecked.
const QList<SparksLevel>& sparksLevelsWith(const std::optional<QList<qint64>>& thresholds,
                                           QList<SparksLevel>& storage);
// The last level whose threshold is at most the total, visiting every level.
std::optional<SparksLevel> sparksLevelFor(qint64 total, const QList<SparksLevel>& levels);
// The first level whose threshold is above the total.
std::optional<SparksLevel> sparksNextLevel(qint64 total, const QList<SparksLevel>& levels);
// How far from the level reached (or 0) to the next one, 0..1; 1 at the top.
double sparksLevelProgress(qint64 total, const QList<SparksLevel>& levels);

// How a Sparks pack tier is drawn.
enum class SparksPackLayout { single, handful, pile, burst };
struct SparksPackLook {
    QColor color;
    SparksPackLayout layout;
};
// The look of tier 0..3; other indices are clamped.
SparksPackLook sparksPackLook(int index);

} // namespace belmiq
