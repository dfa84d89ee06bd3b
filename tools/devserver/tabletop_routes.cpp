/*
 * Serves characters, encounters, whispers and reference documents over HTTP for the devserver. Two
 * wrappers, one keyed by channel and one by character, deal with sign-in, lookup and visibility,
 * then hand the stored JSON to a handler that checks the user's role and the body. Handlers that
 * change something write straight into the shared TabletopState and then announce it, so the event
 * must come after the write for a viewer who fetches again to see the new state. Whispers are
 * pushed without being stored, and reference documents bypass the tabletop state altogether.
 */
#include "tools/devserver/tabletop_routes.h"

#include "tools/devserver/api_routes.h"
#include "tools/devserver/channel_routes.h"
#include "tools/devserver/community_state.h"
#include "tools/devserver/event_hub.h"
#include "tools/devserver/http_helpers.h"

#include <QUrl>

namespace belmiq::devserver {

namespace {

using Status = QHttpServerResponder::StatusCode;
using Method = QHttpServerRequest::Method;

// The text is read as Latin-1, so callers pass plain ASCII nouns; "encounter" gives "encounter not
// found".
QHttpServerResponse notFound(const char* what) {
    return errorResponse(Status::NotFound, QString::fromLatin1(what) + QStringLiteral(" not found"));
}

// Used once the channel is known to be visible to the user; before that point the answer is a 404
// instead.
QHttpServerResponse forbidden() {
    return errorResponse(Status::Forbidden, QStringLiteral("only the game master or the owner may do that"));
}

// A game channel the user can see, or none.
const Json* gameChannel(const RouteContext& c, const QString& channelId, const QString& userId) {
    // An unknown id, a channel of another type and a channel the user may not view all end in
    // nullptr, so the caller's 404 does not reveal which one it was.
    const Json* channel = c.community.channels.find(channelId);
    if (!channel || textMember(*channel, "type") != u"game" ||
        !c.community.channels.canView(c.demo, channelId, userId))
        return nullptr;
    return channel;
}

// A channel without a game master has none, even for an empty user id: without the isEmpty test
// two empty strings would compare equal and grant the role.
bool isGameMaster(const Json& channel, const QString& userId) {
    const QString master = textMember(channel, "game_dm_user_id");
    return !master.isEmpty() && master == userId;
}

// A recognised stored value wins over the default, so an NPC with "visibility": "full" is full.
// With any other stored value, an NPC is hidden and the rest are summary. Data that is not an
// object counts as having neither member and gives summary.
QString visibilityOf(const Json& character) {
    const Json data = character.value("data", Json::object());
    const QString stored = data.is_object() ? textMember(data, "visibility") : QString();
    if (stored == u"hidden" || stored == u"summary" || stored == u"full")
        return stored;
    // The comparison is with the JSON boolean, so a missing is_npc (null here) or the string
    // "true" does not make an NPC.
    const bool npc = data.is_object() && data.value("is_npc", Json()) == true;
    return npc ? QStringLiteral("hidden") : QStringLiteral("summary");
}

// The event carries ids but no content, because it also goes to viewers from whom a hidden
// character is withheld; they learn more only through the routes, which apply the visibility
// rules.
void announce(const RouteContext& c, const char* type, const QString& channelId,
              const QString& characterId = {}) {
    Json event = {{"type", type}, {"channel_id", channelId}};
    // Changes that concern the channel as a whole leave the id empty, and the event then has no
    // "character_id" member at all.
    if (!characterId.isEmpty())
        event["character_id"] = characterId;
    pushToChannelViewers(c, channelId, event);
}

using ChannelHandler =
    std::function<QHttpServerResponse(const Json& channel, const QString& userId, const Json& body)>;

// A route on a game channel: signed in, the channel visible, then `handler`.
void channelRoute(const RouteContext& c, const char* path, Method method, ChannelHandler handler) {
    // The route outlives this call, so the lambda keeps its own copies of the context and the
    // handler. The inner lambda borrows those copies by reference, which relies on guarded()
    // running it before it returns.
    c.http.route(path, method, [c, handler](const QString& id, const QHttpServerRequest& request) {
        return c.api.guarded(request, [&c, &handler, channelId = pathArg(id)](
                                          const Json& claims, const QHttpServerRequest& asked) {
            const QString userId = userIdOf(claims);
            // Looked up anew for each request, so a change of visibility or of game master takes
            // effect on the next call.
            const Json* channel = gameChannel(c, channelId, userId);
            if (!channel)
                return notFound("game channel");
            return handler(*channel, userId, jsonBody(asked));
        });
    });
}

// Listing, creating, and the switch that lets players create. Viewing the channel is enough to
// list; the role is tested inside the handlers.
void addCharacterRoutes(const RouteContext& c) {
    // The handlers hold this reference for as long as the routes exist, so the community state
    // must outlive the server's routes.
    TabletopState& table = c.community.tabletop;
    channelRoute(c, "/channels/<arg>/characters", Method::Get,
                 [&table](const Json& channel, const QString& userId, const Json&) {
                     const QString channelId = textMember(channel, "id");
                     const bool master = isGameMaster(channel, userId);
                     Json list = Json::array();
                     // A character is listed if it belongs to this channel and the user is the
                     // game master, is its owner, or it is not hidden. Summary and full are
                     // treated alike here. For example, an NPC without a stored visibility is left
                     // out for a player who does not own it.
                     for (const Json& character : table.characters)
                         if (textMember(character, "channel_id") == channelId &&
                             (master || textMember(character, "owner_user_id") == userId ||
                              visibilityOf(character) != u"hidden"))
                             list.push_back(character);
                     // The flag is sent along so that a client knows whether to offer creation; a
                     // channel with no entry counts as allowing it.
                     return jsonResponse(
                         {{"characters", list},
                          {"players_may_create", table.playersMayCreate.value(channelId, true)}});
                 });
    channelRoute(c, "/channels/<arg>/characters", Method::Post,
                 [c, &table](const Json& channel, const QString& userId, const Json& body) {
                     const QString channelId = textMember(channel, "id");
                     // The game master may create whatever the flag says; it binds players only.
                     if (!isGameMaster(channel, userId) && !table.playersMayCreate.value(channelId, true))
                         return errorResponse(
                             Status::Forbidden,
                             QStringLiteral("the game master does not let players create characters"));
                     // Trimmed before the test, so a name made of spaces is refused and " Mira "
                     // is stored as "Mira".
                     const QString name = textMember(body, "name").trimmed();
                     // A missing data member becomes an empty object and passes; a list, text or
                     // null is refused below.
                     const Json data = body.value("data", Json::object());
                     if (name.isEmpty() || !data.is_object())
                         return errorResponse(Status::BadRequest,
                                              QStringLiteral("a name and a data object are required"));
                     const QString now = nextTimestamp();
                     // The counter only goes up, so the id of a deleted character is not given out
                     // again: after "chr-1" and "chr-2", deleting "chr-2" still makes the next one
                     // "chr-3". The creator becomes the owner, also when that is the game master.
                     const Json character = {{"id", QStringLiteral("chr-%1").arg(table.nextId++)},
                                             {"channel_id", channelId},
                                             {"owner_user_id", userId},
                                             {"name", name},
                                             {"avatar_url", ""},
                                             {"data", data},
                                             {"schema_version", 1},
                                             {"created_at", now},
                                             {"updated_at", now}};
                     table.characters.push_back(character);
                     announce(c, "character_updated", channelId, textMember(character, "id"));
                     return jsonResponse(character, Status::Created);
                 });
    // Affects later creation only; characters that already exist stay as they are.
    channelRoute(c, "/channels/<arg>/character-settings", Method::Put,
                 [c, &table](const Json& channel, const QString& userId, const Json& body) {
                     if (!isGameMaster(channel, userId))
                         return forbidden();
                     // The value must be a real boolean: get<bool>() throws on another JSON type,
                     // so the test has to come first.
                     const auto value = body.find("players_may_create");
                     if (value == body.end() || !value->is_boolean())
                         return errorResponse(Status::BadRequest,
                                              QStringLiteral("players_may_create must be a boolean"));
                     const QString channelId = textMember(channel, "id");
                     table.playersMayCreate[channelId] = value->get<bool>();
                     // Sent without a character id, under the same event type as a character
                     // change, so clients that reload the list also pick up the new flag.
                     announce(c, "character_updated", channelId);
                     return jsonResponse({{"players_may_create", value->get<bool>()}});
                 });
}

// The character and its game channel, for a user who may change it.
using CharacterHandler = std::function<QHttpServerResponse(Json& character, const Json& channel,
                                                           const QString& userId, const Json& body)>;

// The path names only the character, so the channel is found through the character's own
// channel_id and then checked like in a channel route. The handler gets a reference into the
// stored array, valid only until an element is added or removed.
void characterRoute(const RouteContext& c, Method method, CharacterHandler handler) {
    c.http.route(
        "/characters/<arg>", method, [c, handler](const QString& id, const QHttpServerRequest& request) {
            return c.api.guarded(request, [&c, &handler, characterId = pathArg(id)](
                                              const Json& claims, const QHttpServerRequest& asked) {
                const QString userId = userIdOf(claims);
                Json* character = c.community.tabletop.character(characterId);
                // A missing character leaves the channel null as well, so an unknown id and a
                // character in a channel the user cannot see give the same 404.
                const Json* channel =
                    character ? gameChannel(c, textMember(*character, "channel_id"), userId) : nullptr;
                if (!channel)
                    return notFound("character");
                if (!isGameMaster(*channel, userId) && textMember(*character, "owner_user_id") != userId)
                    return forbidden();
                return handler(*character, *channel, userId, jsonBody(asked));
            });
        });
}

// Partial update and deletion; the wrapper has already made sure that the user is the owner or the
// game master.
void addCharacterChanges(const RouteContext& c) {
    characterRoute(c, Method::Patch,
                   [c](Json& character, const Json& channel, const QString& userId, const Json& body) {
                       // All checks run before the first write, so a refused request leaves the
                       // character unchanged. The contains() tests are needed because operator[]
                       // on a const JSON object requires the key to exist.
                       for (const char* key : {"name", "avatar_url", "owner_user_id"})
                           if (body.contains(key) && !body[key].is_string())
                               return errorResponse(Status::BadRequest, QString::fromLatin1(key) +
                                                                            QStringLiteral(" must be text"));
                       if (body.contains("data") && !body["data"].is_object())
                           return errorResponse(Status::BadRequest, QStringLiteral("data must be an object"));
                       // The mere presence of the key is refused for a player, even when it
                       // repeats the current owner.
                       if (body.contains("owner_user_id") && !isGameMaster(channel, userId))
                           return errorResponse(Status::Forbidden,
                                                QStringLiteral("only the game master hands characters over"));
                       if (body.contains("name") && textMember(body, "name").trimmed().isEmpty())
                           return errorResponse(Status::BadRequest, QStringLiteral("a name is required"));
                       // Keys outside this list, such as "id" or "channel_id", are ignored. "data"
                       // is replaced as a whole, not merged: patching {"hp": 5} over {"hp": 9,
                       // "level": 2} leaves only {"hp": 5}.
                       for (const char* key : {"name", "avatar_url", "owner_user_id", "data"})
                           if (body.contains(key))
                               character[key] = body[key];
                       character["updated_at"] = nextTimestamp();
                       announce(c, "character_updated", textMember(character, "channel_id"),
                                textMember(character, "id"));
                       return jsonResponse(character);
                   });
    characterRoute(c, Method::Delete, [c](Json& character, const Json&, const QString&, const Json&) {
        // Both ids are copied first, because `character` refers to an element of the array that is
        // erased below and must not be read afterwards.
        const QString id = textMember(character, "id");
        const QString channelId = textMember(character, "channel_id");
        Json& all = c.community.tabletop.characters;
        all.erase(std::remove_if(all.begin(), all.end(),
                                 [&](const Json& each) { return textMember(each, "id") == id; }),
                  all.end());
        announce(c, "character_updated", channelId, id);
        return jsonResponse({{"deleted", true}});
    });
}

// Having no encounter is a normal answer, {"encounter": null}, and not a 404. constFind looks the
// channel up without adding an entry for it.
QHttpServerResponse encounterAnswer(const TabletopState& table, const QString& channelId) {
    const auto found = table.encounters.constFind(channelId);
    return jsonResponse({{"encounter", found == table.encounters.constEnd() ? Json() : *found}});
}

// One encounter per channel: read by viewers, replaced or removed by the game master. The
// initiative route alone lets a player change part of it.
void addEncounterRoutes(const RouteContext& c) {
    TabletopState& table = c.community.tabletop;
    channelRoute(c, "/channels/<arg>/encounter", Method::Get,
                 [&table](const Json& channel, const QString&, const Json&) {
                     return encounterAnswer(table, textMember(channel, "id"));
                 });
    channelRoute(c, "/channels/<arg>/encounter", Method::Put,
                 [c, &table](const Json& channel, const QString& userId, const Json& body) {
                     if (!isGameMaster(channel, userId))
                         return forbidden();
                     if (body.contains("participants") && !body["participants"].is_array())
                         return errorResponse(Status::BadRequest,
                                              QStringLiteral("participants must be a list"));
                     const QString channelId = textMember(channel, "id");
                     // The whole body becomes "data" and replaces the former encounter, so
                     // participants that are left out of the body are gone.
                     table.encounters[channelId] = {
                         {"channel_id", channelId}, {"data", body}, {"updated_at", nextTimestamp()}};
                     announce(c, "encounter_updated", channelId);
                     return encounterAnswer(table, channelId);
                 });
    channelRoute(c, "/channels/<arg>/encounter", Method::Delete,
                 [c, &table](const Json& channel, const QString& userId, const Json&) {
                     if (!isGameMaster(channel, userId))
                         return forbidden();
                     const QString channelId = textMember(channel, "id");
                     // Removing an absent entry does nothing, so repeating the request gives the
                     // same answer.
                     table.encounters.remove(channelId);
                     announce(c, "encounter_updated", channelId);
                     return jsonResponse({{"deleted", true}});
                 });
    channelRoute(c, "/channels/<arg>/encounter/initiative", Method::Post,
                 [c, &table](const Json& channel, const QString& userId, const Json& body) {
                     const QString channelId = textMember(channel, "id");
                     const QString characterId = textMember(body, "character_id");
                     const auto initiative = body.find("initiative");
                     // Accepts 12, but not 12.5 or "12".
                     if (initiative == body.end() || !initiative->is_number_integer())
                         return errorResponse(Status::BadRequest,
                                              QStringLiteral("initiative must be a whole number"));
                     // The non-const find gives an iterator into the hash, so the writes below
                     // change the stored encounter itself. It stays usable because nothing is
                     // added to or removed from the hash in between.
                     const auto stored = table.encounters.find(channelId);
                     if (stored == table.encounters.end())
                         return notFound("encounter");
                     // May be null: the game master can set the initiative of a participant whose
                     // id matches no stored character, while for a player a null character means
                     // no ownership and a 403.
                     const Json* character = table.character(characterId);
                     const bool owner = character && textMember(*character, "owner_user_id") == userId;
                     if (!isGameMaster(channel, userId) && !owner)
                         return forbidden();
                     Json& participants = (*stored)["data"]["participants"];
                     bool found = false;
                     // The loop does not stop at the first match, so entries that share a
                     // character id all get the value. With participants chr-1 and chr-2, the body
                     // {"character_id": "chr-2", "initiative": 17} changes the second alone.
                     if (participants.is_array())
                         for (Json& participant : participants)
                             if (textMember(participant, "character_id") == characterId) {
                                 participant["initiative"] = *initiative;
                                 found = true;
                             }
                     // Without a match the request ends here, with no new timestamp and no event.
                     if (!found)
                         return notFound("participant");
                     (*stored)["updated_at"] = nextTimestamp();
                     announce(c, "encounter_updated", channelId);
                     return encounterAnswer(table, channelId);
                 });
}

// A whisper goes to the named users who can see the channel, and to nobody else.
void addWhisperRoute(const RouteContext& c) {
    // Any viewer of the channel may whisper, not just the game master. The text is pushed and kept
    // nowhere, so it cannot be fetched later.
    channelRoute(c, "/channels/<arg>/whispers", Method::Post,
                 [c](const Json& channel, const QString& userId, const Json& body) {
                     const QString channelId = textMember(channel, "id");
                     const QString content = textMember(body, "content");
                     const auto to = body.find("to_user_ids");
                     if (content.isEmpty() || to == body.end() || !to->is_array() || to->empty())
                         return errorResponse(Status::BadRequest,
                                              QStringLiteral("content and to_user_ids are required"));
                     QStringList delivered;
                     // Entries that do not qualify are skipped instead of failing the request. If
                     // only u1 can view the channel, ["u1", "u1", 5, "u9"] yields one push and
                     // "delivered_to": ["u1"]; the list may also come back empty.
                     for (const Json& recipient : *to) {
                         if (!recipient.is_string())
                             continue;
                         const QString recipientId = QString::fromStdString(recipient.get<std::string>());
                         // The delivered list doubles as the record of who was served, so a
                         // repeated id gets the whisper once.
                         if (delivered.contains(recipientId) ||
                             !c.community.channels.canView(c.demo, channelId, recipientId))
                             continue;
                         c.events.pushToUser(recipientId, {{"type", "game_whisper"},
                                                           {"channel_id", channelId},
                                                           {"from_user_id", userId},
                                                           {"content", content}});
                         delivered << recipientId;
                     }
                     return jsonResponse({{"delivered_to", delivered}});
                 });
}

// The path is decoded before the lookup, so a "%20" in the request matches a space in the
// document's path.
QHttpServerResponse referenceAnswer(const QString& kind, const QUrl& rest) {
    const Json* document = tabletopReference(kind, rest.path(QUrl::FullyDecoded));
    return document ? jsonResponse(*document) : notFound("reference document");
}

// The community's proxy of the reference, for members; and under "/_reference/" the public
// sources the app falls back to when the proxy fails, open to anyone as they are. Their
// monster pictures and tokens are not served: the app shows a monster without one.
void addReferenceRoutes(const RouteContext& c) {
    // Two routes for each kind, both answering from the same documents: "/srd/..." behind sign-in
    // and "/_reference/srd/..." without it, and likewise for ftools.
    for (const char* kind : {"srd", "ftools"}) {
        const QString name = QString::fromLatin1(kind);
        // Taking the argument as QUrl makes <arg> match the rest of the path with its slashes; a
        // QString argument would stop at the next slash.
        c.http.route(QStringLiteral("/%1/<arg>").arg(name), Method::Get,
                     [c, name](const QUrl& rest, const QHttpServerRequest& request) {
                         return c.api.guarded(request, [&](const Json&, const QHttpServerRequest&) {
                             return referenceAnswer(name, rest);
                         });
                     });
        c.http.route(QStringLiteral("/_reference/%1/<arg>").arg(name), Method::Get,
                     [name](const QUrl& rest) { return referenceAnswer(name, rest); });
    }
}

} // namespace

// The handlers copy the context, so the argument itself may go away after the call, but the
// objects it refers to must outlive the routes.
void addTabletopRoutes(const RouteContext& context) {
    addCharacterRoutes(context);
    addCharacterChanges(context);
    addEncounterRoutes(context);
    addWhisperRoute(context);
    addReferenceRoutes(context);
}

} // namespace belmiq::devserver
