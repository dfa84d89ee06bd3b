#pragma once

#include "core/utils/json.h"
#include "features/dnd/services/srd_service.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include <utility>

namespace belmiq {

struct Weapon5e;

// Everything the creation wizard's steps pick; the wizard view shows and edits it, the
// functions below check it and turn it into the new character's sheet document.
struct WizardPicks {
    enum class AbilityMode { array, roll, manual };

    QString name;
    std::optional<SrdRace> race;
    std::optional<SrdSubrace> subrace;
    std::optional<SrdClass> charClass;
    std::optional<SrdBackground> background;
    QString alignment;
    // Ordered sets, in pick order.
    QStringList skills;
    QStringList raceSkills;
    QStringList languages;
    AbilityMode abilityMode = AbilityMode::array;
    QList<qint64> pool{15, 14, 13, 12, 10, 8};
    std::optional<QList<qint64>> rolled;
    QMap<QString, int> assign{{"str", 0}, {"dex", 1}, {"con", 2}, {"int", 3}, {"wis", 4}, {"cha", 5}};
    QHash<QString, QString> manual;
    // Choice position to option position, in the order the choices were first answered.
    QList<std::pair<int, int>> equipChoice;
    QHash<int, QString> weaponPick;
    std::optional<QList<SrdSpellRef>> spells; // none: not loaded
    QStringList cantrips;
    QStringList pickedSpells;

    QString classIndex() const { return charClass ? charClass->index : QString(); }
    std::optional<int> optionOf(int choice) const;
    void setOption(int choice, int option);
    // Race, class and background picks with the picks that depend on them dropped.
    void pickRace(const SrdRace& picked);
    void toggleSubrace(const SrdSubrace& picked);
    void pickClass(const SrdClass& picked);
    void toggleBackground(const SrdBackground& picked);
    // Gives position `position` of the pool to `ability`, swapping with its holder.
    void assignPosition(const QString& ability, int position);
    void setMode(AbilityMode mode, const std::function<qint64(qint64)>& rollDie);
    void roll(const std::function<qint64(qint64)>& rollDie);
};

namespace wizard {

inline constexpr int kStepCount = 8;

// Cantrips and 1st-level spells a new character of the class picks; none: no spells step.
std::optional<std::pair<int, int>> spellStart(const QString& classIndex);
bool hasSpellStep(const WizardPicks& picks);
int lastStep(const WizardPicks& picks);
bool isPreparedClass(const QString& classIndex);
bool fullListCaster(const QString& classIndex);
qint64 spellPickLimit(const WizardPicks& picks);

qint64 baseScore(const WizardPicks& picks, const QString& ability);
qint64 bonus(const WizardPicks& picks, const QString& ability);
qint64 finalScore(const WizardPicks& picks, const QString& ability);
qint64 mod(const WizardPicks& picks, const QString& ability);
QStringList knownLanguages(const WizardPicks& picks);
qint64 languageSlots(const WizardPicks& picks);

std::optional<QString> weaponCategoryPart(const QString& option);
bool isMartialWeapon(const Weapon5e& weapon);
QList<Weapon5e> weaponsFor(const QString& category);
QString resolveEquipOption(const WizardPicks& picks, int choice, const QString& option);
QStringList chosenEquipment(const WizardPicks& picks);
// Every pack line replaced by the pack's contents; a pack that cannot be read stays as it is.
QCoro::Task<QStringList> expandPacks(QStringList lines);

// Why the step may not be left, translated; none when it may.
std::optional<QString> stepBlocker(const WizardPicks& picks, int step, const QString& nameText);

// The new character's document from the picks, before packs and class features are added.
Json buildDocument(const WizardPicks& picks);

} // namespace wizard
} // namespace belmiq
