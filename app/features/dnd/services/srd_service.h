#pragma once

#include "core/utils/json.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <stdexcept>
#include <utility>

namespace belmiq {

class ApiClient;
class HttpClient;

// A public reference source answered with another status than 200.
class SrdSourceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An entry of an SRD index list (monsters, items).
struct SrdMonsterRef {
    QString index;
    QString name;
    bool operator==(const SrdMonsterRef&) const = default;
};

struct SrdRace {
    QString index;
    QString name;
    qint64 speed = 30;
    QString size;
    QMap<QString, qint64> abilityBonuses;
    QStringList traits;
    QStringList traitIndexes;
    QStringList languages;
    qint64 languageChoiceCount = 0;
    QStringList startingSkills;
    qint64 skillChoiceCount = 0;
    QStringList skillOptions;

    static SrdRace fromJson(const Json& json);
};

struct SrdSubrace {
    QString index;
    QString name;
    QString raceIndex;
    QMap<QString, qint64> abilityBonuses;
    QStringList traits;
    QStringList traitIndexes;

    static SrdSubrace fromJson(const Json& json);
};

struct SrdEquipmentChoice {
    QString description;
    QStringList options;
};

struct SrdClass {
    QString index;
    QString name;
    qint64 hitDieSides = 8;
    QStringList savingThrowAbilities;
    QStringList proficiencies;
    QStringList proficiencyChoices;
    bool spellcaster = false;
    QStringList startingEquipment;
    QList<SrdEquipmentChoice> equipmentChoices;
    qint64 skillChoiceCount = 0;
    QStringList skillOptions;

    static SrdClass fromJson(const Json& json);
    // "2x Dagger" for a count above 1, else the bare name.
    static QString countedLabel(const QString& name, qint64 count);
    static QString optionLabel(const Json& option);
};

struct SrdBackground {
    QString name;
    QStringList skills;
    QStringList tools;
    QStringList languages;
    qint64 languageChoiceCount = 0;
    QStringList equipment;
    QString featureName;
    QString featureDesc;
};

struct SrdSpellRef {
    QString index;
    QString name;
    qint64 level = 0;
    QSet<QString> classes;
};

struct SrdCasting {
    std::optional<qint64> cantrips;
    std::optional<qint64> known;
    QMap<QString, qint64> spellSlots;
};

using SrdPair = std::pair<QString, QString>;

// Where the reference data comes from: the selected community server's proxy first, the public
// sources after any failure of it. The public addresses are settings.
struct SrdSources {
    std::function<std::shared_ptr<ApiClient>()> proxy; // none: straight to the public sources
    QString srdApiBase;                                // an origin + "/api/2014"
    QString fiveToolsDataBase;
    QString fiveToolsTokenBase; // ends in "/bestiary/tokens/"
    HttpClient* http = nullptr; // none: the service's own client
    qint64 publicTimeoutMs = 30'000;

    // Over the selected community and the settings SRD_API_BASE, FIVETOOLS_DATA_BASE and
    // FIVETOOLS_TOKEN_BASE (empty: the built-in public addresses).
    static SrdSources process();
};

// The gateway to fifth-edition reference data, with process-wide caches. Lookups throw the
// error of the last source they tried.
class SrdService {
public:
    static const SrdSources& sources();
    // For tests: other sources, and caches emptied.
    static void setSources(SrdSources sources);
    static void clearCaches();

    // Transport.
    static QCoro::Task<Json> getJson(QString path);
    static QCoro::Task<QStringList> listIndexes(QString path);
    static QCoro::Task<Json> fiveToolsJson(QString path);

    // Markup and names.
    static QString cleanFiveToolsTags(const QString& text);
    static QString flattenFiveToolsEntries(const Json& value);
    static QString spellIndexFromName(const QString& name);

    // Items, languages, proficiencies, traits.
    static QCoro::Task<Json> equipment(QString key);
    static QCoro::Task<QList<SrdMonsterRef>> equipmentList();
    static QCoro::Task<QStringList> languages();
    static QCoro::Task<QStringList> proficiencies();
    static QCoro::Task<std::optional<QString>> traitDesc(QString index);

    // Races, classes, backgrounds.
    static QCoro::Task<QList<SrdRace>> races();
    static QCoro::Task<QList<SrdSubrace>> subraces();
    static QCoro::Task<QList<SrdClass>> classes();
    static void addCustomRaces(const QList<SrdRace>& races);
    static SrdRace fiveToolsRaceToSrd(const Json& race);
    static QCoro::Task<QList<SrdBackground>> backgrounds();
    static QCoro::Task<QList<SrdBackground>> fiveToolsBackgrounds();
    static SrdBackground srdBackground(const Json& record);
    static SrdBackground ftBackground(const Json& record);

    // Spells and levels.
    static QCoro::Task<QList<SrdSpellRef>> classSpells(QString classIndex);
    static QCoro::Task<Json> spell(QString index);
    static QCoro::Task<QHash<QString, QString>> fiveToolsSpellsIndex();
    static QCoro::Task<QList<SrdSpellRef>> fiveToolsSpells(QString file, QString source);
    static QCoro::Task<QHash<QString, QSet<QString>>> fiveToolsSpellClasses(QString source);
    static QCoro::Task<std::optional<QString>> fiveToolsSpellDesc(QString source, QString name);
    static QCoro::Task<QStringList> classLevelFeatures(QString classIndex, qint64 level);
    static QCoro::Task<SrdCasting> classLevelCasting(QString classIndex, qint64 level);
    static QCoro::Task<QList<SrdPair>> classSubclasses(QString classIndex);
    static QCoro::Task<QStringList> subclassSpells(QString subclass, qint64 classLevel);
    static QCoro::Task<QStringList> subclassLevelFeatures(QString subclass, qint64 level);
    static QCoro::Task<QList<SrdPair>> fiveToolsSubclasses(QString className);
    static QCoro::Task<QStringList> fiveToolsSubclassFeatures(QString className, QString shortName,
                                                              qint64 level);

    // Monsters.
    static QCoro::Task<QList<SrdMonsterRef>> monsters();
    static QCoro::Task<Json> monster(QString index);
    static QCoro::Task<QHash<QString, QString>> fiveToolsBestiaryIndex();
    static QCoro::Task<QList<Json>> fiveToolsBestiary(QString file);
    static std::optional<QString> monsterImageUrl(const Json& monster);
    static std::optional<QString> fiveToolsTokenUrl(const Json& monster);
    static Json monsterToSheet(const Json& monster);
    static Json fiveToolsMonsterToSheet(const Json& monster);
};

// A reference index as one path segment, percent-encoded; none for an index that would
// leave its folder ("", ".", "..").
std::optional<QString> srdSegment(const QString& index);
// Sorts by level, then name in code-unit order.
void sortSpellList(QList<SrdSpellRef>& spells);

} // namespace belmiq
