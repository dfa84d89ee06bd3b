#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

namespace belmiq {

// The fixed fifth-edition rules data the tabletop carries with it.

// "str", "dex", "con", "int", "wis", "cha".
const QStringList& abilityIds5e();

struct Skill5e {
    QString id;
    QString ability;
};
const QList<Skill5e>& skills5e();

// An inventory item is this weapon when its lower-cased name contains one of the keys.
struct Weapon5e {
    QString displayName;
    QStringList keys;
    QString damage;
    bool finesse = false;
    bool ranged = false;
};
const QList<Weapon5e>& weapons5e();

struct Armor5e {
    QString displayName;
    QStringList keys;
    int base = 0;              // for the shield: the bonus it adds
    std::optional<int> dexCap; // none: the full dexterity modifier; 0: none of it
    bool shield = false;
    QString describe() const;
};
const QList<Armor5e>& armors5e();

// The 15 condition ids, in the sheet's order.
const QStringList& conditionIds5e();

enum class RollVisibility { everyone, gm, roller };
// "public", "gm" or "private".
QString rollVisibilityId(RollVisibility visibility);
// "RollVisibility." + the id.
QString rollVisibilityText(RollVisibility visibility);

// The last roll visibility chosen anywhere in the tabletop, for the run; starts public.
class RollSettings : public QObject {
    Q_OBJECT
public:
    static RollSettings& instance();
    static RollVisibility visibility() { return instance()._visibility; }
    static void setVisibility(RollVisibility visibility);

signals:
    void visibilityChanged();

private:
    RollVisibility _visibility = RollVisibility::everyone;
};

QString abilityLong(const QString& id);
QString abilityShort(const QString& id);
QString skillName(const Skill5e& skill);
QString weaponName(const Weapon5e& weapon);
QString conditionName(const QString& id);
QString rollVisibilityName(RollVisibility visibility);

// The SRD index of a class or racial trait named in English or Polish (exact match); none
// for any other name.
std::optional<QString> srdClassIndex(const QString& name);
std::optional<QString> srdTraitIndex(const QString& name);

} // namespace belmiq
