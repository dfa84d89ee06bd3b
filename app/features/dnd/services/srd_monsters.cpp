/*
 * Turns monster records from two differently shaped sources, the SRD API and the 5etools data,
 * into one JSON sheet layout, and builds the matching picture addresses. Fetching goes through
 * getJson and fiveToolsJson; the converters are synchronous and work on a record the caller
 * already holds. An index from monsters() feeds monster(), whose record suits monsterToSheet and
 * monsterImageUrl. A file name from fiveToolsBestiaryIndex() feeds fiveToolsBestiary(), whose
 * elements suit fiveToolsMonsterToSheet and fiveToolsTokenUrl. The two families must not be mixed,
 * since each keeps the same facts under different keys.
 */
#include "features/dnd/services/srd_caches.h"
#include "features/dnd/services/srd_service.h"

#include <QRegularExpression>
#include <QUrl>

namespace belmiq {

using namespace srd_detail;

// Answers from the cache once a full fetch has succeeded. A failed request or an element that is
// not an object throws before the cache is filled, so the next call asks again.
QCoro::Task<QList<SrdMonsterRef>> SrdService::monsters() {
    if (caches().monsters)
        co_return *caches().monsters;
    const Json answer = co_await getJson(QStringLiteral("monsters"));
    QList<SrdMonsterRef> refs;
    for (const Json& element : list(answer, "results")) {
        // Braced initialisers run left to right, so requireObject has checked the element before
        // the second lookup reads it.
        SrdMonsterRef ref{text(requireObject(element), "index"), text(element, "name")};
        if (!ref.index.isEmpty())
            refs << ref;
    }
    caches().monsters = refs;
    co_return refs;
}

// Not cached: each call sends a request. An index that cannot be a path segment throws
// JsonFormatError in under() before anything is sent.
QCoro::Task<Json> SrdService::monster(QString index) {
    Json record = co_await getJson(under(QStringLiteral("monsters"), index));
    co_return record;
}

QCoro::Task<QHash<QString, QString>> SrdService::fiveToolsBestiaryIndex() {
    const Json file = co_await fiveToolsJson(QStringLiteral("bestiary/index.json"));
    QHash<QString, QString> index;
    // Iterating by key is sound because fiveToolsJson only hands back JSON objects, from the proxy
    // and the public source alike.
    for (auto it = file.begin(); it != file.end(); ++it)
        index.insert(QString::fromStdString(it.key()), jsonTextForm(it.value()));
    co_return index;
}

QCoro::Task<QList<Json>> SrdService::fiveToolsBestiary(QString file) {
    // The name goes into a request path unescaped, so it must be one plain file name: no slash,
    // and a letter or digit first. "bestiary-mm.json" passes; "../x.json" and ".json" do not. \z
    // is used because $ would also accept a trailing newline.
    static const QRegularExpression plain(QStringLiteral(R"(\A[A-Za-z0-9][A-Za-z0-9._-]*\.json\z)"));
    if (!plain.match(file).hasMatch())
        throw JsonFormatError("unusable bestiary file name");
    const Json bestiary = co_await fiveToolsJson(QStringLiteral("bestiary/") + file);
    QList<Json> monsters;
    // Elements that are not objects are skipped here, while monsters() throws on them.
    for (const Json& element : list(bestiary, "monster"))
        if (element.is_object())
            monsters << element;
    co_return monsters;
}

std::optional<QString> SrdService::monsterImageUrl(const Json& monster) {
    const QString image = text(requireObject(monster), "image").trimmed();
    if (image.isEmpty())
        return std::nullopt;
    // The image path starts at the host, so the API suffix has to go; 9 is the length of
    // "/api/2014". With a base of HOST/api/2014 and an image of /api/images/x.png the result is
    // HOST/api/images/x.png. A base without that suffix is used whole.
    QString origin = sources().srdApiBase;
    if (origin.endsWith(QLatin1String("/api/2014")))
        origin.chop(9);
    // The image is a path on the API's host; a missing slash would run it into the host name.
    if (!image.startsWith(u'/') && !origin.endsWith(u'/'))
        origin += u'/';
    return origin + image;
}

std::optional<QString> SrdService::fiveToolsTokenUrl(const Json& monster) {
    const QString name = text(requireObject(monster), "name").trimmed();
    const QString source = text(monster, "source").trimmed();
    if (name.isEmpty() || source.isEmpty())
        return std::nullopt;
    // The extra characters stay literal in the name, while a space becomes %20 and a slash %2F, so
    // the name remains one path segment. "Red Dragon" from "MM" gives MM/Red%20Dragon.webp after
    // the base, which must itself end in a slash because none is added.
    const QString encodedName = QString::fromLatin1(QUrl::toPercentEncoding(name, "!~*'()"));
    const QString encodedSource = QString::fromLatin1(QUrl::toPercentEncoding(source));
    return sources().fiveToolsTokenBase + encodedSource + u'/' + encodedName + QStringLiteral(".webp");
}

namespace {

// Each row pairs the sheet's ability id with the SRD record's key. monsterToSheet reads by the
// second and writes under the first; fiveToolsMonsterToSheet uses the first for both, because its
// records carry the short keys.
const char* const kAbilityKeys[][2] = {{"str", "strength"},     {"dex", "dexterity"}, {"con", "constitution"},
                                       {"int", "intelligence"}, {"wis", "wisdom"},    {"cha", "charisma"}};

// Builds one sheet action from an SRD element, with kind telling ordinary, reaction and legendary
// entries apart. attack_bonus and damage_dice are left out when the record has no usable value, so
// readers of the sheet must test for them.
Json srdAction(const Json& element, const char* kind) {
    requireObject(element);
    Json action = Json::object();
    action["name"] = text(element, "name");
    action["desc"] = text(element, "desc");
    action["kind"] = kind;
    if (const auto bonus = element.find("attack_bonus"); bonus != element.end() && bonus->is_number_integer())
        action["attack_bonus"] = *bonus;
    QStringList dice;
    for (const Json& damage : list(element, "damage")) {
        const QString expression = text(requireObject(damage), "damage_dice");
        if (!expression.isEmpty())
            dice << expression;
    }
    // Damage parts are joined into one expression: "2d6" and "1d4" become "2d6 + 1d4".
    if (!dice.isEmpty())
        action["damage_dice"] = dice.join(QStringLiteral(" + "));
    return action;
}

QString ratingText(const Json& value) {
    return jsonTextForm(value);
}

} // namespace

// Builds the sheet from an SRD record. Absent numbers fall back to fixed defaults: 10 for
// abilities and armour class, 1 for hit points, 30 for speed, 2 for proficiency. Throws
// JsonFormatError when the record is not an object.
Json SrdService::monsterToSheet(const Json& monster) {
    requireObject(monster);
    Json sheet = Json::object();
    sheet["is_npc"] = true;
    sheet["level"] = 1;
    QStringList race;
    for (const char* key : {"size", "type"})
        if (const QString part = text(monster, key); JsonReader(monster).has(key))
            race << part;
    sheet["race"] = race.join(u' ');
    const auto rating = monster.find("challenge_rating");
    sheet["class_name"] =
        QStringLiteral("PK ") +
        (rating == monster.end() || rating->is_null() ? QStringLiteral("?") : ratingText(*rating));
    Json abilities = Json::object();
    for (const auto& [id, key] : kAbilityKeys)
        abilities[id] = JsonReader(monster).integer(key, 10);
    sheet["abilities"] = abilities;
    qint64 armourClass = 10;
    // The armour class is a list of alternatives, and only the first entry counts; an empty list
    // keeps 10.
    const Json& armour = list(monster, "armor_class");
    if (!armour.empty())
        armourClass = JsonReader(requireObject(armour.front())).integer("value", 10);
    sheet["armor_class"] = armourClass;
    const qint64 hitPoints = JsonReader(monster).integer("hit_points", 1);
    sheet["hp"] = {{"current", hitPoints}, {"max", hitPoints}, {"temp", 0}};
    sheet["hit_dice"] = text(monster, "hit_dice");
    qint64 speed = 30;
    static const QRegularExpression digits(QStringLiteral(R"(\d+)"));
    // Speed arrives as text, so the first run of digits is taken: "40 ft." gives 40. Text without
    // digits keeps 30.
    const QRegularExpressionMatch walk = digits.match(text(object(monster, "speed"), "walk"));
    if (walk.hasMatch())
        speed = walk.captured().toLongLong();
    sheet["speed"] = speed;
    sheet["proficiency_bonus"] = JsonReader(monster).integer("proficiency_bonus", 2);
    // The languages are one comma-separated string: "Common, Draconic" becomes two trimmed
    // entries. An empty string leaves the key out of the sheet.
    if (const QString languages = text(monster, "languages"); !languages.isEmpty()) {
        Json pieces = Json::array();
        for (const QString& piece : languages.split(u','))
            pieces.push_back(piece.trimmed());
        sheet["languages"] = pieces;
    }
    Json features = Json::array();
    for (const Json& ability : list(monster, "special_abilities"))
        features.push_back(text(requireObject(ability), "name") + QStringLiteral(": ") +
                           text(ability, "desc"));
    if (!features.empty())
        sheet["features"] = features;
    Json actions = Json::array();
    // The order of these pairs is the order of actions in the sheet: ordinary, then reactions,
    // then legendary.
    for (const auto& [key, kind] : {std::pair{"actions", "akcja"}, std::pair{"reactions", "reakcja"},
                                    std::pair{"legendary_actions", "legendarna"}})
        for (const Json& element : list(monster, key))
            actions.push_back(srdAction(element, kind));
    if (!actions.empty())
        sheet["actions"] = actions;
    if (const std::optional<qint64> xp = JsonReader(monster).optInteger("xp"))
        sheet["xp"] = *xp;
    return sheet;
}

namespace {

// A nested entry's text before the tags go: its own text form.
QString entriesText(const Json& element) {
    QStringList pieces;
    for (const Json& entry : list(element, "entries"))
        pieces << (entry.is_string() ? jsonToQString(entry) : jsonTextForm(entry));
    return pieces.join(u' ');
}

// Gives the fallback for anything that is not a number, including the null that callers pass for a
// missing key, and for a number that jsonLooseInt cannot convert.
qint64 truncatedOr(const Json& value, qint64 fallback) {
    return value.is_number() ? jsonLooseInt(value).value_or(fallback) : fallback;
}

// Builds the same action shape as srdAction, but has to dig the numbers out of tagged prose.
// "{@hit 5} to hit, {@damage 2d6 + 3} fire" gives an attack_bonus of 5 and damage_dice of "2d6+3".
Json fiveToolsAction(const Json& element, const char* kind) {
    static const QRegularExpression hit(QStringLiteral(R"(\{@hit (\-?\d+)\})"));
    static const QRegularExpression damage(QStringLiteral(R"(\{@damage ([^}]+)\})"));
    requireObject(element);
    // The raw text is kept beside the cleaned description because cleaning strips the @hit and
    // @damage markers that the searches below depend on.
    const QString raw = entriesText(element);
    Json action = Json::object();
    action["name"] = text(element, "name");
    action["desc"] = SrdService::cleanFiveToolsTags(raw);
    action["kind"] = kind;
    // Only the first hit tag sets the bonus, whereas every damage tag adds to the dice.
    if (const QRegularExpressionMatch bonus = hit.match(raw); bonus.hasMatch())
        action["attack_bonus"] = bonus.captured(1).toLongLong();
    QStringList dice;
    for (auto it = damage.globalMatch(raw); it.hasNext();)
        dice << it.next().captured(1).remove(u' ');
    if (!dice.isEmpty())
        action["damage_dice"] = dice.join(QStringLiteral(" + "));
    return action;
}

} // namespace

// Builds the sheet from a 5etools record, where many fields may be either a plain value or an
// object wrapping it. Each such field is tested for its shape first, and an unexpected shape falls
// back to a default instead of throwing.
Json SrdService::fiveToolsMonsterToSheet(const Json& monster) {
    requireObject(monster);
    Json sheet = Json::object();
    sheet["is_npc"] = true;
    sheet["level"] = 1;
    const auto size = monster.find("size");
    QString sizeText;
    if (size != monster.end() && !size->is_null()) {
        // An array of sizes is written as its items joined by commas inside square brackets; a
        // single value is written bare.
        if (size->is_array()) {
            QStringList items;
            for (const Json& item : *size)
                items << jsonTextForm(item);
            sizeText = u'[' + items.join(QStringLiteral(", ")) + u']';
        } else {
            sizeText = jsonTextForm(*size);
        }
    }
    QString typeText;
    // The type is either a plain value or an object whose own "type" holds it. An object without
    // one yields empty text, which the loop below leaves out so that race gets no stray space.
    if (const auto type = monster.find("type"); type != monster.end() && !type->is_null())
        typeText = type->is_object()
                       ? (type->contains("type") && !(*type)["type"].is_null() ? jsonTextForm((*type)["type"])
                                                                               : QString())
                       : jsonTextForm(*type);
    QStringList race;
    for (const QString& part : {sizeText, typeText})
        if (!part.isEmpty())
            race << part;
    sheet["race"] = race.join(u' ');
    QString rating = QStringLiteral("?");
    // The rating may be plain, such as "1/4", or an object with the rating under its inner "cr".
    // Missing or null at either level keeps "?".
    if (const auto cr = monster.find("cr"); cr != monster.end() && !cr->is_null()) {
        if (!cr->is_object())
            rating = jsonTextForm(*cr);
        else if (cr->contains("cr") && !(*cr)["cr"].is_null())
            rating = jsonTextForm((*cr)["cr"]);
    }
    sheet["class_name"] = QStringLiteral("PK ") + rating;
    Json abilities = Json::object();
    for (const auto& [id, key] : kAbilityKeys)
        abilities[id] = truncatedOr(monster.value(id, Json()), 10);
    sheet["abilities"] = abilities;
    qint64 armourClass = 10;
    // The first entry wins, as a bare number or an object: [12] gives 12 and [{"ac": 17}] gives
    // 17.
    if (const auto ac = monster.find("ac"); ac != monster.end() && ac->is_array() && !ac->empty()) {
        const Json& first = ac->front();
        armourClass = first.is_object() ? truncatedOr(first.value("ac", Json()), 10) : truncatedOr(first, 10);
    }
    sheet["armor_class"] = armourClass;
    const Json hp = monster.value("hp", Json());
    // Only the "average" of an hp object is read; any other form of hp gives 1.
    const qint64 hitPoints = hp.is_object() ? truncatedOr(hp.value("average", Json()), 1) : 1;
    sheet["hp"] = {{"current", hitPoints}, {"max", hitPoints}, {"temp", 0}};
    const Json speed = monster.value("speed", Json());
    qint64 walk = 30;
    if (speed.is_object()) {
        const Json value = speed.value("walk", Json());
        // Walking speed is a number, or an object holding it under "number" when the entry carries
        // more detail.
        walk = value.is_object() ? truncatedOr(value.value("number", Json()), 30) : truncatedOr(value, 30);
    }
    sheet["speed"] = walk;
    sheet["proficiency_bonus"] = 2;
    Json features = Json::array();
    for (const Json& trait : list(monster, "trait"))
        features.push_back(text(requireObject(trait), "name") + QStringLiteral(": ") +
                           SrdService::cleanFiveToolsTags(entriesText(trait)));
    if (!features.empty())
        sheet["features"] = features;
    Json actions = Json::array();
    for (const auto& [key, kind] : {std::pair{"action", "akcja"}, std::pair{"reaction", "reakcja"},
                                    std::pair{"legendary", "legendarna"}})
        for (const Json& element : list(monster, key))
            actions.push_back(fiveToolsAction(element, kind));
    // Written even when empty, unlike in monsterToSheet, so this sheet always has an actions
    // array.
    sheet["actions"] = actions;
    return sheet;
}

} // namespace belmiq
