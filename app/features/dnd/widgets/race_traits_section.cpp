/*
 * Turns a race and an optional subrace into one flat list of traits, then lays it out as a heading
 * and a name label for each, with a hidden description label where an index exists. Each such
 * label is filled by its own describe() coroutine, so the texts can arrive in any order while the
 * names keep theirs.
 */
#include "features/dnd/widgets/race_traits_section.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/utils/spawn.h"
#include "features/dnd/services/srd_service.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace belmiq {

namespace {

// QStringList::value gives an empty string past the end, so the index list may be shorter: three
// names with two indexes leave the third trait with an empty index, which the constructor shows
// without a lookup.
void addPaired(QList<RaceTraitsSection::Trait>& into, const QStringList& names, const QStringList& indexes) {
    for (qsizetype i = 0; i < names.size(); ++i)
        into.append({names[i], indexes.value(i)});
}

} // namespace

QList<RaceTraitsSection::Trait> RaceTraitsSection::of(const SrdRace& race, const SrdSubrace* subrace) {
    QList<Trait> traits;
    addPaired(traits, race.traits, race.traitIndexes);
    if (subrace)
        addPaired(traits, subrace->traits, subrace->traitIndexes);
    return traits;
}

RaceTraitsSection::RaceTraitsSection(QList<Trait> traits, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("race_traits"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* heading = new QLabel(l10n::tr(QStringLiteral("dndcreate_racial_traits")));
    heading->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 13px;"));
    column->addWidget(heading);
    for (const Trait& trait : traits) {
        column->addSpacing(4);
        auto* name = new QLabel(trait.name);
        name->setObjectName(QStringLiteral("race_trait_name"));
        name->setWordWrap(true);
        name->setStyleSheet(QStringLiteral("font-weight: 600; font-size: 13px;"));
        column->addWidget(name);
        if (trait.index.isEmpty())
            continue;
        auto* description = new QLabel;
        description->setObjectName(QStringLiteral("race_trait_desc_") + trait.index);
        description->setWordWrap(true);
        description->setStyleSheet(
            QStringLiteral("font-size: 12px; color: %1;").arg(AppColors::textSecondary().name()));
        description->hide();
        column->addWidget(description);
        // Answered from the reference's cache when the summary is built again.
        spawn(describe(trait.index, description), this, QStringLiteral("describing a race trait"));
    }
}

// The index is taken by value because the coroutine can outlive the loop that starts it. The label
// is watched by a QPointer, as the section may be destroyed during the wait; a missing or empty
// text leaves it hidden.
QCoro::Task<> RaceTraitsSection::describe(QString index, QLabel* description) {
    QPointer<QLabel> label(description);
    const std::optional<QString> text = co_await SrdService::traitDesc(index);
    if (!label || !text || text->isEmpty())
        co_return;
    label->setText(*text);
    label->show();
}

} // namespace belmiq
