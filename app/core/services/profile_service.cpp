/*
 * Reads and changes user profiles on the core or the community server, depending on the app mode.
 * Lookups of people go through a cache that holds both found profiles and misses, each with an
 * expiry. The user's own profile is kept apart, together with the account it was read for, and is
 * handed out from memory only while that account is current. A session change clears both through
 * forgetAccount. Reading the own profile and changing the theme's accent both lead to
 * syncAccentColor, which brings the core server's colours in line.
 */
#include "core/services/profile_service.h"

#include "core/api/api_client.h"
#include "core/api/api_config.h"
#include "core/api/api_exception.h"
#include "core/api/safe_api_call.h"
#include "core/api/token_manager.h"
#include "core/config/app_mode_controller.h"
#include "core/constants/app_colors.h"
#include "core/services/request_path.h"
#include "core/theme/theme_provider.h"
#include "core/utils/clock.h"
#include "core/utils/debug_print.h"
#include "core/utils/failure_text.h"
#include "core/utils/spawn.h"

#include <QSet>

#include <vector>

namespace belmiq {

namespace {

// Gives the form #rrggbb in lower case and without alpha, so orange (255, 128, 0) is #ff8000.
// syncAccentColor compares this text with the profile's colours exactly, so the form matters.
QString accentText(const QColor& colour) {
    return colour.name(QColor::HexRgb).toLower();
}

} // namespace

ProfileService& ProfileService::instance() {
    // The lambda runs once, when the static reference is initialised, so the accent signal is
    // connected a single time. Connecting on each call would start several syncs for one change.
    static ProfileService& process = []() -> ProfileService& {
        static ProfileService made(ApiConfig::instance());
        made.followAccentSync(ThemeProvider::instance().theme());
        return made;
    }();
    // Outside the lambda on purpose of order: the session is followed on each call, after the
    // service exists.
    process.followSession(TokenManager::instance());
    return process;
}

// What one account saw must not be shown to the next one on this machine.
ProfileService::ProfileService(ApiConfig& endpoints, QObject* parent)
    : QObject(parent)
    , _endpoints(endpoints)
    , _session(this, [this] { forgetAccount(); }) {}

void ProfileService::followSession(TokenManager& session) {
    _session.follow(session);
}

// The accent key has to go too: left set, it would make the next account's sync of the same colour
// pair return early. The pause on batch requests stays, as it depends on the server's answer and
// not on the account.
void ProfileService::forgetAccount() {
    _profileCache.clear();
    _me.reset();
    _meOwner.reset();
    _accentSyncKey.reset();
}

// Throws rather than returning null, so callers use the result unchecked. They call it inside a
// try block or a function given to safeApiCall, where the exception becomes an ordinary failure.
std::shared_ptr<ApiClient> ProfileService::coreApi() const {
    std::shared_ptr<ApiClient> core = _endpoints.coreApi();
    if (!core)
        throw NetworkException(QStringLiteral("the endpoints are not set up yet"));
    return core;
}

std::shared_ptr<ApiClient> ProfileService::profileApi() const {
    return AppModeController::isRivovur() ? _endpoints.communityApi() : coreApi();
}

std::optional<QString> ProfileService::currentUserId() const {
    return TokenManager::instance().currentUserId();
}

// Null means that the profile has to be fetched; an entry without a profile is a known miss and
// needs no request. An entry is still fresh at exactly its expiry time. The pointer leads into the
// hash, so use it before the next store or co_await.
const ProfileService::CacheEntry* ProfileService::freshEntry(const QString& userId) const {
    const auto entry = _profileCache.constFind(userId);
    if (entry == _profileCache.cend() || Clock::instance().monotonicMs() > entry->expiresAtMs)
        return nullptr;
    return &*entry;
}

// Found profiles and misses have separate lifetimes. The expiry is on the monotonicMs scale that
// freshEntry compares with, and an existing entry is replaced.
void ProfileService::store(const QString& userId, std::optional<User> profile) {
    const qint64 lifetime = profile ? kFoundLifetimeMs : kMissLifetimeMs;
    _profileCache.insert(userId, CacheEntry{std::move(profile), Clock::instance().monotonicMs() + lifetime});
}

QCoro::Task<std::optional<User>> ProfileService::getProfile(QString userId) {
    if (const CacheEntry* fresh = freshEntry(userId))
        co_return fresh->profile;
    const auto expired = _profileCache.constFind(userId);
    // Copied out, because the cache can change while the request is waiting. An expired profile
    // becomes the fallback of the call, so a failed refresh still shows the old profile; an
    // expired miss gives none.
    std::optional<User> stale = expired != _profileCache.cend() ? expired->profile : std::nullopt;
    // The captures live in the function object and not in the coroutine frame, so that object has
    // to outlive the task it starts. This is why it is moved into safeApiCall instead of being
    // called on the spot.
    std::function<QCoro::Task<std::optional<User>>()> fetch = [this, userId]() -> QCoro::Task<std::optional<User>> {
        const std::shared_ptr<ApiClient> api = profileApi();
        const Json answer = co_await api->get(QStringLiteral("/profiles/") + pathSegment(userId));
        User profile = User::fromJson(answer);
        store(userId, profile);
        co_return profile;
    };
    QCoro::Task<std::optional<User>> call =
        safeApiCall<std::optional<User>>(std::move(stale), std::move(fetch), QStringLiteral("getProfile"));
    std::optional<User> outcome = co_await std::move(call);
    // A known miss only where nothing was known: an expired entry stays, so the next call tries again.
    if (!outcome && !_profileCache.contains(userId))
        store(userId, std::nullopt);
    co_return outcome;
}

// Answers in stages: fresh cache entries, then batch requests, then single requests for what is
// left, then whatever the cache holds. Ids without a profile are absent from the result. Empty and
// repeated ids are dropped first, so a, "", b, a asks for a and b.
QCoro::Task<QHash<QString, User>> ProfileService::getProfiles(QStringList userIds) {
    QStringList wanted;
    QSet<QString> seen;
    for (const QString& id : userIds)
        if (!id.isEmpty() && !seen.contains(id)) {
            seen.insert(id);
            wanted.append(id);
        }
    QHash<QString, User> result;
    QStringList toFetch;
    for (const QString& id : wanted) {
        // A fresh miss is neither added nor fetched; asking again would defeat storing it.
        if (const CacheEntry* fresh = freshEntry(id)) {
            if (fresh->profile)
                result.insert(id, *fresh->profile);
        } else {
            toFetch.append(id);
        }
    }
    if (toFetch.isEmpty())
        co_return result;

    // In self-hosted mode the batch is the only attempt: after a failure the result keeps what the
    // cache and the finished chunks gave.
    if (AppModeController::isRivovur()) {
        QCoro::Task<bool> batch = fetchBatches(_endpoints.communityApi(), toFetch, result);
        co_await std::move(batch);
        co_return result;
    }

    const qint64 nowMs = Clock::instance().monotonicMs();
    // During a pause the batch is skipped and the single requests take over directly. Without a
    // core client, complete stays false and the same path follows.
    if (!_batchPausedUntilMs || nowMs >= *_batchPausedUntilMs) {
        std::shared_ptr<ApiClient> core = _endpoints.coreApi();
        bool complete = false;
        if (core) {
            QCoro::Task<bool> batch = fetchBatches(core, toFetch, result);
            complete = co_await std::move(batch);
        }
        if (complete)
            co_return result;
        // Chunks finished before a failure have already filled the result. Say the first chunk
        // worked and the second failed: profiles found in the first are removed here, while its
        // misses stay in the list, but getProfile answers those from their stored miss for as long
        // as it is fresh.
        toFetch.removeIf([&result](const QString& id) { return result.contains(id); });
    }

    QCoro::Task<> oneByOne = fetchOneByOne(toFetch, result);
    co_await std::move(oneByOne);

    // A last look at the cache, with expiry ignored on purpose of showing an old profile over
    // none. It also covers a profile whose own id differs from the requested one: fetchOneByOne
    // files it under the former, getProfile stores it under the latter.
    for (const QString& id : wanted) {
        if (result.contains(id))
            continue;
        const auto entry = _profileCache.constFind(id);
        if (entry != _profileCache.cend() && entry->profile)
            result.insert(id, *entry->profile);
    }
    co_return result;
}

// True means that every chunk was answered in the expected shape. On false the result keeps the
// chunks done before. The result is a reference, so the caller has to keep it alive until the task
// ends, as getProfiles does by awaiting it.
QCoro::Task<bool> ProfileService::fetchBatches(std::shared_ptr<ApiClient> api, QStringList ids,
                                               QHash<QString, User>& result) {
    for (qsizetype start = 0; start < ids.size(); start += kBatchSize) {
        const QStringList chunk = ids.mid(start, kBatchSize);
        try {
            const Json body{{"user_ids", chunk}};
            const Json answer = co_await api->post(QStringLiteral("/profiles/batch"), body);
            const auto profiles = answer.find("profiles");
            // An answer without the array says nothing about the ids, so no misses are stored and
            // no pause starts.
            if (profiles == answer.end() || !profiles->is_array())
                co_return false;
            // The whole chunk is parsed before anything is stored, so an element that throws
            // leaves neither the cache nor the result half filled with this chunk.
            std::vector<User> found;
            for (const Json& element : *profiles)
                if (element.is_object())
                    found.push_back(User::fromJson(element));
            for (User& profile : found) {
                if (profile.id.isEmpty())
                    continue;
                // The cache gets its copy first, because the next line moves the profile away.
                store(profile.id, profile);
                result.insert(profile.id, std::move(profile));
            }
            // Ids that were asked for and did not come back are remembered as misses, which keeps
            // the next lookups from requesting them again until the miss expires.
            for (const QString& id : chunk)
                if (!result.contains(id))
                    store(id, std::nullopt);
        } catch (const std::exception& error) {
            debugPrint(QStringLiteral("Error in getProfiles: ") + errorText(error));
            // These two statuses are taken to mean that the batch route itself is not there, so
            // getProfiles goes without it on the core server for a while. After another failure,
            // such as a 500, the next call tries the batch again.
            if (const auto* refusal = dynamic_cast<const ApiException*>(&error);
                refusal && (refusal->status == 404 || refusal->status == 405))
                _batchPausedUntilMs = Clock::instance().monotonicMs() + kBatchPauseMs;
            co_return false;
        }
    }
    co_return true;
}

QCoro::Task<> ProfileService::fetchOneByOne(QStringList ids, QHash<QString, User>& result) {
    for (qsizetype start = 0; start < ids.size(); start += kFallbackGroup) {
        // Tasks run from the moment they are made: the whole group is in flight together.
        std::vector<QCoro::Task<std::optional<User>>> group;
        for (const QString& id : ids.mid(start, kFallbackGroup))
            group.push_back(getProfile(id));
        // Awaited in order, though they run together: the next group starts when the slowest of
        // this one is done, which bounds the number of requests in flight to kFallbackGroup.
        for (QCoro::Task<std::optional<User>>& pending : group) {
            std::optional<User> profile = co_await std::move(pending);
            if (profile)
                result.insert(profile->id, *profile);
        }
    }
}

// The client is held by value here and in the function below, so it stays alive through the
// request even if the endpoints switch to another one.
QCoro::Task<std::optional<User>> ProfileService::readOwnProfile(std::shared_ptr<ApiClient> api) {
    if (!api)
        co_return std::nullopt; // before the endpoints exist
    std::function<QCoro::Task<std::optional<User>>()> read = [api]() -> QCoro::Task<std::optional<User>> {
        const Json profile = co_await api->get(QStringLiteral("/profiles/me"));
        co_return User::fromJson(profile);
    };
    QCoro::Task<std::optional<User>> call =
        safeApiCall<std::optional<User>>(std::nullopt, std::move(read), QStringLiteral("getMyProfile"));
    co_return co_await std::move(call);
}

QCoro::Task<std::optional<User>> ProfileService::getMyProfile() {
    StillShown alive(this);
    // Takes the core client straight from the endpoints, not through coreApi(): a null one is
    // handled by readOwnProfile, without an exception.
    QCoro::Task<std::optional<User>> read =
        readOwnProfile(AppModeController::isRivovur() ? _endpoints.communityApi() : _endpoints.coreApi());
    const std::optional<User> profile = co_await std::move(read);
    // The service may be gone after the wait, so this test has to come before any member is
    // touched. The profile is a local and can be returned either way.
    if (!alive || !profile)
        co_return profile;
    _me = profile;
    _meOwner = currentUserId();
    // Has to follow the two assignments above, since syncAccentColor checks both at its start. It
    // is spawned, not awaited, so the caller does not wait for the colours.
    spawn(syncAccentColor(AppColors::primary(), AppColors::secondary()), this, QStringLiteral("syncAccentColor"));
    co_return profile;
}

QCoro::Task<std::optional<User>> ProfileService::updateMyProfile(std::optional<QString> displayName,
                                                                std::optional<QString> avatarUrl,
                                                                std::optional<QString> bio) {
    // A null Json becomes an object with the first key written. A value that is none leaves its
    // key out, while an empty string is sent: a bio of "" alone gives {"bio": ""}.
    Json body = nullptr;
    const auto add = [&body](const char* key, const std::optional<QString>& value) {
        if (value)
            body[key] = *value;
    };
    add("display_name", displayName);
    add("avatar_url", avatarUrl);
    add("bio", bio);
    std::function<QCoro::Task<std::optional<User>>()> send = [this, body]() -> QCoro::Task<std::optional<User>> {
        const std::shared_ptr<ApiClient> api = profileApi();
        const Json answer = co_await api->patch(QStringLiteral("/profiles/me"), body);
        co_return User::fromJson(answer);
    };
    // Noted before the request starts, to tell afterwards whether the answer still belongs to the
    // signed-in account. If the account changed in between, the answer is returned but not
    // announced.
    const std::optional<QString> owner = currentUserId();
    QCoro::Task<std::optional<User>> call =
        safeApiCall<std::optional<User>>(std::nullopt, std::move(send), QStringLiteral("updateMyProfile"));
    StillShown alive(this);
    std::optional<User> answer = co_await std::move(call);
    if (alive && answer && owner && owner == currentUserId())
        emit myProfileUpdated(*answer);
    co_return answer;
}

// Does nothing unless the own profile was read for the current account in core mode, since there
// would be no known colours to compare with. It also stops when the profile already has the pair,
// so repeated calls cost no request.
QCoro::Task<> ProfileService::syncAccentColor(QColor primary, QColor secondary) {
    const std::optional<QString> owner = _meOwner;
    if (!_me || !owner || owner != currentUserId() || AppModeController::isRivovur())
        co_return;
    const QString first = accentText(primary);
    const QString second = accentText(secondary);
    if (_me->accentColor == first && _me->accentSecondary == second)
        co_return;
    const QString key = first + QLatin1Char('|') + second;
    if (_accentSyncKey == key)
        co_return; // the same pair is already on its way
    // Holds the latest pair alone, so a different pair may set out while an earlier one is still
    // under way.
    _accentSyncKey = key;
    const Json body{{"accent_color", first}, {"accent_secondary", second}};
    std::function<QCoro::Task<std::optional<User>>()> send = [this, body]() -> QCoro::Task<std::optional<User>> {
        const std::shared_ptr<ApiClient> api = coreApi();
        const Json answer = co_await api->patch(QStringLiteral("/profiles/me"), body);
        co_return User::fromJson(answer);
    };
    QCoro::Task<std::optional<User>> call =
        safeApiCall<std::optional<User>>(std::nullopt, std::move(send), QStringLiteral("syncAccentColor"));
    StillShown alive(this);
    const std::optional<User> answer = co_await std::move(call);
    if (!alive)
        co_return;
    // The owner is compared again after the wait, so that an answer for one account does not
    // become the kept profile of the next.
    if (answer && _meOwner == owner)
        _me = answer;
    // Cleared on failure as well, so the pair can be tried again. If pair B was sent while A was
    // waiting, A's return finds B's key here and leaves it in place.
    if (_accentSyncKey == key)
        _accentSyncKey.reset();
}

void ProfileService::followAccentSync(ThemeNotifier& theme) {
    // With the service as the context object, Qt drops the connection when the service is
    // destroyed. The slot cannot await, hence the spawn.
    connect(&theme, &ThemeNotifier::accentSyncRequested, this, [this](const QColor& primary, const QColor& secondary) {
        spawn(syncAccentColor(primary, secondary), this, QStringLiteral("syncAccentColor"));
    });
}

// The value "friends" stands in for every case without a usable setting: self-hosted mode, a
// failed request, and a field that is missing, empty or not a string.
QCoro::Task<QString> ProfileService::joinVisibility() {
    const QString fallback = QStringLiteral("friends");
    if (AppModeController::isRivovur())
        co_return fallback;
    try {
        const std::shared_ptr<ApiClient> api = coreApi();
        const Json me = co_await api->get(QStringLiteral("/profiles/me"));
        const auto value = me.find("activity_join_visibility");
        if (value != me.end() && value->is_string() && !value->get<std::string>().empty())
            co_return jsonToQString(*value);
    } catch (const std::exception& error) {
        debugPrint(QStringLiteral("ProfileService: joinVisibility failed: ") + errorText(error));
    }
    co_return fallback;
}

// False covers both self-hosted mode, where no request is made, and a failure, which is printed.
QCoro::Task<bool> ProfileService::setJoinVisibility(QString visibility) {
    if (AppModeController::isRivovur())
        co_return false;
    try {
        const std::shared_ptr<ApiClient> api = coreApi();
        const Json body{{"activity_join_visibility", visibility}};
        const Json answer = co_await api->patch(QStringLiteral("/profiles/me"), body);
        // The answer is parsed as a whole profile and replaces the kept one, so later readers see
        // the new setting's profile without another request.
        _me = User::fromJson(answer);
        co_return true;
    } catch (const std::exception& error) {
        debugPrint(QStringLiteral("ProfileService: setJoinVisibility failed: ") + errorText(error));
    }
    co_return false;
}

QCoro::Task<QList<User>> ProfileService::searchByUsername(QString username) {
    // A name of spaces alone ends here with an empty list, without a request.
    if (username.trimmed().isEmpty() || AppModeController::isRivovur())
        co_return QList<User>();
    std::function<QCoro::Task<QList<User>>()> search = [this, username]() -> QCoro::Task<QList<User>> {
        const std::shared_ptr<ApiClient> api = coreApi();
        const QueryParams query{{QStringLiteral("username"), username}};
        const Json answer = co_await api->get(QStringLiteral("/profiles"), query);
        QList<User> found;
        // The matches are expected under "data"; an answer of another shape counts as no matches,
        // not as a failure.
        const auto data = answer.find("data");
        if (data != answer.end() && data->is_array())
            for (const Json& element : *data)
                found.append(User::fromJson(element));
        co_return found;
    };
    QCoro::Task<QList<User>> call = safeApiCall<QList<User>>({}, std::move(search), QStringLiteral("searchByUsername"));
    co_return co_await std::move(call);
}

// Reports failures to the caller as UsernameChangeException, with the reason in it, instead of a
// fallback value. Exceptions other than the two kinds caught below pass through unchanged.
QCoro::Task<User> ProfileService::changeUsername(QString username) {
    try {
        const std::shared_ptr<ApiClient> api = coreApi();
        const Json body{{"username", username}};
        const Json answer = co_await api->patch(QStringLiteral("/profiles/me/username"), body);
        User profile = User::fromJson(answer);
        // Otherwise getProfile could keep answering with the old name until the cached entry
        // expires.
        invalidateCache(profile.id);
        co_return profile;
    } catch (const ApiException& error) {
        static const QHash<QString, UsernameChangeError> byCode{
            {QStringLiteral("USERNAME_TAKEN"), UsernameChangeError::taken},
            {QStringLiteral("USERNAME_RESERVED"), UsernameChangeError::reserved},
            {QStringLiteral("USERNAME_COOLDOWN"), UsernameChangeError::cooldown},
            {QStringLiteral("USERNAME_INVALID"), UsernameChangeError::invalid}};
        // The server's code goes before the status, being more exact: a 409 with USERNAME_RESERVED
        // is reserved, while a 409 without a known code is taken.
        if (error.code && byCode.contains(*error.code))
            throw UsernameChangeException(byCode.value(*error.code));
        if (error.status == 404)
            throw UsernameChangeException(UsernameChangeError::unsupported);
        if (error.status == 409)
            throw UsernameChangeException(UsernameChangeError::taken);
        debugPrint(QStringLiteral("API error in changeUsername: %1 %2").arg(error.status).arg(error.error));
        throw UsernameChangeException(UsernameChangeError::failed);
    } catch (const NetworkException& error) {
        debugPrint(QStringLiteral("Network error in changeUsername: ") + error.toString());
        throw UsernameChangeException(UsernameChangeError::failed);
    }
}

QCoro::Task<DeleteAccountResult> ProfileService::deleteMyAccount() {
    if (AppModeController::isRivovur())
        co_return DeleteAccountResult::unsupported;
    try {
        const std::shared_ptr<ApiClient> api = coreApi();
        const Json answer = co_await api->remove(QStringLiteral("/profiles/me"), std::chrono::seconds(90));
        // Only a boolean true counts as already gone; a missing field or another type means that
        // this request deleted the account.
        const auto already = answer.find("already");
        const bool gone = already != answer.end() && already->is_boolean() && already->get<bool>();
        co_return gone ? DeleteAccountResult::alreadyGone : DeleteAccountResult::deleted;
    } catch (const ApiException& error) {
        // A 404 is success of a kind: there is no account left to delete. The statuses are tested
        // before the code, so a 401 is unauthorized whatever code comes with it.
        if (error.status == 404)
            co_return DeleteAccountResult::alreadyGone;
        if (error.status == 401)
            co_return DeleteAccountResult::unauthorized;
        if (error.code == QStringLiteral("OWNS_HOSTED_SERVER"))
            co_return DeleteAccountResult::ownsHostedServer;
        debugPrint(QStringLiteral("API error in deleteMyAccount: %1 %2").arg(error.status).arg(error.error));
        co_return DeleteAccountResult::serverError;
    } catch (const NetworkException& error) {
        // After a network failure the server may or may not have carried out the deletion, so the
        // outcome is unconfirmed and not an error of the server.
        debugPrint(QStringLiteral("Network error in deleteMyAccount: ") + error.toString());
        co_return DeleteAccountResult::unconfirmed;
    } catch (const std::exception& error) {
        debugPrint(QStringLiteral("Error in deleteMyAccount: ") + errorText(error));
        co_return DeleteAccountResult::serverError;
    }
}

// Without a server id the clan is taken off, which needs the core server alone. Putting one on
// takes three requests in order: the wish to the core server, the agreement to the community
// server, then the own profile read back from the core server.
QCoro::Task<ClanWearOutcome> ProfileService::wearClanWithReason(std::optional<QString> serverId,
                                                                std::optional<QString> communityBaseUrl) {
    if (AppModeController::isRivovur())
        co_return ClanWearOutcome{};
    // The second request needs the community server's address, so a missing or empty one ends the
    // call before the core server is told anything.
    if (serverId && communityBaseUrl.value_or(QString()).isEmpty())
        co_return ClanWearOutcome{};
    // Tracks which server is being talked to. The same status means different things on each, and
    // clanWearErrorKey picks the text by this value.
    ClanStep step = ClanStep::core;
    std::exception_ptr failure;
    try {
        const std::shared_ptr<ApiClient> core = coreApi();
        Json answer;
        if (!serverId) {
            answer = co_await core->remove(QStringLiteral("/profiles/me/clan"));
        } else {
            const Json wear{{"server_id", *serverId}};
            co_await core->put(QStringLiteral("/profiles/me/clan"), wear);
            step = ClanStep::community;
            const std::shared_ptr<ApiClient> community = _endpoints.apiClientFor(*communityBaseUrl);
            const Json agree = Json::object();
            co_await community->put(QStringLiteral("/members/me/clan"), agree);
            // Set back before the reread; otherwise a core failure there would be explained as one
            // of the community server.
            step = ClanStep::core;
            answer = co_await core->get(QStringLiteral("/profiles/me"));
        }
        User me = User::fromJson(answer);
        _me = me;
        store(me.id, me);
        co_return ClanWearOutcome{std::nullopt, std::move(me)};
    } catch (...) {
        // Kept as a pointer because it is looked at twice below: once for the printed text, once
        // for the error key.
        failure = std::current_exception();
    }
    debugPrint(QStringLiteral("ProfileService: wearClan failed: ") + failureText(failure));
    co_return ClanWearOutcome{clanWearErrorKey(failure, step), std::nullopt};
}

// Rethrows the failure to sort it by type. None means that there is no specific text: network
// trouble with the core server, a core status other than 403, or an unknown kind of failure. A 409
// from the community server gives clan_wear_expired, the same status from the core server gives
// none.
std::optional<QString> ProfileService::clanWearErrorKey(std::exception_ptr failure, ClanStep step) {
    try {
        std::rethrow_exception(failure);
    } catch (const NetworkException&) {
        if (step == ClanStep::community)
            return QStringLiteral("clan_wear_community_offline");
    } catch (const ApiException& error) {
        if (step == ClanStep::core)
            return error.status == 403 ? std::optional<QString>(QStringLiteral("clan_wear_not_requestable")) : std::nullopt;
        static const QHash<QString, QString> byCode{
            {QStringLiteral("CLAN_NOT_MEMBER"), QStringLiteral("clan_wear_not_member")},
            {QStringLiteral("CLAN_NO_TAG"), QStringLiteral("clan_wear_no_tag")},
            {QStringLiteral("CLAN_NOT_ON_RAIL"), QStringLiteral("clan_wear_not_listed")},
            {QStringLiteral("CLAN_NOT_REQUESTED"), QStringLiteral("clan_wear_expired")},
            {QStringLiteral("CLAN_COMMUNITY_NOT_RECOGNIZED"), QStringLiteral("clan_wear_not_recognized")},
            {QStringLiteral("CLAN_UNAVAILABLE"), QStringLiteral("clan_wear_belmiq_down")},
            {QStringLiteral("CLAN_CORE_FAILED"), QStringLiteral("clan_wear_belmiq_down")},
            {QStringLiteral("CLAN_CORE_UNREACHABLE"), QStringLiteral("clan_wear_belmiq_down")}};
        // The code is looked up before the status, as one status can have several causes: a 403
        // with CLAN_NO_TAG gives clan_wear_no_tag, a bare 403 gives clan_wear_not_member.
        if (error.code && byCode.contains(*error.code))
            return byCode.value(*error.code);
        static const QHash<int, QString> byStatus{{403, QStringLiteral("clan_wear_not_member")},
                                                  {404, QStringLiteral("clan_wear_community_unsupported")},
                                                  {409, QStringLiteral("clan_wear_expired")}};
        if (byStatus.contains(error.status))
            return byStatus.value(error.status);
    } catch (...) {
    }
    return std::nullopt;
}

// Compares the owner on each call, so a profile left over from another account is not handed out.
// With nobody signed in the answer is none.
std::optional<User> ProfileService::cachedMe() const {
    const std::optional<QString> current = currentUserId();
    if (!current || !_me || _meOwner != current)
        return std::nullopt;
    return _me;
}

// A display name that is missing or blank gives way to the username, both trimmed: a display name
// of two spaces with the username "ann " gives "ann".
std::optional<QString> ProfileService::cachedMyName() const {
    const std::optional<User> me = cachedMe();
    if (!me)
        return std::nullopt;
    const QString display = me->displayName.value_or(QString()).trimmed();
    const QString name = display.isEmpty() ? me->username.trimmed() : display;
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

} // namespace belmiq
