/*
 * Places a Sparks total on a ladder of levels. A ladder is either the shared default or a copy
 * with a community's thresholds, and the lookups take it as a plain list, so both kinds go through
 * the same code. sparksLevelProgress() combines the level reached and the next one into a
 * fraction.
 */
#include "shared/utils/sparks_levels.h"

#include "core/l10n/translations.h"

#include <algorithm>

namespace belmiq {

QString SparksLevel::name() const {
    return l10n::tr(QStringLiteral("sparks_level_") + QString::number(level));
}

const QList<SparksLevel>& defaultSparksLevels() {
    static const QList<SparksLevel> levels = {
        {1, 50, QColor(0xFFFFB74D), PeopleIcon::sparkles},
        {2, 100, QColor(0xFFFF7043), PeopleIcon::fire},
        {3, 250, QColor(0xFFCD7F32), PeopleIcon::medal},
        {4, 500, QColor(0xFFC7D0DC), PeopleIcon::medal},
        {5, 1000, QColor(0xFFE8C98A), PeopleIcon::premium},
        {6, 2500, QColor(0xFF34D399), PeopleIcon::hexagon},
        {7, 5000, QColor(0xFF7DD3FC), PeopleIcon::diamond},
        {8, 10000, QColor(0xFFFF4D6D), PeopleIcon::hotFlame},
    };
    return levels;
}

std::optional<SparksLevel> defaultSparksLevel(qint64 number) {
    if (number < 1 || number > 8)
        return std::nullopt;
    // Level numbers start at 1 and list positions at 0, so level 3 is at index 2.
    return defaultSparksLevels()[int(number) - 1];
}

const QList<SparksLevel>& sparksLevelsWith(const std::optional<QList<qint64>>& thresholds,
                                           QList<SparksLevel>& storage) {
    // The result refers either to the static defaults or to `storage`, so the caller must keep
    // `storage` alive and unchanged while using it.
    if (!thresholds || thresholds->size() != 8)
        return defaultSparksLevels();
    storage = defaultSparksLevels();
    for (int i = 0; i < 8; ++i)
        storage[i].threshold = (*thresholds)[i];
    return storage;
}

std::optional<SparksLevel> sparksLevelFor(qint64 total, const QList<SparksLevel>& levels) {
    // Stays empty when the total is below every threshold, as 49 is on the default ladder.
    std::optional<SparksLevel> reached;
    for (const SparksLevel& level : levels)
        if (level.threshold <= total)
            reached = level;
    return reached;
}

std::optional<SparksLevel> sparksNextLevel(qint64 total, const QList<SparksLevel>& levels) {
    for (const SparksLevel& level : levels)
        if (level.threshold > total)
            return level;
    return std::nullopt;
}

double sparksLevelProgress(qint64 total, const QList<SparksLevel>& levels) {
    const std::optional<SparksLevel> next = sparksNextLevel(total, levels);
    if (!next)
        return 1;
    const std::optional<SparksLevel> reached = sparksLevelFor(total, levels);
    const qint64 base = reached ? reached->threshold : 0;
    // On the default ladder a total of 175 lies between 100 and 250, which gives 75 / 150 = 0.5.
    // Below the first level the base is 0, so 25 of 50 is 0.5 too. The clamp keeps a negative
    // total at 0.
    return std::clamp(double(total - base) / double(next->threshold - base), 0.0, 1.0);
}

SparksPackLook sparksPackLook(int index) {
    static const SparksPackLook looks[] = {{QColor(0xFFFFB74D), SparksPackLayout::single},
                                           {QColor(0xFFFF7043), SparksPackLayout::handful},
                                           {QColor(0xFFE8C98A), SparksPackLayout::pile},
                                           {QColor(0xFFFF4D6D), SparksPackLayout::burst}};
    return looks[std::clamp(index, 0, 3)];
}

} // namespace belmiq
