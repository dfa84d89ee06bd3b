/*
 * Turns moderation actions into requests to the community's API and folds their outcome into plain
 * return values. Each operation asks _community for the client afresh, builds the path and body,
 * and passes the request on with a label. Yes-or-no actions go through accepted(), the lists and
 * createInvite() go straight to guardedRequest with their own parser, and timeoutMember() goes
 * through answered(), which keeps the refusal. The service holds no state but that client getter.
 */
#include "core/services/moderation_service.h"

#include "core/api/api_client.h"
#include "core/api/api_config.h"
#include "core/services/guarded_request.h"
#include "core/services/request_path.h"

namespace belmiq {

namespace {

// Borrowed, so whoever installs a service must reset this to nullptr before destroying it.
ModerationService* installedModerationService = nullptr;

// Only the id goes through pathSegment; `rest` is appended as it stands and must bring its own
// leading slash, as "/timeout" does.
QString memberRoutePath(const QString& userId, const QString& rest = QString()) {
    return QStringLiteral("/members/") + pathSegment(userId) + rest;
}

} // namespace

// The override is looked up on each call, so a reference kept from before setInstance() still
// points to the earlier service.
ModerationService& ModerationService::instance() {
    if (installedModerationService)
        return *installedModerationService;
    // Built on the first call that finds no override, then kept for the life of the process.
    static ModerationService process(ApiConfig::instance());
    return process;
}

void ModerationService::setInstance(ModerationService* service) {
    installedModerationService = service;
}

// The lambda holds `endpoints` by reference, so they must outlive the service. Asking for the
// client per operation, not once here, lets a later request follow a change of community.
ModerationService::ModerationService(ApiConfig& endpoints)
    : ModerationService([&endpoints] { return endpoints.communityApi(); }) {}

ModerationService::ModerationService(std::function<std::shared_ptr<ApiClient>()> community)
    : _community(std::move(community)) {}

// Shared end of the yes-or-no operations: false is the fallback, and acceptedAnswer turns the
// server's answer into the result.
QCoro::Task<bool> ModerationService::accepted(QString label, QCoro::Task<Json> request) {
    auto waiting = guardedRequest(std::move(label), false, std::move(request), &acceptedAnswer);
    co_return co_await waiting;
}

QCoro::Task<bool> ModerationService::kickMember(QString userId) {
    return accepted(QStringLiteral("kickMember"), _community()->remove(memberRoutePath(userId)));
}

QCoro::Task<bool> ModerationService::updateNickname(QString userId, QString nickname) {
    return accepted(QStringLiteral("updateNickname"),
                    _community()->patch(memberRoutePath(userId, QStringLiteral("/nickname")), Json{{"nickname", nickname}}));
}

// Unlike accepted(), handles the exceptions itself, because a bare fallback value could not carry
// the status and the server's words.
QCoro::Task<ModerationAnswer> ModerationService::answered(QString label, QCoro::Task<Json> request) {
    ModerationAnswer answer;
    try {
        // The answer's body is dropped: getting past this line without an exception is what counts
        // as done.
        co_await std::move(request);
        answer.done = true;
    } catch (const ApiException& refusal) {
        answer.status = refusal.status;
        answer.refusal = refusal.error;
        detail::logApiCallFailure(label, std::current_exception(), false);
    } catch (...) {
        // Whatever is not an ApiException has no status or words to copy, so `answer` keeps its
        // defaults and only the log tells what happened.
        detail::logApiCallFailure(label, std::current_exception(), false);
    }
    co_return answer;
}

// The duration goes out in seconds, unconverted: ten minutes must arrive here as 600.
QCoro::Task<ModerationAnswer> ModerationService::timeoutMember(QString userId, qint64 durationSeconds,
                                                               QString reason) {
    return answered(QStringLiteral("timeoutMember"),
                    _community()->post(memberRoutePath(userId, QStringLiteral("/timeout")),
                                       Json{{"duration_seconds", durationSeconds}, {"reason", reason}}));
}

// Uses the same path as timeoutMember(), with a removal in place of a post.
QCoro::Task<bool> ModerationService::clearTimeout(QString userId) {
    return accepted(QStringLiteral("clearTimeout"), _community()->remove(memberRoutePath(userId, QStringLiteral("/timeout"))));
}

// The user id travels in the body here, while unbanUser() puts it in the path and so needs
// pathSegment.
QCoro::Task<bool> ModerationService::banMember(QString userId, QString reason, QString deleteMessages) {
    return accepted(QStringLiteral("banMember"),
                    _community()->post(QStringLiteral("/bans"),
                                       Json{{"user_id", userId}, {"reason", reason}, {"delete_messages", deleteMessages}}));
}

QCoro::Task<bool> ModerationService::unbanUser(QString userId) {
    return accepted(QStringLiteral("unbanUser"), _community()->remove(QStringLiteral("/bans/") + pathSegment(userId)));
}

// A failed request also gives an empty list, so callers cannot tell it from a community without
// bans.
QCoro::Task<QList<Ban>> ModerationService::listBans() {
    auto listing = guardedRequest(QStringLiteral("listBans"), QList<Ban>(), _community()->get(QStringLiteral("/bans")),
                                  [](const Json& answer) { return JsonReader(answer).list<Ban>("bans", &Ban::fromJson); });
    co_return co_await listing;
}

QCoro::Task<QList<Invite>> ModerationService::listInvites() {
    auto listing = guardedRequest(QStringLiteral("listInvites"), QList<Invite>(), _community()->get(QStringLiteral("/invites")),
                                  [](const Json& answer) { return JsonReader(answer).list<Invite>("invites", &Invite::fromJson); });
    co_return co_await listing;
}

QCoro::Task<std::optional<Invite>> ModerationService::createInvite(std::optional<QString> expiresAt,
                                                                    std::optional<qint64> maxUses) {
    // Starts as an object so that a call without limits still sends {} and not null.
    Json body = Json::object();
    // Tests presence, not value: a limit of 0 is sent as 0, while an absent one leaves the key
    // out. With maxUses 5 and no expiry the body is {"max_uses": 5}.
    if (maxUses)
        body["max_uses"] = *maxUses;
    if (expiresAt)
        body["expires_at"] = *expiresAt;
    // The parser wraps the invite in an optional to match the fallback's type, where none stands
    // for failure.
    auto creating = guardedRequest(QStringLiteral("createInvite"), std::optional<Invite>(),
                                   _community()->post(QStringLiteral("/invites"), std::move(body)),
                                   [](const Json& answer) { return std::optional(Invite::fromJson(answer)); });
    co_return co_await creating;
}

QCoro::Task<bool> ModerationService::deleteInvite(QString inviteId) {
    return accepted(QStringLiteral("deleteInvite"), _community()->remove(QStringLiteral("/invites/") + pathSegment(inviteId)));
}

// One route serves both directions; `muted` states the wanted state and is not a toggle.
QCoro::Task<bool> ModerationService::voiceServerMute(QString userId, bool muted) {
    return accepted(QStringLiteral("voiceServerMute"),
                    _community()->post(QStringLiteral("/voice/server-mute"), Json{{"user_id", userId}, {"muted", muted}}));
}

QCoro::Task<bool> ModerationService::voiceServerDeafen(QString userId, bool deafened) {
    return accepted(QStringLiteral("voiceServerDeafen"),
                    _community()->post(QStringLiteral("/voice/server-deafen"), Json{{"user_id", userId}, {"deafened", deafened}}));
}

QCoro::Task<bool> ModerationService::voiceDisconnect(QString userId) {
    return accepted(QStringLiteral("voiceDisconnect"),
                    _community()->post(QStringLiteral("/voice/disconnect"), Json{{"user_id", userId}}));
}

QCoro::Task<bool> ModerationService::voiceMove(QString userId, QString channelId) {
    return accepted(QStringLiteral("voiceMove"),
                    _community()->post(QStringLiteral("/voice/move"), Json{{"user_id", userId}, {"channel_id", channelId}}));
}

} // namespace belmiq
