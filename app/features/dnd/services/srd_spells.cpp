/*
 * Fetches spells, features, casting numbers and subclasses from two sources, the SRD reference
 * through getJson and the 5etools files through fiveToolsJson, and turns their JSON into lists,
 * maps and records for its callers. The methods are coroutines: they suspend while an answer is
 * awaited, and a failed request comes out of the co_await as an exception unless a catch here
 * settles for a poorer result. classSpells, spell and fiveToolsSpellClasses look in the shared
 * caches() first and store what they fetch there. fiveToolsSpells takes its class names from
 * fiveToolsSpellClasses, and fiveToolsSpellDesc finds its file through fiveToolsSpellsIndex.
 */
#include "features/dnd/services/srd_caches.h"
#include "features/dnd/services/srd_service.h"

#include <QRegularExpression>

namespace belmiq {

using namespace srd_detail;

namespace {

// For level 3 the path ends in "/levels/3". classLevelFeatures and classLevelCasting read that
// record itself, while subclassLevelFeatures adds "/features" behind it.
QString levelPath(const QString& folder, const QString& index, qint64 level) {
    return under(folder, index) + QStringLiteral("/levels/") + QString::number(level);
}

// A 5etools file name from a downloaded index: a plain name in its folder.
QString fileName(const QString& name) {
    // \A and \z tie the pattern to the whole text and the first character must be a letter or
    // digit, so "spells-phb.json" passes while "../a.json" and "sub/a.json" throw. Callers put the
    // result straight behind a folder, so a slash let through here would change the folder that is
    // read.
    static const QRegularExpression plain(QStringLiteral(R"(\A[A-Za-z0-9][A-Za-z0-9._-]*\.json\z)"));
    if (!plain.match(name).hasMatch())
        throw JsonFormatError("unusable data file name");
    return name;
}

// Names are lower-cased so that comparing them does not depend on a source's spelling. A value
// that is no array gives an empty set, and elements without a string name are passed over.
QSet<QString> classNamesOf(const Json& list) {
    QSet<QString> names;
    if (list.is_array())
        for (const Json& element : list)
            if (element.is_object())
                if (const auto name = element.find("name"); name != element.end() && name->is_string())
                    names.insert(jsonToQString(*name).toLower());
    return names;
}

// Each feature of a level: its name and, when its record can be had, its description.
QCoro::Task<QStringList> featureTexts(Json features) {
    QStringList texts;
    // The records are fetched one after another, so the texts keep the order of the list at the
    // price of waiting for each answer in turn.
    for (const Json& element : features) {
        const QString name = text(requireObject(element), "name");
        if (name.isEmpty())
            continue;
        const QString index = text(element, "index");
        QString description;
        if (!index.isEmpty()) {
            // A failed request costs one description, not the list: the feature then goes out by
            // name alone. Errors from reading the list element itself lie outside this try and end
            // the whole task.
            try {
                const Json record = co_await SrdService::getJson(under(QStringLiteral("features"), index));
                QStringList pieces;
                for (const Json& piece : list(record, "desc"))
                    pieces << jsonToQString(piece);
                description = pieces.join(u' ');
            } catch (...) {
                description.clear();
            }
        }
        texts << (description.isEmpty() ? name : name + QStringLiteral(": ") + description);
    }
    co_return texts;
}

} // namespace

// The answer is cached only after it has been read and sorted, so a failure leaves no entry behind
// and the next call asks again. Calls that overlap before the first insert each go on to getJson.
QCoro::Task<QList<SrdSpellRef>> SrdService::classSpells(QString classIndex) {
    if (const auto cached = caches().classSpells.constFind(classIndex);
        cached != caches().classSpells.constEnd())
        co_return *cached;
    const Json answer =
        co_await getJson(under(QStringLiteral("classes"), classIndex) + QStringLiteral("/spells"));
    QList<SrdSpellRef> spells;
    for (const Json& element : list(answer, "results")) {
        // Entries without an index are dropped, since the index is what spell() needs to fetch the
        // details. The class names stay empty here because the whole list belongs to one class.
        SrdSpellRef spell{
            text(requireObject(element), "index"), text(element, "name"), integer(element, "level", 0), {}};
        if (!spell.index.isEmpty())
            spells << spell;
    }
    sortSpellList(spells);
    caches().classSpells.insert(classIndex, spells);
    co_return spells;
}

// Caches the whole record under its index and hands out copies, so a caller may change what it
// gets without touching the cache.
QCoro::Task<Json> SrdService::spell(QString index) {
    if (const auto cached = caches().spellDetails.constFind(index);
        cached != caches().spellDetails.constEnd())
        co_return *cached;
    Json record = co_await getJson(under(QStringLiteral("spells"), index));
    caches().spellDetails.insert(index, record);
    co_return record;
}

// Maps a source to the name of the file holding its spells. The names are passed on as read;
// fiveToolsSpellDesc puts them through fileName before building a path.
QCoro::Task<QHash<QString, QString>> SrdService::fiveToolsSpellsIndex() {
    const Json file = co_await fiveToolsJson(QStringLiteral("spells/index.json"));
    QHash<QString, QString> index;
    for (auto it = file.begin(); it != file.end(); ++it)
        index.insert(QString::fromStdString(it.key()), jsonTextForm(it.value()));
    co_return index;
}

// The result maps a lower-cased spell name to the lower-cased names of its classes, for one
// source.
QCoro::Task<QHash<QString, QSet<QString>>> SrdService::fiveToolsSpellClasses(QString source) {
    if (const auto cached = caches().ftSpellClasses.constFind(source);
        cached != caches().ftSpellClasses.constEnd())
        co_return *cached;
    const Json file = co_await fiveToolsJson(QStringLiteral("spells/sources.json"));
    const Json& ofSource = object(file, source.toStdString().c_str());
    QHash<QString, QSet<QString>> classes;
    for (auto it = ofSource.begin(); it != ofSource.end(); ++it) {
        if (!it.value().is_object())
            continue;
        // A spell with no class names gets no entry at all, so fiveToolsSpells can tell that
        // nothing is known here and fall back to the names in the spell's own record.
        const QSet<QString> names = classNamesOf(it.value().value("class", Json()));
        if (!names.isEmpty())
            classes.insert(QString::fromStdString(it.key()).toLower(), names);
    }
    caches().ftSpellClasses.insert(source, classes);
    co_return classes;
}

QCoro::Task<QList<SrdSpellRef>> SrdService::fiveToolsSpells(QString file, QString source) {
    const Json spells = co_await fiveToolsJson(QStringLiteral("spells/") + fileName(file));
    QHash<QString, QSet<QString>> classMap;
    // The class map is an extra: when it cannot be loaded the spells are still listed, with the
    // classes their own records name.
    try {
        classMap = co_await fiveToolsSpellClasses(source);
    } catch (...) {
        classMap.clear();
    }
    QList<SrdSpellRef> refs;
    for (const Json& element : list(spells, "spell")) {
        if (!element.is_object())
            continue;
        const QString name = text(element, "name");
        if (name.isEmpty())
            continue;
        const QString key = name.toLower();
        // The name in lower case is the key in the class map, so it must be formed just as
        // fiveToolsSpellClasses forms it. An entry found there replaces the record's own list; the
        // two are not merged. The index made here is "ft-" plus that key, so "Fire Bolt" becomes
        // "ft-fire bolt", with its space kept.
        const QSet<QString> own = classNamesOf(object(element, "classes").value("fromClassList", Json()));
        refs << SrdSpellRef{QStringLiteral("ft-") + key, name, integer(element, "level", 0),
                            classMap.value(key, own)};
    }
    sortSpellList(refs);
    co_return refs;
}

// Answers nullopt for an unknown source, an unknown name, an empty description and any failure on
// the way, so callers need no catch of their own but cannot tell these cases apart.
QCoro::Task<std::optional<QString>> SrdService::fiveToolsSpellDesc(QString source, QString name) {
    try {
        const QHash<QString, QString> index = co_await fiveToolsSpellsIndex();
        const auto file = index.constFind(source);
        if (file == index.constEnd())
            co_return std::nullopt;
        const Json spells = co_await fiveToolsJson(QStringLiteral("spells/") + fileName(*file));
        const QString wanted = name.toLower();
        for (const Json& element : list(spells, "spell")) {
            if (!element.is_object() || jsonTextForm(element.value("name", Json())).toLower() != wanted)
                continue;
            // The first entry whose name matches without regard to case decides; if it has no text
            // the search ends here and later entries are not tried.
            const QString description = flattenFiveToolsEntries(element.value("entries", Json()));
            if (description.isEmpty())
                co_return std::nullopt;
            co_return description;
        }
    } catch (...) {
    }
    co_return std::nullopt;
}

QCoro::Task<QStringList> SrdService::classLevelFeatures(QString classIndex, qint64 level) {
    const Json record = co_await getJson(levelPath(QStringLiteral("classes"), classIndex, level));
    QStringList texts = co_await featureTexts(list(record, "features"));
    co_return texts;
}

// This address answers with the features under "results", whereas the level record read by
// classLevelFeatures holds them under "features". Both lists then go through featureTexts.
QCoro::Task<QStringList> SrdService::subclassLevelFeatures(QString subclass, qint64 level) {
    const Json record = co_await getJson(levelPath(QStringLiteral("subclasses"), subclass, level) +
                                         QStringLiteral("/features"));
    QStringList texts = co_await featureTexts(list(record, "results"));
    co_return texts;
}

// A level without a "spellcasting" object gives a default SrdCasting, which is a normal answer and
// not an error.
QCoro::Task<SrdCasting> SrdService::classLevelCasting(QString classIndex, qint64 level) {
    const Json record = co_await getJson(levelPath(QStringLiteral("classes"), classIndex, level));
    SrdCasting casting;
    const std::optional<JsonReader> spellcasting = JsonReader(record).object("spellcasting");
    if (!spellcasting)
        co_return casting;
    // Slots are keyed by spell level as text, "1" to "9", and a count of zero is not stored. With
    // 4 and 2 slots for the first two levels the map holds "1" and "2" and nothing else.
    for (int i = 1; i <= 9; ++i) {
        const qint64 count = spellcasting->truncated("spell_slots_level_" + std::to_string(i), 0);
        if (count > 0)
            casting.spellSlots.insert(QString::number(i), count);
    }
    casting.cantrips = spellcasting->optTruncated("cantrips_known");
    casting.known = spellcasting->optTruncated("spells_known");
    co_return casting;
}

QCoro::Task<QList<SrdPair>> SrdService::classSubclasses(QString classIndex) {
    const Json answer =
        co_await getJson(under(QStringLiteral("classes"), classIndex) + QStringLiteral("/subclasses"));
    QList<SrdPair> pairs;
    for (const Json& element : list(answer, "results")) {
        const QString index = text(requireObject(element), "index");
        if (!index.isEmpty())
            pairs.append({index, text(element, "name")});
    }
    co_return pairs;
}

// Lists the spells a subclass has gained by classLevel, reading the level needed for each from the
// digits that end its first prerequisite's index.
QCoro::Task<QStringList> SrdService::subclassSpells(QString subclass, qint64 classLevel) {
    static const QRegularExpression trailingDigits(QStringLiteral(R"((\d+)\z)"));
    const Json record = co_await getJson(under(QStringLiteral("subclasses"), subclass));
    QStringList names;
    for (const Json& element : list(record, "spells")) {
        // A spell without prerequisites, or whose first one does not end in digits, is left out
        // because no level can be read for it. An index ending in "-5" gives 5, so the spell is
        // listed from class level 5 on; further prerequisites are not looked at.
        const Json& prerequisites = list(requireObject(element), "prerequisites");
        if (prerequisites.empty())
            continue;
        const QRegularExpressionMatch digits =
            trailingDigits.match(text(requireObject(prerequisites.front()), "index"));
        if (!digits.hasMatch())
            continue;
        const QString name = text(object(element, "spell"), "name");
        if (!name.isEmpty() && classLevel >= digits.captured(1).toLongLong())
            names << name;
    }
    co_return names;
}

// The class name goes through fileName together with ".json" before the "class/class-" prefix is
// added, so "fighter" reads class/class-fighter.json and a name with a slash or a space throws.
QCoro::Task<QList<SrdPair>> SrdService::fiveToolsSubclasses(QString className) {
    const Json file = co_await fiveToolsJson(QStringLiteral("class/class-") +
                                             fileName(className + QStringLiteral(".json")));
    QList<SrdPair> pairs;
    for (const Json& element : list(file, "subclass")) {
        if (!element.is_object())
            continue;
        const QString shortName =
            element.contains("shortName") ? jsonTextForm(element["shortName"]) : QString();
        // The order matters: a missing key has already given an empty text, so the lookup by key
        // runs only when the key is there. An explicit null is turned away too, whatever its text
        // form is. The short name must be usable because fiveToolsSubclassFeatures matches on it.
        if (shortName.isEmpty() || element["shortName"].is_null())
            continue;
        const QString source = element.contains("source") && !element["source"].is_null()
                                   ? jsonTextForm(element["source"])
                                   : QStringLiteral("?");
        // A subclass without a name is labelled by its short name.
        const QString name = element.contains("name") && !element["name"].is_null()
                                 ? jsonTextForm(element["name"])
                                 : shortName;
        // The source in brackets tells apart subclasses of the same name from different books; "?"
        // stands in when the entry names none.
        pairs.append({shortName, name + QStringLiteral(" (") + source + u')'});
    }
    co_return pairs;
}

QCoro::Task<QStringList> SrdService::fiveToolsSubclassFeatures(QString className, QString shortName,
                                                               qint64 level) {
    // Matches an inline tag and captures its text up to the first bar, so "{@spell fireball|phb}"
    // is reduced to "fireball" when the match is replaced by its first group.
    static const QRegularExpression tag(QStringLiteral(R"(\{@\w+\s*([^}|]*)(\|[^}]*)?\})"));
    const Json file = co_await fiveToolsJson(QStringLiteral("class/class-") +
                                             fileName(className + QStringLiteral(".json")));
    QStringList texts;
    for (const Json& element : list(file, "subclassFeature")) {
        // The short name must match exactly, case included. The test for a number comes before
        // element["level"], which is therefore read only when the key exists.
        if (!element.is_object() || jsonTextForm(element.value("subclassShortName", Json())) != shortName ||
            !element.value("level", Json()).is_number() || jsonLooseInt(element["level"]) != level)
            continue;
        const QString title = element.contains("name") && !element["name"].is_null()
                                  ? jsonTextForm(element["name"])
                                  : QString();
        QStringList pieces;
        // Entries that are objects, not plain strings, are left out of the text.
        for (const Json& entry : list(element, "entries"))
            if (entry.is_string())
                pieces << jsonToQString(entry);
        QString body = pieces.join(u' ');
        body.replace(tag, QStringLiteral("\\1"));
        body = body.trimmed();
        QStringList parts;
        // Title and body are joined by a colon only when both are there, so one alone carries no
        // stray ": ".
        if (!title.isEmpty())
            parts << title;
        if (!body.isEmpty())
            parts << body;
        texts << parts.join(QStringLiteral(": "));
    }
    co_return texts;
}

} // namespace belmiq
