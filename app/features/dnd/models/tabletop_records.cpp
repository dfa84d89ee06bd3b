/*
 * Turns the JSON of characters and encounters into value types, writes encounters back to JSON,
 * and reads single values out of a character's sheet data. Records are parsed through JsonReader,
 * while the sheet getters go through member() and sheetInteger() and answer a missing, null or
 * wrongly typed value with a default. The dexterity modifier is built in steps: abilities() finds
 * the scores, ability() picks one and abilityModifier() converts it.
 */
#include "features/dnd/models/tabletop_records.h"

namespace belmiq {

namespace {

// The result points into `object`, so it is valid only while that object lives and keeps the key.
const Json* member(const Json& object, const char* key) {
    if (!object.is_object())
        return nullptr;
    const auto found = object.find(key);
    return found == object.end() || found->is_null() ? nullptr : &*found;
}

// A JSON number cut toward zero and held inside the 64-bit range; none for anything else.
std::optional<qint64> wholeNumber(const Json* value) {
    if (!value || !value->is_number())
        return std::nullopt;
    return jsonLooseInt(*value);
}

} // namespace

// Integer division cuts toward zero, so scores below 10 are rounded down by hand: 7 gives diff -3
// and -((3 + 1) / 2) = -2, where -3 / 2 would give -1.
qint64 abilityModifier(qint64 score) {
    const qint64 diff = score - 10;
    return diff >= 0 ? diff / 2 : -((-diff + 1) / 2);
}

qint64 sheetInteger(const Json& data, const char* key, qint64 fallback) {
    return wholeNumber(member(data, key)).value_or(fallback);
}

Character Character::fromJson(const Json& json) {
    const JsonReader r(json);
    Character c;
    c.id = r.text("id");
    c.channelId = r.text("channel_id");
    c.ownerUserId = r.text("owner_user_id");
    c.name = r.text("name");
    c.avatarUrl = r.text("avatar_url");
    if (const std::optional<JsonReader> data = r.object("data"))
        c.data = data->json();
    // The results are dropped, but reading the two keys still rejects a record that holds them
    // with the wrong type.
    r.optReal("schema_version");
    r.optText("created_at");
    c.updatedAt = r.optText("updated_at");
    return c;
}

QString Character::className() const {
    const Json* value = member(data, "class_name");
    return value && value->is_string() ? jsonToQString(*value) : QString();
}

qint64 Character::level() const {
    return sheetInteger(data, "level", 1);
}

// Only a JSON true counts; a number or a text such as "true" reads as false.
bool Character::isNpc() const {
    const Json* value = member(data, "is_npc");
    return value && value->is_boolean() && value->get<bool>();
}

// An unknown text is treated like a missing one and falls back by kind, so an NPC stays hidden
// unless its sheet says otherwise.
QString Character::visibility() const {
    const Json* value = member(data, "visibility");
    if (value && value->is_string()) {
        const QString text = jsonToQString(*value);
        if (text == u"hidden" || text == u"summary" || text == u"full")
            return text;
    }
    return isNpc() ? QStringLiteral("hidden") : QStringLiteral("summary");
}

Json Character::abilities() const {
    const Json* value = member(data, "abilities");
    return value && value->is_object() ? *value : Json::object();
}

qint64 Character::ability() const {
    // abilities() returns a temporary copy, which lives until this expression ends; the number is
    // taken out before that.
    return sheetInteger(abilities(), "dex", 10);
}

qint64 Character::abilityMod() const {
    return abilityModifier(ability());
}

EncounterParticipant EncounterParticipant::fromJson(const Json& json) {
    const JsonReader r(json);
    EncounterParticipant p;
    p.characterId = r.text("character_id");
    p.name = r.text("name");
    p.avatarUrl = r.text("avatar_url");
    p.initiative = r.optTruncated("initiative");
    p.isNpc = r.optBool("is_npc").value_or(false);
    return p;
}

Json EncounterParticipant::toJson() const {
    Json json = Json::object();
    json["character_id"] = characterId;
    json["name"] = name;
    json["avatar_url"] = avatarUrl;
    // An unrolled initiative is written as null, which keeps it distinct from a rolled 0.
    json["initiative"] = initiative ? Json(*initiative) : Json();
    json["is_npc"] = isNpc;
    return json;
}

Encounter Encounter::fromJson(const Json& json) {
    const JsonReader r(json);
    Encounter e;
    e.started = r.optBool("started").value_or(false);
    e.round = r.truncated("round", 1);
    e.activeIndex = r.truncated("active_index", 0);
    e.participants = r.list<EncounterParticipant>("participants", &EncounterParticipant::fromJson);
    return e;
}

Json Encounter::toJson() const {
    // Starting from an array makes an encounter without participants write [] and not null.
    Json list = Json::array();
    for (const EncounterParticipant& p : participants)
        list.push_back(p.toJson());
    Json json = Json::object();
    json["started"] = started;
    json["round"] = round;
    json["active_index"] = activeIndex;
    json["participants"] = std::move(list);
    return json;
}

// The index is always replaced, while an absent round or list keeps the old one; an empty list is
// a value and clears the participants. A reordered list needs an index that matches its new order.
Encounter Encounter::copyWith(qint64 newActiveIndex, std::optional<qint64> newRound,
                              std::optional<QList<EncounterParticipant>> newParticipants) const {
    Encounter copy = *this;
    copy.activeIndex = newActiveIndex;
    if (newRound)
        copy.round = *newRound;
    if (newParticipants)
        copy.participants = std::move(*newParticipants);
    return copy;
}

// True for an encounter without participants as well.
bool Encounter::allRolled() const {
    for (const EncounterParticipant& p : participants)
        if (!p.initiative)
            return false;
    return true;
}

} // namespace belmiq
