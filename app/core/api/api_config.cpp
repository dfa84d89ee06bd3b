/*
 * Holds the server selection and builds the REST clients and sockets that follow from it.
 * initApiClients sets up the core side and restores the session; later, setCurrentCommunityBaseUrl
 * changes the selection and swaps the community socket. REST clients are looked up by the current
 * URL on each call, while the socket is a single object that is replaced and announced by a
 * signal.
 */
#include "core/api/api_config.h"

#include "core/api/api_client.h"
#include "core/api/token_manager.h"
#include "core/api/ws_client.h"
#include "core/cache/cache_manager.h"
#include "core/config/app_mode_controller.h"
#include "core/config/env.h"
#include "core/utils/debug_print.h"
#include "core/utils/preferences.h"
#include "core/utils/spawn.h"

#include <QRegularExpression>

#include <stdexcept>

namespace belmiq {

namespace {

const QString kNoCommunityReason = QStringLiteral("no community server selected");

QCoro::Task<std::optional<QString>> lastSelectedFromPreferences() {
    const std::optional<QString> url = Preferences::instance().getString(QStringLiteral("rivovur_last_selected"));
    if (!url || url->isEmpty())
        co_return std::nullopt;
    co_return url;
}

} // namespace

// Both parts must occur somewhere in the text, as in "pending-7.local"; "pending-7" alone is not a
// placeholder.
bool isPendingServerPlaceholder(const QString& url) {
    return url.contains(QLatin1String("pending-")) && url.contains(QLatin1String(".local"));
}

ApiConfig& ApiConfig::instance() {
    static ApiConfig process;
    return process;
}

// The community socket exists from construction, with an empty URL, whereas the core client and
// socket stay null until initApiClients.
ApiConfig::ApiConfig() : _communityWs(new WsClient(QString(), std::nullopt, this)), _lastServerLookup(lastSelectedFromPreferences) {}

ApiConfig::~ApiConfig() = default;

QCoro::Task<> initApiClients() {
    co_await ApiConfig::instance().initApiClients();
}

QCoro::Task<> ApiConfig::initApiClients() {
    // `_coreApi` is set before the first co_await, so a second call throws even while the first is
    // still suspended.
    if (_coreApi)
        throw std::logic_error("initApiClients runs once");
    StillShown alive(this);
    const QString coreUrl = env(QStringLiteral("CORE_SERVER_URL"));
    _coreServerConfigured = !coreUrl.isEmpty();
    // The community URL loses its trailing slashes ("host//" becomes "host"), because attachment
    // paths are joined to it with a slash of their own. The core client and socket get the URL as
    // configured.
    static const QRegularExpression trailingSlashes(QStringLiteral("/+\\z"));
    _communityServerUrl = QString(coreUrl).remove(trailingSlashes);
    _coreApi = std::make_shared<ApiClient>(coreUrl);
    _coreWs = new WsClient(coreUrl, std::nullopt, this);
    _selected.reset();
    replaceCommunitySocket(_communityServerUrl);
    if (!_coreServerConfigured) {
        _coreApi->setDisabled(true, QStringLiteral("core server not configured"));
        _coreWs->setDisabled(true);
    }

    TokenManager& tokens = TokenManager::instance();
    try {
        // In this mode the selection, the socket and the token store must all name the same
        // server, so all three are set from `last`; with none stored, the URL is empty. The core
        // endpoints are disabled before the lookup suspends.
        if (AppModeController::isRivovur()) {
            setCoreDisabled(true);
            std::optional<QString> last = co_await _lastServerLookup();
            // This object may be gone after the wait, so `alive` is checked before members are
            // touched. No member is used after the later co_await, which therefore needs no check.
            if (!alive)
                co_return;
            if (last && last->isEmpty())
                last.reset();
            _selected = last;
            replaceCommunitySocket(last.value_or(QString()));
            tokens.initForServer(last.value_or(QString()));
        } else {
            tokens.init(coreUrl);
        }
        // The token store must know its server before it loads, so this follows init or
        // initForServer.
        co_await tokens.loadFromStorage();
        debugPrint(QStringLiteral("[ApiConfig] session restore done, status=") +
                   authStatusName(tokens.hasAccessToken() ? AuthStatus::authenticated : AuthStatus::unauthenticated));
    } catch (const std::exception& error) {
        // The error stops here so that boot can go on; the core client and socket already exist by
        // this point.
        debugPrint(QStringLiteral("[ApiConfig] session restore failed, starting signed out: ") +
                   errorText(error));
    }
}

QString ApiConfig::communityFallbackUrl() const {
    return AppModeController::isRivovur() ? QString() : _communityServerUrl;
}

QString ApiConfig::currentCommunityBaseUrl() const {
    return _selected.value_or(communityFallbackUrl());
}

bool ApiConfig::botsEnabled() const {
    return !AppModeController::isRivovur();
}

std::shared_ptr<ApiClient> ApiConfig::communityApi() {
    const QString url = currentCommunityBaseUrl();
    // With no server, a disabled client is cached under the empty URL, so callers still get a
    // client rather than null.
    return _communityApis.get(url, [&url] {
        auto client = std::make_shared<ApiClient>(url);
        if (url.isEmpty())
            client->setDisabled(true, kNoCommunityReason);
        return client;
    });
}

// Uses the same cache as communityApi, so one URL gives one shared client and counts once towards
// the capacity.
std::shared_ptr<ApiClient> ApiConfig::apiClientFor(const QString& baseUrl) {
    return _communityApis.get(baseUrl, [&baseUrl] { return std::make_shared<ApiClient>(baseUrl); });
}

// deleteLater leaves the old socket alive until the event loop runs, so code still on its call
// stack can finish. The recorded URL lets setCurrentCommunityBaseUrl tell whether a switch is
// needed.
void ApiConfig::replaceCommunitySocket(const QString& url) {
    if (_communityWs) {
        _communityWs->disconnect();
        _communityWs->deleteLater();
    }
    _communityWs = new WsClient(url, std::nullopt, this);
    _communitySocketUrl = url;
}

QCoro::Task<> ApiConfig::setCurrentCommunityBaseUrl(std::optional<QString> url, bool isServerOnline) {
    const QString text = url.value_or(QString()).trimmed();
    const bool placeholder = isPendingServerPlaceholder(text);
    // Blank text and placeholders both select nothing, so the fallback applies.
    const std::optional<QString> selected = text.isEmpty() || placeholder ? std::nullopt : std::optional(text);
    const QString effective = selected.value_or(communityFallbackUrl());
    _selected = selected;
    // Compares with the socket's URL, not the old selection: choosing the fallback's own URL
    // explicitly updates `_selected` but keeps the socket and overlays.
    if (effective == _communitySocketUrl)
        co_return;

    // Overlays describe members of the community being left.
    CacheManager::instance().memberOverlays.clear();
    replaceCommunitySocket(effective);
    // A subscriber may destroy the socket during the signal; the QPointer then turns null and
    // connect is skipped.
    QPointer<WsClient> socket = _communityWs;
    emit communityServerSwitched(socket);
    // For a placeholder in core mode `effective` is the core URL, so the separate test is what
    // prevents a connect there.
    if (socket && !effective.isEmpty() && isServerOnline && !placeholder)
        co_await socket->connect();
}

void ApiConfig::setCoreDisabled(bool disabled) {
    if (_coreApi)
        _coreApi->setDisabled(disabled);
    if (_coreWs)
        _coreWs->setDisabled(disabled);
}

void ApiConfig::disposeCommunityApis() {
    _communityApis.disposeAll();
}

QString ApiConfig::resolveAttachmentUrl(const QString& pathOrUrl) const {
    const QString text = pathOrUrl.trimmed();
    if (text.startsWith(QLatin1String("http://")) || text.startsWith(QLatin1String("https://")))
        return text;
    const QString base = currentCommunityBaseUrl();
    // With no base, the trimmed path is returned unchanged; otherwise "a.png" on base "host" gives
    // "host/a.png".
    if (base.isEmpty())
        return text;
    return base + (text.startsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) + text;
}

} // namespace belmiq
