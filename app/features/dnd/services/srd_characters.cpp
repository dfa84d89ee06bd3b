/*
 * Builds races, subraces, classes and backgrounds from two differently shaped JSON sources, the
 * SRD records and the 5etools records, into the same Srd types. For the SRD, a folder's index is
 * fetched first, then its records, and each goes through a fromJson or srdBackground. Finished
 * lists are kept in the shared caches() and later calls answer from there. Reading is strict where
 * the helpers list, object, text and integer are used, which throw on a wrong type, and lenient
 * where the code tests the type itself. Skills end up as ids with underscores from either source,
 * so they can be compared.
 */
#include "features/dnd/services/srd_caches.h"
#include "features/dnd/services/srd_service.h"

namespace belmiq {

using namespace srd_detail;

namespace {

// "skill-sleight-of-hand" -> "sleight_of_hand"; none for an index that names no skill.
std::optional<QString> skillIdOf(const QString& index) {
    if (!index.startsWith(QLatin1String("skill-")))
        return std::nullopt;
    // The prefix "skill-" is six characters long, and mid(6) drops exactly that.
    QString id = index.mid(6);
    id.replace(u'-', u'_');
    return id;
}

// Maps an ability index to its bonus: an element with the index "dex" and bonus 2 gives dex = 2.
// If an ability appears twice, the later bonus replaces the earlier one; they are not added.
QMap<QString, qint64> abilityBonusesOf(const Json& record) {
    QMap<QString, qint64> bonuses;
    for (const Json& element : list(record, "ability_bonuses")) {
        const QString ability = text(object(requireObject(element), "ability_score"), "index");
        if (!ability.isEmpty())
            bonuses.insert(ability, integer(element, "bonus", 0));
    }
    return bonuses;
}

// Fills two parallel lists: the index at a position belongs to the name at the same position. A
// trait without a name is left out of both, and an index is appended even when it is blank, or the
// pairs would shift.
void readTraits(const Json& record, const char* key, QStringList& names, QStringList& indexes) {
    for (const Json& element : list(record, key)) {
        const QString name = text(requireObject(element), "name");
        if (name.isEmpty())
            continue;
        names << name;
        indexes << text(element, "index");
    }
}

QStringList nonEmptyOf(const Json& record, const char* listKey, const char* key) {
    QStringList values;
    for (const Json& element : list(record, listKey)) {
        const QString value = text(requireObject(element), key);
        if (!value.isEmpty())
            values << value;
    }
    return values;
}

// The whole list of a folder: its index, then every record at once; all or nothing.
template <typename T> QCoro::Task<QList<T>> fullList(QString folder) {
    const QStringList indexes = co_await SrdService::listIndexes(folder);
    // Every path is checked before the first fetch starts, so none is left running unawaited.
    QStringList paths;
    for (const QString& index : indexes)
        paths << under(folder, index);
    // A fetch starts running as soon as it is pushed, so the records load side by side.
    std::vector<QCoro::Task<T>> fetches;
    fetches.reserve(size_t(paths.size()));
    // The path is a parameter, not a capture: the coroutine keeps its own copy of a parameter,
    // whereas captures would vanish with the temporary lambda while the fetch is still suspended.
    for (const QString& path : paths)
        fetches.push_back([](QString at) -> QCoro::Task<T> {
            const Json record = co_await SrdService::getJson(at);
            co_return T::fromJson(record);
        }(path));
    // Results come back in the order of the index, and one failed record makes the whole list
    // throw once the others have finished.
    QList<T> all = co_await allOf(std::move(fetches));
    co_return all;
}

} // namespace

SrdRace SrdRace::fromJson(const Json& json) {
    SrdRace race;
    race.index = text(requireObject(json), "index");
    race.name = text(json, "name");
    race.speed = integer(json, "speed", 30);
    race.size = text(json, "size");
    race.abilityBonuses = abilityBonusesOf(json);
    readTraits(json, "traits", race.traits, race.traitIndexes);
    race.languages = nonEmptyOf(json, "languages", "name");
    // Without "language_options" the object is empty and the count is 0.
    race.languageChoiceCount = integer(object(json, "language_options"), "choose", 0);
    // Proficiencies that are not skills, such as weapons, give no skill id and are dropped.
    for (const Json& element : list(json, "starting_proficiencies"))
        if (const std::optional<QString> skill = skillIdOf(text(requireObject(element), "index")))
            race.startingSkills << *skill;
    const Json& options = object(json, "starting_proficiency_options");
    for (const Json& element : list(object(options, "from"), "options"))
        if (const std::optional<QString> skill =
                skillIdOf(text(object(requireObject(element), "item"), "index")))
            race.skillOptions << *skill;
    // The count only makes sense for skills. If the options hold no skill, "choose": 1 still
    // becomes 0, so nobody is asked to pick from an empty list.
    race.skillChoiceCount = race.skillOptions.isEmpty() ? 0 : integer(options, "choose", 0);
    return race;
}

SrdSubrace SrdSubrace::fromJson(const Json& json) {
    SrdSubrace subrace;
    subrace.index = text(requireObject(json), "index");
    subrace.name = text(json, "name");
    // Ties the subrace to its race by the value that SrdRace keeps in `index`.
    subrace.raceIndex = text(object(json, "race"), "index");
    subrace.abilityBonuses = abilityBonusesOf(json);
    readTraits(json, "racial_traits", subrace.traits, subrace.traitIndexes);
    return subrace;
}

// Two of "Dagger" give "2x Dagger"; a count of 1 or less gives the bare name. An empty name gives
// an empty label, which the callers leave out.
QString SrdClass::countedLabel(const QString& name, qint64 count) {
    if (name.isEmpty())
        return QString();
    return count > 1 ? QStringLiteral("%1x %2").arg(count).arg(name) : name;
}

// Calls itself for "multiple", so bundles may nest: a "Shield" and twenty of "Arrow" become
// "Shield + 20x Arrow". An option of another type gives an empty label, which is skipped both in a
// bundle and in the list of choices.
QString SrdClass::optionLabel(const Json& option) {
    requireObject(option);
    const QString type = text(option, "option_type");
    if (type == u"counted_reference")
        return countedLabel(text(object(option, "of"), "name"), integer(option, "count", 1));
    if (type == u"multiple") {
        QStringList labels;
        for (const Json& item : list(option, "items")) {
            const QString label = optionLabel(item);
            if (!label.isEmpty())
                labels << label;
        }
        return labels.join(QStringLiteral(" + "));
    }
    if (type == u"choice")
        return text(object(option, "choice"), "desc");
    return QString();
}

namespace {

// Takes the first choice that offers at least one skill and ignores those after it. A choice among
// tools only is passed over; without any skill choice the result is 0 and an empty list.
std::pair<qint64, QStringList> skillChoiceOf(const Json& record) {
    for (const Json& choice : list(record, "proficiency_choices")) {
        QStringList skills;
        for (const Json& option : list(object(requireObject(choice), "from"), "options"))
            if (const std::optional<QString> skill =
                    skillIdOf(text(object(requireObject(option), "item"), "index")))
                skills << *skill;
        if (!skills.isEmpty())
            return {integer(choice, "choose", 0), skills};
    }
    return {0, {}};
}

} // namespace

SrdClass SrdClass::fromJson(const Json& json) {
    SrdClass made;
    made.index = text(requireObject(json), "index");
    made.name = text(json, "name");
    made.hitDieSides = integer(json, "hit_die", 8);
    made.savingThrowAbilities = nonEmptyOf(json, "saving_throws", "index");
    // Saving throws are listed among the proficiencies too; they are dropped here because
    // savingThrowAbilities already holds them.
    for (const QString& name : nonEmptyOf(json, "proficiencies", "name"))
        if (!name.startsWith(QLatin1String("Saving Throw")))
            made.proficiencies << name;
    made.proficiencyChoices = nonEmptyOf(json, "proficiency_choices", "desc");
    made.spellcaster = JsonReader(json).has("spellcasting");
    for (const Json& element : list(json, "starting_equipment")) {
        const QString label = countedLabel(text(object(requireObject(element), "equipment"), "name"),
                                           integer(element, "quantity", 1));
        if (!label.isEmpty())
            made.startingEquipment << label;
    }
    for (const Json& element : list(json, "starting_equipment_options")) {
        SrdEquipmentChoice choice{text(requireObject(element), "desc"), {}};
        for (const Json& option : list(object(element, "from"), "options")) {
            const QString label = optionLabel(option);
            if (!label.isEmpty())
                choice.options << label;
        }
        // A choice whose options all lack a label is dropped, even if it has a description.
        if (!choice.options.isEmpty())
            made.equipmentChoices << choice;
    }
    std::tie(made.skillChoiceCount, made.skillOptions) = skillChoiceOf(json);
    return made;
}

QCoro::Task<QList<SrdRace>> SrdService::races() {
    if (caches().races)
        co_return *caches().races;
    // If any record fails, fullList throws before the cache is set, so a partial list is never
    // kept and the next call loads again. Subraces and classes work the same way.
    QList<SrdRace> loaded = co_await fullList<SrdRace>(QStringLiteral("races"));
    caches().races = loaded;
    co_return loaded;
}

QCoro::Task<QList<SrdSubrace>> SrdService::subraces() {
    if (caches().subraces)
        co_return *caches().subraces;
    QList<SrdSubrace> loaded = co_await fullList<SrdSubrace>(QStringLiteral("subraces"));
    caches().subraces = loaded;
    co_return loaded;
}

QCoro::Task<QList<SrdClass>> SrdService::classes() {
    if (caches().classes)
        co_return *caches().classes;
    QList<SrdClass> loaded = co_await fullList<SrdClass>(QStringLiteral("classes"));
    caches().classes = loaded;
    co_return loaded;
}

// Names decide what counts as a duplicate: a race already in the cache wins, and of two new ones
// with the same name the first stays. The names from fiveToolsRaceToSrd include the source, so
// equally named races from different sources are both kept.
void SrdService::addCustomRaces(const QList<SrdRace>& races) {
    QList<SrdRace> all = caches().races.value_or(QList<SrdRace>());
    QSet<QString> seen;
    for (const SrdRace& race : all)
        seen.insert(race.name);
    for (const SrdRace& race : races) {
        if (seen.contains(race.name))
            continue;
        seen.insert(race.name);
        all << race;
    }
    caches().races = all;
}

// Fills only what the record offers in a usable shape and leaves the skill fields untouched.
SrdRace SrdService::fiveToolsRaceToSrd(const Json& record) {
    requireObject(record);
    SrdRace race;
    race.speed = 30;
    // Only the first element of "ability" is read, and only plain numbers in it: {"dex": 2,
    // "choose": {...}} gives dex = 2 and no entry for the choice.
    const Json& abilities = list(record, "ability");
    if (!abilities.empty() && abilities.front().is_object())
        for (const QString& id : QStringList{"str", "dex", "con", "int", "wis", "cha"}) {
            const auto value = abilities.front().find(id.toStdString());
            if (value != abilities.front().end() && value->is_number()) {
                const qint64 bonus = jsonLooseInt(*value).value_or(0);
                if (bonus != 0)
                    race.abilityBonuses.insert(id, bonus);
            }
        }
    // Speed is either a number or an object of speeds by kind, of which only "walk" is used. An
    // object without "walk" gives 30.
    if (const auto speed = record.find("speed"); speed != record.end()) {
        if (speed->is_number())
            race.speed = jsonLooseInt(*speed).value_or(30);
        else if (speed->is_object())
            race.speed = integer(*speed, "walk", 30);
    }
    // The first listed size decides; a code that is not in the table leaves the size empty.
    if (const auto sizes = record.find("size");
        sizes != record.end() && sizes->is_array() && !sizes->empty()) {
        static const QHash<QString, QString> names{
            {"T", "Tiny"}, {"S", "Small"}, {"M", "Medium"}, {"L", "Large"}};
        race.size = names.value(jsonTextForm(sizes->front()));
    }
    // Only names are collected here and traitIndexes gets nothing, so unlike SRD races these
    // traits have no index to pair with.
    if (const auto entries = record.find("entries"); entries != record.end() && entries->is_array())
        for (const Json& entry : *entries)
            if (entry.is_object()) {
                const QString name = text(entry, "name");
                if (!name.isEmpty())
                    race.traits << name;
            }
    const Json& languages = list(record, "languageProficiencies");
    if (!languages.empty()) {
        const Json& first = languages.front();
        if (!first.is_null()) {
            requireObject(first);
            // Only keys set to true name a language: {"common": true} gives "Common".
            // "anyStandard" stands for a free choice, not for a language, and is left out.
            for (auto it = first.begin(); it != first.end(); ++it) {
                const QString key = QString::fromStdString(it.key());
                if (it.value() == true && key != u"anyStandard")
                    race.languages << key.left(1).toUpper() + key.mid(1);
            }
        }
    }
    const QString name = text(record, "name");
    const QString source = text(record, "source");
    // "Wood Elf" from the source "ABC" gets the index "custom-wood-elf-abc" and the name "Wood Elf
    // (ABC)".
    QString slug = name.toLower();
    slug.replace(u' ', u'-');
    race.index = QStringLiteral("custom-") + slug + u'-' + source.toLower();
    // A record without a name is still told apart by its source.
    const QString shown = name.isEmpty() ? QStringLiteral("Custom") : name;
    race.name = source.isEmpty() ? shown : shown + QStringLiteral(" (") + source + u')';
    return race;
}

SrdBackground SrdService::srdBackground(const Json& record) {
    SrdBackground background;
    background.name = text(requireObject(record), "name");
    // The index decides whether an entry is a skill. Otherwise the name must start with "Tool:",
    // whose five characters are cut off, so "Tool: Lute" becomes "Lute"; other entries are
    // dropped.
    for (const Json& element : list(record, "starting_proficiencies")) {
        const QString index = text(requireObject(element), "index");
        const QString name = text(element, "name");
        if (const std::optional<QString> skill = skillIdOf(index))
            background.skills << *skill;
        else if (name.startsWith(QLatin1String("Tool:")))
            background.tools << name.mid(5).trimmed();
    }
    background.languageChoiceCount = integer(object(record, "language_options"), "choose", 0);
    for (const Json& element : list(record, "starting_equipment")) {
        const QString name = text(object(requireObject(element), "equipment"), "name");
        if (!name.isEmpty())
            background.equipment << name;
    }
    const Json& feature = object(record, "feature");
    background.featureName = text(feature, "name");
    QStringList paragraphs;
    for (const Json& paragraph : list(feature, "desc"))
        paragraphs << jsonToQString(paragraph);
    background.featureDesc = paragraphs.join(QStringLiteral("\n\n"));
    return background;
}

namespace {

// Collects the keys set to exactly true from all objects in the array; a count such as {"any": 1}
// is skipped. With blanksToUnderscores "sleight of hand" becomes "sleight_of_hand", the form
// skillIdOf gives. A missing member or one that is no array gives an empty list instead of
// throwing.
QStringList trueKeys(const Json& record, const char* key, bool blanksToUnderscores) {
    QStringList keys;
    if (const auto found = record.find(key); found != record.end() && found->is_array())
        for (const Json& element : *found)
            if (element.is_object())
                for (auto it = element.begin(); it != element.end(); ++it)
                    if (it.value() == true) {
                        QString name = QString::fromStdString(it.key());
                        if (blanksToUnderscores)
                            name.replace(u' ', u'_');
                        keys << name;
                    }
    return keys;
}

// Finds the first object with both a text name and an array of entries, descending into nested
// arrays but not into objects. A filled featureName doubles as the sign that the search is over.
// Only the direct text entries become the description; nested tables or lists are left out.
void scanFeature(const Json& value, SrdBackground& background) {
    if (!background.featureName.isEmpty())
        return;
    if (value.is_object()) {
        const auto name = value.find("name");
        const auto entries = value.find("entries");
        if (name != value.end() && name->is_string() && entries != value.end() && entries->is_array()) {
            background.featureName = jsonToQString(*name);
            QStringList paragraphs;
            for (const Json& entry : *entries)
                if (entry.is_string())
                    paragraphs << jsonToQString(entry);
            background.featureDesc = paragraphs.join(QStringLiteral("\n\n"));
        }
        return;
    }
    if (value.is_array())
        for (const Json& element : value)
            scanFeature(element, background);
}

} // namespace

SrdBackground SrdService::ftBackground(const Json& record) {
    SrdBackground background;
    background.name = text(requireObject(record), "name");
    background.skills = trueKeys(record, "skillProficiencies", true);
    background.tools = trueKeys(record, "toolProficiencies", false);
    // Adds up the whole numbers over all elements: {"anyStandard": 2} adds 2, while {"common":
    // true} adds nothing because true is not a number.
    if (const auto languages = record.find("languageProficiencies");
        languages != record.end() && languages->is_array())
        for (const Json& element : *languages)
            if (element.is_object())
                for (const Json& value : element)
                    if (value.is_number_integer())
                        background.languageChoiceCount += jsonLooseInt(value).value_or(0);
    if (const auto entries = record.find("entries"); entries != record.end())
        scanFeature(*entries, background);
    return background;
}

// Loads one record after the other and skips those that fail, where fullList would give up the
// whole list. A failed index gives an empty list, so the caller sees no exception from loading.
QCoro::Task<QList<SrdBackground>> SrdService::backgrounds() {
    if (caches().backgrounds)
        co_return *caches().backgrounds;
    QList<SrdBackground> loaded;
    bool complete = true;
    QStringList indexes;
    try {
        indexes = co_await listIndexes(QStringLiteral("backgrounds"));
    } catch (...) {
        complete = false;
    }
    for (const QString& index : indexes) {
        try {
            // The path check is inside the try as well, so an unusable index costs only its own
            // record.
            const Json record = co_await getJson(under(QStringLiteral("backgrounds"), index));
            loaded << srdBackground(record);
        } catch (...) {
            complete = false;
        }
    }
    // A list that failures left short is not kept: the next call asks again.
    if (complete)
        caches().backgrounds = loaded;
    co_return loaded;
}

QCoro::Task<QList<SrdBackground>> SrdService::fiveToolsBackgrounds() {
    if (caches().ftBackgrounds)
        co_return *caches().ftBackgrounds;
    // A failure here or in reading a record reaches the caller, and the cache stays unset, so the
    // next call tries again.
    const Json file = co_await fiveToolsJson(QStringLiteral("backgrounds.json"));
    QList<SrdBackground> loaded;
    for (const Json& record : list(file, "background"))
        if (record.is_object())
            loaded << ftBackground(record);
    caches().ftBackgrounds = loaded;
    co_return loaded;
}

} // namespace belmiq
