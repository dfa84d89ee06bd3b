/*
 * Moves the app into and out of a self-hosted session. enterRivovurSession() reads the tokens and
 * user id from the sign-in answer, refreshes the server info, activates the session, and then
 * either reports to the completion or replaces the pages. leaveRivovur() closes the sockets, exits
 * to core mode and drops the pushed pages. Navigators are held in QPointers because they can be
 * destroyed while a coroutine is suspended.
 */
#include "features/rivovur/services/rivovur_session.h"

#include "core/api/api_exception.h"
#include "core/l10n/translations.h"
#include "core/services/community_ws_pool.h"
#include "core/services/rivovur_service.h"
#include "core/utils/navigator.h"
#include "features/rivovur/screens/rivovur_change_password_screen.h"
#include "features/rivovur/screens/rivovur_gate.h"

#include <QPointer>

namespace belmiq {

namespace {

std::optional<QString> answerText(const Json& answer, const char* key) {
    const auto it = answer.find(key);
    if (it == answer.end() || it->is_null())
        return std::nullopt;
    return jsonTextForm(*it);
}

} // namespace

// Only the middle of the three parts is decoded. A payload of {"sub":"42"} gives "42"; a numeric
// 42, an empty string or a missing claim gives none. Decoding stops at a wrong character instead
// of skipping it, and a parse exception also ends as none.
std::optional<QString> subjectOfToken(const QString& accessToken) {
    const QStringList parts = accessToken.split(u'.');
    if (parts.size() != 3)
        return std::nullopt;
    try {
        const QByteArray::FromBase64Result decoded = QByteArray::fromBase64Encoding(
            parts[1].toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return std::nullopt;
        const Json payload = parseJson(*decoded);
        const auto sub = payload.is_object() ? payload.find("sub") : payload.end();
        if (sub == payload.end() || !sub->is_string() || sub->get<std::string>().empty())
            return std::nullopt;
        return QString::fromStdString(sub->get<std::string>());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

QString sessionExpiredMessage(const QString& host) {
    return l10n::trArgs(QStringLiteral("rivovur_session_expired"), {{QStringLiteral("host"), host}});
}

QCoro::Task<RivovurServerInfo> infoAfterAuth(RivovurServerInfo info) {
    if (!info.ownerId.isEmpty())
        co_return info;
    try {
        RivovurServerInfo fresh = co_await RivovurService::fetchInfo(info.url);
        // A different id means that another server now answers at this address, so its info must
        // not replace the one signed in to.
        if (fresh.serverId == info.serverId)
            co_return fresh;
    } catch (const std::exception&) {
    }
    co_return info;
}

QCoro::Task<> enterRivovurSession(Navigator* navigator, RivovurServerInfo info, RivovurSessionCompletion completion,
                                  Json answer, QString username) {
    QPointer<Navigator> target(navigator);
    const std::optional<QString> access = answer.is_object() ? answerText(answer, "access_token") : std::nullopt;
    const std::optional<QString> refresh = answer.is_object() ? answerText(answer, "refresh_token") : std::nullopt;
    if (!access || !refresh)
        throw ApiException(500, QStringLiteral("invalid auth response"));
    // The user object is optional: without it no password change is forced, and the id comes from
    // the access token, or stays empty if that has none.
    const Json* user = answer.contains("user") && answer["user"].is_object() ? &answer["user"] : nullptr;
    const bool mustChangePassword = user && user->value("must_change_password", Json()) == true;
    QString userId;
    if (const std::optional<QString> id = user ? answerText(*user, "id") : std::nullopt)
        userId = *id;
    else
        userId = subjectOfToken(*access).value_or(QString());

    const RivovurServerInfo refreshed = co_await infoAfterAuth(info);
    const std::optional<QString> displaced =
        co_await RivovurService::activateSession(*access, refreshed, *refresh, userId, username);

    if (completion) {
        completion(RivovurSessionResult{refreshed.serverId, refreshed.url, mustChangePassword, displaced});
        co_return;
    }
    // The mode switch replaces what held an inline sign-in: the self-hosted home is then
    // already the first page of the app's own stack.
    QPointer<Navigator> pages = target ? target : QPointer<Navigator>(Navigator::root());
    if (target)
        target->replaceAll(new RivovurGate);
    // Pushed after the gate is in place, since replaceAll() would discard a page pushed earlier.
    if (pages && mustChangePassword)
        pages->push(new RivovurChangePasswordScreen);
}

QCoro::Task<> leaveRivovur() {
    // Taken first: the screen that asked is gone once the mode switch is published.
    QPointer<Navigator> root(Navigator::root());
    CommunityWsPool::instance().disconnectAll();
    co_await RivovurService::exitToCore();
    while (root && root->canPop())
        root->pop();
}

} // namespace belmiq
