/*
 * Starts a guest session on the core server and can later replace it with the session of an
 * existing account. The start posts to the guest route and stores the token pair; the avatar and
 * the sockets come after that, once the session is in place. Errors meet in one handler and become
 * a GuestStart, whose optional wait is taken from a 429 refusal and decides the text the user
 * sees. The replacement takes down what belongs to the old session before the new tokens are set.
 */
#include "features/auth/services/guest_accounts.h"

#include "core/analytics/analytics.h"
#include "core/api/api_client.h"
#include "core/api/api_config.h"
#include "core/api/api_exception.h"
#include "core/api/token_manager.h"
#include "core/l10n/translations.h"
#include "core/push/push_service.h"
#include "core/services/community_ws_pool.h"
#include "core/services/core_client.h"
#include "core/services/draft_store.h"
#include "core/services/pending_referral.h"
#include "core/utils/clock.h"
#include "features/auth/services/auth_analytics.h"
#include "features/auth/services/default_avatar.h"
#include "features/auth/services/session_sockets.h"

#include <algorithm>
#include <cmath>

namespace belmiq {

namespace {

// A missing key, a null value and an answer that is not an object all give nullopt, so the caller
// needs one test for a malformed answer.
std::optional<QString> tokenText(const Json& answer, const char* key) {
    const auto value = answer.find(key);
    if (!answer.is_object() || value == answer.end() || value->is_null())
        return std::nullopt;
    return jsonToQString(*value);
}

} // namespace

std::optional<std::chrono::seconds> guestRateLimitWait(std::exception_ptr error) {
    if (!error)
        return std::nullopt;
    try {
        std::rethrow_exception(error);
    } catch (const ApiException& refusal) {
        if (refusal.status != 429)
            return std::nullopt;
        const Json& body = refusal.body;
        if (body.is_object()) {
            const auto seconds = body.find("retry_after_seconds");
            // Zero, negative and non-numeric waits fall through to kGuestDefaultWait. A fraction
            // is rounded up so that a retry does not come too early: 90.2 gives 91 seconds.
            if (seconds != body.end() && seconds->is_number() && seconds->get<double>() > 0)
                return std::chrono::seconds(static_cast<qint64>(std::ceil(seconds->get<double>())));
        }
        return kGuestDefaultWait;
    } catch (...) {
        return std::nullopt;
    }
}

QString guestStartFailureMessage(const GuestStart& start) {
    if (!start.retryAfter)
        return l10n::tr(QStringLiteral("join_something_wrong"));
    // Rounds up to whole minutes and keeps the result between one minute and a day: 61 seconds
    // give 2, the default 360 give 6, and 0 gives 1.
    const qint64 minutes = std::clamp<qint64>((start.retryAfter->count() + 59) / 60, 1, 1440);
    return l10n::trArgs(QStringLiteral("guest_rate_limited"), {{QStringLiteral("count"), QString::number(minutes)}});
}

QCoro::Task<GuestStart> continueAsGuest(QString entry) {
    const std::string entryName = entry.toStdString();
    captureAuthEvent(QStringLiteral("guest_submitted"), {{"entry", entryName}});
    Json body = Json::object();
    if (const std::optional<QString> referral = PendingReferral::code())
        body["referral_code"] = referral->toStdString(); // read, not consumed: a later sign-up uses it
    std::exception_ptr failure;
    try {
        const std::shared_ptr<ApiClient> api = requireCoreApi();
        const Json answer = co_await api->post(QStringLiteral("/auth/guest"), std::move(body));
        const std::optional<QString> access = tokenText(answer, "access_token");
        const std::optional<QString> refresh = tokenText(answer, "refresh_token");
        if (!access || !refresh) {
            captureAuthEvent(QStringLiteral("guest_failed"), {{"reason", "malformed_response"}, {"entry", entryName}});
            co_return GuestStart::failed();
        }
        co_await TokenManager::instance().setTokens(*access, *refresh);
        captureAuthEvent(QStringLiteral("guest_success"), {{"entry", entryName}});
        const qint64 micros = Clock::instance().now().toMSecsSinceEpoch() * 1000;
        const QString avatarSeed = QStringLiteral("guest_") + QString::number(micros);
        co_await giveDefaultAvatar(avatarSeed);
        co_await connectSessionSockets();
        co_return GuestStart::started();
    } catch (...) {
        failure = std::current_exception();
    }
    const std::optional<std::chrono::seconds> wait = guestRateLimitWait(failure);
    Json properties = {{"reason", sanitizeAuthError(failure).toStdString()}, {"entry", entryName}};
    if (wait)
        properties["retry_after_seconds"] = wait->count();
    captureAuthEvent(QStringLiteral("guest_failed"), std::move(properties));
    co_return wait ? GuestStart{false, wait} : GuestStart::failed();
}

QCoro::Task<> switchCoreSession(QString accessToken, QString refreshToken) {
    DraftStore::instance().clearAll();
    // Runs while the guest's tokens are still held; the next step drops them.
    co_await PushService::instance().unregisterToken();
    co_await TokenManager::instance().clearTokens(QStringLiteral("switching from guest to an existing account"));
    ApiConfig& endpoints = ApiConfig::instance();
    // The sockets go down between the two sessions, so no connection opened for the guest is
    // carried into the new one. Either pointer may be null.
    if (WsClient* core = endpoints.coreWs())
        core->disconnect();
    if (WsClient* community = endpoints.communityWs())
        community->disconnect();
    CommunityWsPool::instance().disconnectAll();
    endpoints.disposeCommunityApis();
    co_await TokenManager::instance().setTokens(accessToken, refreshToken);
    co_await connectSessionSockets();
}

} // namespace belmiq
