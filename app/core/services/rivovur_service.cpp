/*
 * Connects the app to self-hosted servers: it checks an address, signs in or registers, and
 * switches the whole process between a self-hosted server and the core. Requests share one helper
 * that turns transport trouble and foreign answers into RivovurConnectException and the server's
 * own refusals into ApiException. login() and registerAccount() only return the answer;
 * activateSession() then installs the session. The mode switches change shared singletons
 * (endpoints, tokens, presence, sockets) in a fixed order and notify listeners last, so those find
 * the new state complete.
 */
#include "core/services/rivovur_service.h"

#include "core/api/api_config.h"
#include "core/api/api_exception.h"
#include "core/api/clear_text_policy.h"
#include "core/api/http_client.h"
#include "core/api/token_manager.h"
#include "core/api/trust_store.h"
#include "core/api/ws_client.h"
#include "core/config/app_mode_controller.h"
#include "core/services/community_ws_pool.h"
#include "core/services/mention_patterns_service.h"
#include "core/services/presence_service.h"
#include "core/services/read_state_service.h"
#include "core/services/rivovur_server_store.h"

#include <QStringList>
#include <QUrl>

namespace belmiq {

namespace {

constexpr qint64 kRivovurRequestTimeoutMs = 10000;
constexpr qint64 kMediaProbeTimeoutMs = 8000;

QString httpDetail(int status) {
    return QStringLiteral("HTTP ") + QString::number(status);
}

// Runs one exchange on a fresh client and reads the answer as a self-hosted server's.
QCoro::Task<Json> sendToRivovur(HttpRequest request) {
    std::unique_ptr<HttpClient> client = createHttpClient();
    std::optional<HttpResponse> answer;
    // Held back and not thrown from the handlers, so that the client is closed on the failing path
    // too.
    std::optional<RivovurConnectException> failure;
    try {
        answer = co_await client->send(std::move(request), kRivovurRequestTimeoutMs);
    } catch (const HttpTimeoutError& error) {
        failure.emplace(NetworkFailureKind::timeout, QString::fromUtf8(error.what()));
    } catch (const std::exception& error) {
        failure.emplace(classifyNetworkFailure(error), QString::fromUtf8(error.what()));
    }
    client->close();
    if (failure)
        throw *failure;

    // Starts as JSON null and becomes an object only if the body parses to one, so the is_object()
    // test covers an empty body, broken JSON and other JSON values alike.
    Json object;
    if (!answer->body.isEmpty()) {
        try {
            Json decoded = parseJson(answer->body);
            if (decoded.is_object())
                object = std::move(decoded);
        } catch (const std::exception&) {
        }
    }
    // Three outcomes besides success: a 200 with an HTML page is notBelmiq, a 502 with an HTML
    // page is http, and a 401 with a JSON object is an ApiException carrying the server's text. A
    // successful answer without a body also counts as notBelmiq, since callers rely on getting an
    // object.
    const bool ok = answer->status >= 200 && answer->status < 300;
    if (!object.is_object())
        throw RivovurConnectException(ok ? NetworkFailureKind::notBelmiq : NetworkFailureKind::http,
                                      httpDetail(answer->status));
    if (ok)
        co_return object;
    // Absent and null fields both give none, so the default message applies to either.
    auto textOf = [&object](const char* key) -> std::optional<QString> {
        const auto it = object.find(key);
        if (it == object.end() || it->is_null())
            return std::nullopt;
        return jsonTextForm(*it);
    };
    throw ApiException(answer->status, textOf("error").value_or(QStringLiteral("Request failed")), textOf("code"),
                       textOf("field"), object);
}

// Every body posted here carries a password: it goes in the clear only where a session may,
// whatever the screen in front allowed.
QCoro::Task<Json> postToRivovur(QString serverUrl, QString path, Json body) {
    HttpRequest request;
    request.method = "POST";
    request.url = QUrl(serverUrl + path);
    // Checked before the body is attached or a client exists, so a refused address receives
    // nothing at all.
    if (!ClearTextPolicy::instance().allowsCredentials(request.url))
        throw RivovurConnectException(NetworkFailureKind::unknown, ClearTextPolicy::refusalText(request.url));
    request.headers.append({QByteArray("Content-Type"), QByteArray("application/json")});
    request.body = serializeJson(body);
    co_return co_await sendToRivovur(std::move(request));
}

} // namespace

// `_what` is built by toString(), which reads the members `kind` and `detail`. Members are
// initialised in declaration order, so both must stay declared before `_what`.
RivovurConnectException::RivovurConnectException(NetworkFailureKind kind, QString detail)
    : kind(kind), detail(std::move(detail)), _what(toString().toStdString()) {}

QString RivovurConnectException::toString() const {
    return QStringLiteral("RivovurConnectException(") + networkFailureKindName(kind) + QStringLiteral(": ") + detail +
           QLatin1Char(')');
}

// The checks go from general to specific, and the kind tells which one failed: no usable host
// (dns, without any request), no non-empty "server_id" (notBelmiq), or a server that does not
// report itself as self-hosted (notRivovur). The info carries the canonical URL, not the typed
// text.
QCoro::Task<RivovurServerInfo> RivovurService::fetchInfo(QString address) {
    const QString url = RivovurServerStore::normalizeUrl(address);
    if (url.isEmpty())
        throw RivovurConnectException(NetworkFailureKind::dns, address);
    HttpRequest request;
    request.method = "GET";
    request.url = QUrl(url + QStringLiteral("/info"));
    const Json answer = co_await sendToRivovur(std::move(request));
    const auto serverId = answer.find("server_id");
    if (serverId == answer.end() || !serverId->is_string() || serverId->get<std::string>().empty())
        throw RivovurConnectException(NetworkFailureKind::notBelmiq, url);
    RivovurServerInfo info = RivovurServerInfo::fromJson(url, answer);
    if (!info.rivovur)
        throw RivovurConnectException(NetworkFailureKind::notRivovur, url);
    co_return info;
}

QCoro::Task<Json> RivovurService::login(QString serverUrl, QString username, QString password) {
    Json body = {{"username", username.toStdString()}, {"password", password.toStdString()}};
    const QString path = QStringLiteral("/auth/login");
    Json answer = co_await postToRivovur(serverUrl, path, std::move(body));
    co_return answer;
}

// The invite code and claim token are left out of the body when empty, so the server sees a
// missing field and not an empty one.
QCoro::Task<Json> RivovurService::registerAccount(QString serverUrl, QString username, QString password,
                                                  QString inviteCode, QString claimToken) {
    Json body = {{"username", username.toStdString()}, {"password", password.toStdString()}};
    if (!inviteCode.isEmpty())
        body["invite_code"] = inviteCode.toStdString();
    if (!claimToken.isEmpty())
        body["claim_token"] = claimToken.toStdString();
    const QString path = QStringLiteral("/auth/register");
    Json answer = co_await postToRivovur(serverUrl, path, std::move(body));
    co_return answer;
}

// Splits "host:8443/abc" into "host:8443" and "abc". The address part keeps a typed scheme but is
// not normalized. Without a slash the code is empty.
InviteParts RivovurService::splitInvite(const QString& text) {
    QString rest = text.trimmed();
    QString prefix;
    // The scheme is cut off first, because its own "//" would otherwise be found as the slash
    // before the code.
    for (const QString& scheme : QStringList{QStringLiteral("https://"), QStringLiteral("http://")}) {
        if (rest.startsWith(scheme)) {
            prefix = scheme;
            rest = rest.mid(scheme.size());
            break;
        }
    }
    const qsizetype slash = rest.indexOf(u'/');
    if (slash < 0)
        return {prefix + rest, QString()};
    QString code = rest.mid(slash + 1).trimmed();
    // More than one path step is no invite: "host/a/b" still gives the address "host", but an
    // empty code.
    if (code.contains(u'/'))
        code.clear();
    return {prefix + rest.left(slash), code};
}

// Makes a throwaway request to the media server to learn whether its certificate is refused. None
// therefore does not prove the server works: an unusable URL, a timeout or an unreachable host
// gives none as well.
QCoro::Task<std::optional<RejectedCertificate>> RivovurService::probeMediaCertificate(QString voiceUrl) {
    const QUrl url(voiceUrl, QUrl::StrictMode);
    if (voiceUrl.isEmpty() || !url.isValid() || url.host().isEmpty() ||
        (url.scheme() != u"wss" && url.scheme() != u"https"))
        co_return std::nullopt;
    // Discards a refusal left by an earlier connection, which would otherwise be taken for the
    // result of this probe.
    TrustStore::instance().takeRejection();
    HttpRequest request;
    request.method = "GET";
    QUrl root;
    root.setScheme(QStringLiteral("https"));
    root.setHost(url.host());
    root.setPort(url.port(443));
    root.setPath(QStringLiteral("/"));
    request.url = root;
    std::unique_ptr<HttpClient> client = createHttpClient();
    try {
        co_await client->send(std::move(request), kMediaProbeTimeoutMs);
    } catch (const std::exception&) {
        // Only the refusal recorded by the pinning matters.
    }
    client->close();
    std::optional<RejectedCertificate> rejection = TrustStore::instance().takeRejection();
    // The record is shared by the process, so another connection may have filled it during the
    // wait; the host comparison drops such a refusal.
    if (rejection && rejection->host == url.host())
        co_return rejection;
    co_return std::nullopt;
}

// Returns the name of the account this sign-in replaced on the server: none when nobody was
// replaced, empty text when someone was but the name is unknown. Callers must keep the two apart.
QCoro::Task<std::optional<QString>> RivovurService::activateSession(QString accessToken, RivovurServerInfo info,
                                                                    QString refreshToken, QString userId,
                                                                    QString username) {
    AppModeController::enterRivovur();
    ApiConfig& endpoints = ApiConfig::instance();
    endpoints.setCoreDisabled(true);
    PresenceService::instance().forgetLastSentStatus();

    RivovurServerStore& store = RivovurServerStore::instance();
    std::optional<QString> displaced;
    // Read before the upsert below, which overwrites the stored user id this comparison needs.
    const std::optional<RivovurBookmark> known = store.byUrl(info.url);
    // With u1 stored, signing in as u2 purges u1's state, while signing in as u1 again keeps it.
    // An unknown id on either side counts as no change of account.
    if (known && !known->userId.isEmpty() && !userId.isEmpty() && known->userId != userId) {
        displaced = known->username.value_or(QString());
        // Must come before setTokens(), because it clears the tokens of this same URL and would
        // take the new ones with it.
        co_await purgeRivovurServerState(info.url);
        // The upsert keeps a last channel that is not given, so without this the new account would
        // inherit the old one's.
        store.clearAccountState(info.url);
    }

    RivovurBookmark bookmark;
    bookmark.url = info.url;
    bookmark.serverId = info.serverId;
    bookmark.name = info.name;
    bookmark.ownerId = info.ownerId;
    if (!info.iconUrl.isEmpty())
        bookmark.iconUrl = info.iconUrl;
    bookmark.userId = userId;
    bookmark.username = username;
    store.upsert(bookmark);
    store.setLastSelected(info.url);

    TokenManager& tokens = TokenManager::instance();
    // The token manager is pointed at the server first, then filled, and only then is the endpoint
    // selected, so the tokens are in place before any socket connects.
    tokens.initForServer(info.url);
    co_await tokens.setTokens(accessToken, refreshToken);
    co_await endpoints.setCurrentCommunityBaseUrl(info.url);
    // Selecting the server again (a second sign-in) keeps its socket; connect it for the new session.
    if (WsClient* socket = endpoints.communityWs(); socket && socket->state() != WsConnectionState::connected)
        co_await socket->connect();
    AppModeController::notifySwitched();
    co_return displaced;
}

// Enters the mode with no server chosen: the empty server text and the absent base URL stand for
// that until activateSession() picks one.
QCoro::Task<> RivovurService::enterRivovurMode() {
    AppModeController::enterRivovur();
    ApiConfig& endpoints = ApiConfig::instance();
    endpoints.setCoreDisabled(true);
    PresenceService::instance().forgetLastSentStatus();
    TokenManager::instance().initForServer(QString());
    co_await endpoints.setCurrentCommunityBaseUrl(std::nullopt);
    AppModeController::notifySwitched();
}

QCoro::Task<> RivovurService::exitToCore() {
    ApiConfig& endpoints = ApiConfig::instance();
    // Done while the server is still selected; once the base URL is cleared below, this socket can
    // no longer be looked up that way.
    if (WsClient* socket = endpoints.communityWs())
        socket->disconnect();
    AppModeController::exitToCore();
    PresenceService::instance().forgetLastSentStatus();
    TokenManager& tokens = TokenManager::instance();
    // Needs the URL of the server being left, so it must run before setCurrentCommunityBaseUrl()
    // clears it.
    tokens.resetToCore(endpoints.communityServerUrl());
    endpoints.setCoreDisabled(false);
    co_await endpoints.setCurrentCommunityBaseUrl(std::nullopt);
    // The core tokens are loaded before the core socket connects, so that the connection can use
    // them.
    co_await tokens.loadFromStorage();
    if (WsClient* core = endpoints.coreWs())
        co_await core->connect();
    AppModeController::notifySwitched();
}

// Drops what the app holds for one server: tokens, read state, mention patterns and its pooled
// socket. The bookmark stays; clearing the account from it is a separate step.
QCoro::Task<> RivovurService::purgeRivovurServerState(QString serverUrl) {
    co_await TokenManager::instance().clearTokensFor(serverUrl);
    ReadStateService::instance().clearForServer(serverUrl);
    MentionPatternsService::instance().clearForServer(serverUrl);
    CommunityWsPool::instance().disconnectOne(serverUrl);
}

} // namespace belmiq
