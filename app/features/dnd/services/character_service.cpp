/*
 * Turns character and encounter operations into requests to the community server and gives plain
 * values back. Each of these requests goes through guardedRequest, which takes a name for the
 * operation, the fallback, the pending request and the function that reads the answer, so a method
 * mostly just chooses those four. Writes that need no record back use acceptedAnswer and fall back
 * to false. Listing members takes a second step: profiles from ProfileService supply the names
 * that the member list leaves out. Both services can be replaced through setInstance, which
 * instance() consults on each call.
 */
#include "features/dnd/services/character_service.h"

#include "core/api/api_client.h"
#include "core/api/api_config.h"
#include "core/services/guarded_request.h"
#include "core/services/profile_service.h"
#include "core/services/request_path.h"

namespace belmiq {

namespace {

// Neither pointer is owned, so an installed service must stay alive for as long as instance() can
// hand it out.
CharacterService* installedCharacters = nullptr;
EncounterService* installedEncounters = nullptr;

// Only the channel id goes through pathSegment; `rest` is appended as it stands, so it has to
// begin with a slash, as "/encounter" does.
QString channelPath(const QString& channelId, const char* rest) {
    return QStringLiteral("/channels/") + pathSegment(channelId) + QLatin1String(rest);
}

QString characterPath(const QString& characterId) {
    return QStringLiteral("/characters/") + pathSegment(characterId);
}

// Shared by create and update; its result type matches the empty optional they pass as fallback.
std::optional<Character> characterOf(const Json& answer) {
    return Character::fromJson(answer);
}

} // namespace

CharacterService& CharacterService::instance() {
    if (installedCharacters)
        return *installedCharacters;
    // Built on the first call that finds no installed service, then kept for the process, so
    // references handed out earlier stay valid when another service is installed later.
    static CharacterService process(ApiConfig::instance(), ProfileService::instance());
    return process;
}

void CharacterService::setInstance(CharacterService* service) {
    installedCharacters = service;
}

CharacterService::CharacterService(ApiConfig& endpoints, ProfileService& profiles)
    : _endpoints(endpoints)
    , _profiles(profiles) {}

QCoro::Task<QList<Character>> CharacterService::listCharacters(QString channelId) {
    auto listing = guardedRequest(
        QStringLiteral("listCharacters"), QList<Character>(),
        _endpoints.communityApi()->get(channelPath(channelId, "/characters")), [](const Json& answer) {
            return JsonReader(answer).list<Character>("characters", &Character::fromJson);
        });
    co_return co_await listing;
}

QCoro::Task<bool> CharacterService::playersMayCreate(QString channelId) {
    // Asks the same address as listCharacters but reads only the setting. A failed request and an
    // answer without the setting both give true, so true does not prove that the server said so.
    auto reading = guardedRequest(
        QStringLiteral("playersMayCreate"), true,
        _endpoints.communityApi()->get(channelPath(channelId, "/characters")),
        [](const Json& answer) { return JsonReader(answer).optBool("players_may_create").value_or(true); });
    co_return co_await reading;
}

QCoro::Task<std::optional<Character>> CharacterService::createCharacter(QString channelId, QString name,
                                                                        Json data) {
    Json body = Json::object();
    body["name"] = name;
    body["data"] = std::move(data);
    auto creating = guardedRequest(
        QStringLiteral("createCharacter"), std::optional<Character>(),
        _endpoints.communityApi()->post(channelPath(channelId, "/characters"), std::move(body)),
        &characterOf);
    co_return co_await creating;
}

QCoro::Task<std::optional<Character>> CharacterService::updateCharacter(QString characterId,
                                                                        CharacterChanges changes) {
    // An empty change set sends nothing, and the caller sees the same empty optional as after a
    // failed request.
    if (changes.isEmpty())
        co_return std::nullopt;
    // Only fields that hold a value become keys: a change of name alone sends {"name": "Mira"}. A
    // field that holds an empty string is still sent, which is different from leaving it out.
    Json body = Json::object();
    if (changes.name)
        body["name"] = *changes.name;
    if (changes.avatarUrl)
        body["avatar_url"] = *changes.avatarUrl;
    if (changes.ownerUserId)
        body["owner_user_id"] = *changes.ownerUserId;
    if (changes.data)
        body["data"] = std::move(*changes.data);
    auto updating = guardedRequest(
        QStringLiteral("updateCharacter"), std::optional<Character>(),
        _endpoints.communityApi()->patch(characterPath(characterId), std::move(body)), &characterOf);
    co_return co_await updating;
}

QCoro::Task<bool> CharacterService::deleteCharacter(QString characterId) {
    auto deleting =
        guardedRequest(QStringLiteral("deleteCharacter"), false,
                       _endpoints.communityApi()->remove(characterPath(characterId)), &acceptedAnswer);
    co_return co_await deleting;
}

QCoro::Task<bool> CharacterService::setPlayersMayCreate(QString channelId, bool value) {
    // The setting is written to an address of its own, although playersMayCreate reads it from the
    // answer of the character list.
    auto setting =
        guardedRequest(QStringLiteral("setPlayersMayCreate"), false,
                       _endpoints.communityApi()->put(channelPath(channelId, "/character-settings"),
                                                      Json{{"players_may_create", value}}),
                       &acceptedAnswer);
    co_return co_await setting;
}

QCoro::Task<QList<MemberEntry>> CharacterService::listMembers() {
    // The member list first; then one batch of profiles for the members without a nickname.
    struct Pending {
        QString userId;
        std::optional<QString> nickname;
    };
    // The empty optional marks a failed request, which a plain list could not tell from an answer
    // without usable members.
    auto listing = guardedRequest(
        QStringLiteral("listAssignableMembers"), std::optional<QList<Pending>>(),
        _endpoints.communityApi()->get(QStringLiteral("/members")), [](const Json& answer) {
            QList<Pending> pending;
            for (const Json& element : JsonReader(answer).array("members")) {
                const JsonReader member(element);
                const QString userId = member.text("user_id");
                // Trimmed before the test, so a nickname made of blanks counts as none and the
                // member's profile is looked up instead.
                const QString nickname = member.text("nickname").trimmed();
                if (!userId.isEmpty())
                    pending.append({userId, nickname.isEmpty() ? std::nullopt : std::optional(nickname)});
            }
            return std::optional(pending);
        });
    const std::optional<QList<Pending>> members = co_await listing;
    // After a failure the result is an empty list, and no profiles are requested.
    if (!members)
        co_return QList<MemberEntry>();
    QStringList unnamed;
    for (const Pending& member : *members)
        if (!member.nickname)
            unnamed << member.userId;
    QHash<QString, User> profiles;
    if (!unnamed.isEmpty())
        profiles = co_await _profiles.getProfiles(unnamed);
    // This second walk over the members keeps the order of the server's list, whichever source a
    // name comes from.
    QList<MemberEntry> entries;
    for (const Pending& member : *members) {
        if (member.nickname) {
            entries.append({*member.nickname, member.userId});
            continue;
        }
        const auto profile = profiles.constFind(member.userId);
        QString name = member.userId;
        // The first non-empty of display name, username and user id is shown: an empty display
        // name with the username "mira" gives "mira", and a member without a profile appears under
        // the id.
        if (profile != profiles.constEnd())
            name = profile->displayName && !profile->displayName->isEmpty() ? *profile->displayName
                   : !profile->username.isEmpty()                           ? profile->username
                                                                            : member.userId;
        entries.append({name, member.userId});
    }
    co_return entries;
}

EncounterService& EncounterService::instance() {
    if (installedEncounters)
        return *installedEncounters;
    static EncounterService process(ApiConfig::instance());
    return process;
}

void EncounterService::setInstance(EncounterService* service) {
    installedEncounters = service;
}

EncounterService::EncounterService(ApiConfig& endpoints)
    : _endpoints(endpoints) {}

QCoro::Task<std::optional<Encounter>> EncounterService::getEncounter(QString channelId) {
    // A failed request gives the same empty optional as a channel without an encounter.
    auto reading = guardedRequest(QStringLiteral("getEncounter"), std::optional<Encounter>(),
                                  _endpoints.communityApi()->get(channelPath(channelId, "/encounter")),
                                  [](const Json& answer) -> std::optional<Encounter> {
                                      // Two absences differ here: without "encounter" there is no
                                      // encounter at all, while an encounter without "data" is
                                      // still one, read from an empty object.
                                      const std::optional<JsonReader> wrapper =
                                          JsonReader(answer).object("encounter");
                                      if (!wrapper)
                                          return std::nullopt;
                                      const std::optional<JsonReader> data = wrapper->object("data");
                                      return Encounter::fromJson(data ? data->json() : Json::object());
                                  });
    co_return co_await reading;
}

QCoro::Task<bool> EncounterService::putEncounter(QString channelId, Encounter encounter) {
    // The body is the encounter's own JSON, without the "encounter" and "data" levels that
    // getEncounter unpacks.
    auto writing = guardedRequest(
        QStringLiteral("putEncounter"), false,
        _endpoints.communityApi()->put(channelPath(channelId, "/encounter"), encounter.toJson()),
        &acceptedAnswer);
    co_return co_await writing;
}

QCoro::Task<bool> EncounterService::deleteEncounter(QString channelId) {
    auto deleting = guardedRequest(QStringLiteral("deleteEncounter"), false,
                                   _endpoints.communityApi()->remove(channelPath(channelId, "/encounter")),
                                   &acceptedAnswer);
    co_return co_await deleting;
}

// Sends one character's value by itself, so the caller needs no copy of the whole encounter as
// putEncounter does.
QCoro::Task<bool> EncounterService::setInitiative(QString channelId, QString characterId, qint64 initiative) {
    Json body = Json::object();
    body["character_id"] = characterId;
    body["initiative"] = initiative;
    auto setting = guardedRequest(
        QStringLiteral("setInitiative"), false,
        _endpoints.communityApi()->post(channelPath(channelId, "/encounter/initiative"), std::move(body)),
        &acceptedAnswer);
    co_return co_await setting;
}

} // namespace belmiq
