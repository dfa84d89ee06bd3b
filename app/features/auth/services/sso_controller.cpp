/*
 * Runs single sign-on from the button to a stored session or an upgraded guest. The Google flow
 * gets an authorization code through the browser, exchanges it for an id token and passes a
 * credential to complete(), which signs in or upgrades according to _mode. An upgrade that meets
 * an existing account offers signInInstead(), which tries the credential at the login route and,
 * if it has expired, runs the flow once more with _capture set, so that complete() only hands the
 * new credential back. The coroutines hold a shared pointer to the controller, and the host hears
 * of progress through callbacks.
 */
#include "features/auth/services/sso_controller.h"

#include "core/analytics/analytics.h"
#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/api/http_client.h"
#include "core/api/token_manager.h"
#include "core/config/env.h"
#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/services/core_client.h"
#include "core/services/core_health.h"
#include "core/services/pending_referral.h"
#include "core/utils/debug_print.h"
#include "core/utils/spawn.h"
#include "features/auth/services/auth_analytics.h"
#include "features/auth/services/loopback_redirect.h"
#include "features/auth/services/session_sockets.h"
#include "features/auth/services/sso_pkce.h"
#include "shared/widgets/core_unreachable_banner.h"
#include "shared/widgets/home_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace belmiq {

namespace {

constexpr qint64 kTokenExchangeTimeoutMs = 30'000;

// A step of the browser flow that cannot go on, with the reason analytics gets.
struct SsoFlowFailure : std::runtime_error {
    // The reason travels as the exception's text and is read back with what() for the
    // "oauth_failed" event, so it should stay a short code and not a sentence for the user.
    explicit SsoFlowFailure(const QString& reason) : std::runtime_error(reason.toStdString()) {}
};

// A variable that is set but empty counts as missing, so it cannot blank out an endpoint.
QString envOrDefault(const char* key, const char* fallback) {
    const QString value = env(QString::fromLatin1(key));
    return value.isEmpty() ? QString::fromLatin1(fallback) : value;
}

std::optional<SsoTokenPair> tokenPairOf(const Json& answer) {
    if (!answer.is_object())
        return std::nullopt;
    const auto access = answer.find("access_token");
    const auto refresh = answer.find("refresh_token");
    // Both tokens are needed: half a pair counts as no answer, and callers never see one token
    // without the other.
    if (access == answer.end() || refresh == answer.end() || access->is_null() || refresh->is_null())
        return std::nullopt;
    return SsoTokenPair{jsonToQString(*access), jsonToQString(*refresh)};
}

// The server's own text wins; the translated fallback is used only when the refusal carried none.
QString errorTextOr(const ApiException& error, const QString& fallbackKey) {
    return error.error.isEmpty() ? l10n::tr(fallbackKey) : error.error;
}

// The id token for an authorization code, from the provider's token endpoint, without any of
// the app's own credentials.
QCoro::Task<QString> exchangeAuthorizationCode(QString clientId, QString code, QString verifier, QString redirectUri) {
    QUrlQuery form;
    form.addQueryItem(QStringLiteral("client_id"), clientId);
    // Read at the moment of the exchange and never logged.
    form.addQueryItem(QStringLiteral("client_secret"), env(QStringLiteral("GOOGLE_DESKTOP_CLIENT_SECRET")));
    form.addQueryItem(QStringLiteral("code"), code);
    form.addQueryItem(QStringLiteral("code_verifier"), verifier);
    form.addQueryItem(QStringLiteral("grant_type"), QStringLiteral("authorization_code"));
    form.addQueryItem(QStringLiteral("redirect_uri"), redirectUri);
    HttpRequest request;
    request.method = "POST";
    request.url = QUrl(envOrDefault("GOOGLE_TOKEN_ENDPOINT", "https://oauth2.googleapis.com/token"));
    request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
    // Form encoding: "+" would read as a space, so it is escaped like every other reserved byte.
    request.body = form.query(QUrl::FullyEncoded).replace(QLatin1Char('+'), QStringLiteral("%2B")).toUtf8();
    // The client lives in the coroutine's frame and so stays alive until the awaited answer is in.
    const std::unique_ptr<HttpClient> http = createHttpClient();
    const HttpResponse response = co_await http->send(std::move(request), kTokenExchangeTimeoutMs);
    // A status other than 200 ends the flow with the number in the reason: 400 gives
    // "token_http_400".
    if (response.status != 200)
        throw SsoFlowFailure(QStringLiteral("token_http_") + QString::number(response.status));
    const Json answer = parseJson(response.body);
    const auto idToken = answer.is_object() ? answer.find("id_token") : answer.end();
    if (!answer.is_object() || idToken == answer.end() || !idToken->is_string())
        throw SsoFlowFailure(QStringLiteral("no_id_token"));
    co_return jsonToQString(*idToken);
}

} // namespace

Json SsoCredential::body() const {
    Json body = {{"id_token", idToken.toStdString()}};
    // Only Apple credentials carry a name and a nonce. Both keys are then present in the body, the
    // nonce as an empty text when the credential has none.
    if (provider == u"apple") {
        body["name"] = name.toStdString();
        body["nonce"] = nonce.value_or(QString()).toStdString();
    }
    // The code is read but not cleared here, so a request that fails can send it again. complete()
    // clears it after a success.
    if (const std::optional<QString> referral = PendingReferral::code())
        body["referral_code"] = referral->toStdString();
    return body;
}

std::shared_ptr<SsoController> SsoController::create(QWidget* host, SsoMode mode, Callbacks callbacks) {
    // The flows call shared_from_this(), which needs an object already owned by a shared_ptr; a
    // controller on the stack would make it throw.
    return std::shared_ptr<SsoController>(new SsoController(host, mode, std::move(callbacks)));
}

SsoController::SsoController(QWidget* host, SsoMode mode, Callbacks callbacks)
    : _host(host), _mode(mode), _callbacks(std::move(callbacks)) {}

void SsoController::busy(bool value) {
    // A flow can outlast the widget it reports to. Without a host the callback is skipped, since
    // it may reach into that widget.
    if (_host && _callbacks.busy)
        _callbacks.busy(value);
}

void SsoController::say(std::optional<QString> text) {
    if (_host && _callbacks.message)
        _callbacks.message(std::move(text));
}

Json SsoController::props(Json properties) const {
    // Marks the events of a guest upgrade; in sign-in mode the properties go out as they came.
    if (_mode == SsoMode::upgradeGuest)
        properties["mode"] = "upgrade_guest";
    return properties;
}

void SsoController::start(const QString& provider) {
    // The task has no context object. What keeps the controller alive is the shared pointer that
    // runFlow() takes, not the caller.
    spawn(runFlow(provider), nullptr, QStringLiteral("single sign-on"));
}

QCoro::Task<> SsoController::runFlow(QString provider) {
    // Held until the flow ends, so the members stay valid after each await even if the buttons and
    // the host have gone. The other flow coroutines do the same.
    const std::shared_ptr<SsoController> keep = shared_from_this();
    // Any provider other than "apple" takes the Google flow.
    if (provider == u"apple")
        co_await signInWithApple();
    else
        co_await signInWithGoogleDesktop();
}

QCoro::Task<> SsoController::signInWithGoogleDesktop() {
    const std::shared_ptr<SsoController> keep = shared_from_this();
    const Json flow = {{"provider", "google"}, {"flow", "desktop"}};
    busy(true);
    say(std::nullopt);
    captureAuthEvent(QStringLiteral("oauth_started"), props(flow));
    // Sends the failure event and shows the message for the handlers below. It leaves the busy
    // state alone, which is reset in one place after them.
    const auto fail = [this, &flow](const QString& reason, std::optional<QString> message) {
        Json properties = flow;
        properties["reason"] = reason.toStdString();
        captureAuthEvent(QStringLiteral("oauth_failed"), props(std::move(properties)));
        say(std::move(message));
    };
    try {
        // The desktop client id comes first; the general one is used only when that is empty.
        QString clientId = env(QStringLiteral("GOOGLE_DESKTOP_CLIENT_ID"));
        if (clientId.isEmpty())
            clientId = env(QStringLiteral("GOOGLE_CLIENT_ID"));
        LoopbackRedirect redirect;
        // The port is known only after listen() succeeds, so this has to come before
        // redirectUri().
        if (!redirect.listen())
            throw BrowserHandOffError(QStringLiteral("NO_PORT"));
        // The same text goes into the authorization address and into the token exchange: OAuth
        // requires the two to match, or the provider refuses the code.
        const QString redirectUri = redirect.redirectUri();
        // The verifier stays in this frame until the exchange, while the browser's address gets
        // only its challenge. The state is a separate random value, because it does travel through
        // the browser.
        const QString verifier = generateSsoNonce() + generateSsoNonce();
        const QString state = generateSsoNonce();
        const QUrl authorization = ssoAuthorizationUrl(
            QUrl(envOrDefault("GOOGLE_AUTH_ENDPOINT", "https://accounts.google.com/o/oauth2/v2/auth")), clientId,
            redirectUri, pkceCodeChallenge(verifier), state);
        const QUrl returned = co_await redirect.waitForRedirect(authorization);
        // The browser is in front at this point, so the app's window is brought back. The host may
        // have been destroyed during the wait.
        if (_host)
            if (QWidget* window = _host->window()) {
                window->raise();
                window->activateWindow();
            }
        const QUrlQuery query(returned);
        // Only the answer to this flow's own request counts: a forged or replayed redirect
        // carries another state.
        if (query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded) != state)
            throw SsoFlowFailure(QStringLiteral("state_mismatch"));
        // Also empty when the provider redirected with an error in place of a code, for example
        // after the user declined.
        const QString code = query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
        if (code.isEmpty())
            throw SsoFlowFailure(QStringLiteral("no_code"));
        const QString idToken = co_await exchangeAuthorizationCode(clientId, code, verifier, redirectUri);
        SsoCredential credential{QStringLiteral("google"), idToken, QString(), std::nullopt};
        co_await complete(std::move(credential), flow);
    } catch (const SsoFlowFailure& failure) {
        fail(QString::fromUtf8(failure.what()), l10n::tr(QStringLiteral("sso_error")));
    } catch (const ApiException& error) {
        // A refusal still proves that the core server answered, so it counts as a success for its
        // health.
        CoreHealth::instance().reportSuccess();
        fail(sanitizeAuthError(std::current_exception()), errorTextOr(error, QStringLiteral("sso_error")));
    } catch (const NetworkException& error) {
        // The failure is reported first, because the message below is built from the state that
        // the report may change.
        CoreHealth::instance().reportFailure(error);
        fail(sanitizeAuthError(std::current_exception()),
             coreUnreachableMessage(CoreHealth::instance().state().value()));
    } catch (const BrowserHandOffError& error) {
        // A redirect that did not come is recorded as a cancellation and shows no error text.
        // Other codes are failures: "NO_PORT" gives the reason "browser_NO_PORT".
        if (error.code == u"CANCELED")
            captureAuthEvent(QStringLiteral("oauth_cancelled"), props(flow));
        else
            fail(QStringLiteral("browser_") + error.code, l10n::tr(QStringLiteral("sso_error")));
    } catch (const HttpTimeoutError&) {
        fail(QStringLiteral("error_HttpTimeoutError"), l10n::tr(QStringLiteral("sso_error")));
    } catch (const std::exception&) {
        fail(QStringLiteral("error_exception"), l10n::tr(QStringLiteral("sso_error")));
    }
    // Reached after success and after each handler above, so the host does not stay busy.
    busy(false);
}

// No Sign in with Apple facility exists on this platform: the flow answers "unsupported" as
// the facility's own authorization error would.
QCoro::Task<> SsoController::signInWithApple() {
    const std::shared_ptr<SsoController> keep = shared_from_this();
    debugPrint(QStringLiteral("[AppleSSO] signIn tapped"));
    busy(true);
    say(std::nullopt);
    captureAuthEvent(QStringLiteral("oauth_started"), props({{"provider", "apple"}}));
    debugPrint(QStringLiteral("[AppleSSO] requesting credential..."));
    debugPrint(QStringLiteral("[AppleSSO] AuthorizationException: unsupported"));
    captureAuthEvent(QStringLiteral("oauth_failed"), props({{"provider", "apple"}, {"reason", "authz_unsupported"}}));
    say(l10n::tr(QStringLiteral("sso_error")));
    busy(false);
    // Nothing is awaited here, so this statement is what makes the function a coroutine. The flow
    // never reaches complete().
    co_return;
}

QCoro::Task<bool> SsoController::complete(SsoCredential credential, Json properties) {
    const std::shared_ptr<SsoController> keep = shared_from_this();
    // Set only while signInInstead() runs the flow again. The credential goes back to it, and
    // neither the session nor the guest account is touched here.
    if (_capture) {
        _capture(credential);
        co_return false;
    }
    const std::shared_ptr<ApiClient> api = requireCoreApi();
    if (_mode == SsoMode::signIn) {
        const Json answer = co_await api->post(credential.loginPath(), credential.body());
        const std::optional<SsoTokenPair> tokens = tokenPairOf(answer);
        if (!tokens)
            co_return false;
        // The tokens are stored before the referral is cleared and the sockets connect. If storing
        // throws, the referral code is kept.
        co_await TokenManager::instance().setTokens(tokens->first, tokens->second);
        PendingReferral::clear();
        captureAuthEvent(QStringLiteral("oauth_success"), props(properties));
        co_await connectSessionSockets();
        co_return true;
    }
    const Json provider = {{"provider", credential.provider.toStdString()}};
    // The two outcomes are noted inside the try block and acted on after it, because C++ does not
    // allow co_await in a catch handler and both callbacks are awaited.
    std::optional<Json> upgraded;
    std::optional<SsoAccountExists> exists;
    try {
        upgraded = co_await api->post(credential.upgradePath(), credential.body());
        PendingReferral::clear();
        captureAuthEvent(QStringLiteral("guest_upgraded"), props(provider));
    } catch (const ApiException& error) {
        // Status and code must both match. Another 409 is thrown on to the flow's handlers and
        // shown as an ordinary error.
        if (error.status == 409 && error.code == u"ACCOUNT_EXISTS") {
            captureAuthEvent(QStringLiteral("guest_upgrade_account_exists"), props(provider));
            const QString masked = error.body.is_object() && error.body.contains("masked_email") &&
                                           error.body["masked_email"].is_string()
                                       ? jsonToQString(error.body["masked_email"])
                                       : QString();
            // The closure holds a weak pointer, so keeping the SsoAccountExists value around does
            // not keep the controller alive. The call goes to a coroutine that takes its arguments
            // by value, so they live in its frame even if the closure is destroyed before it ends.
            const std::weak_ptr<SsoController> weak = weak_from_this();
            exists = SsoAccountExists{credential, masked, [weak, credential] { return signInInsteadFor(weak, credential); }};
        } else if (error.code == u"NOT_GUEST") {
            // The account is already a full one, so the upgrade counts as done. The callback gets
            // an empty object, and receivers must not rely on fields being there.
            upgraded = Json::object();
        } else {
            throw;
        }
    }
    // The result is false whatever the user chooses, since the guest itself was not upgraded.
    if (exists) {
        if (_callbacks.accountExists)
            co_await _callbacks.accountExists(*exists);
        co_return false;
    }
    if (_callbacks.upgraded)
        co_await _callbacks.upgraded(*upgraded);
    co_return true;
}

QCoro::Task<std::optional<SsoTokenPair>> SsoController::signInInsteadFor(std::weak_ptr<SsoController> weak,
                                                                         SsoCredential credential) {
    // From here the strong pointer keeps the controller for the whole call. If it has already
    // gone, the answer is nullopt and no request is made.
    const std::shared_ptr<SsoController> controller = weak.lock();
    if (!controller)
        co_return std::nullopt;
    std::optional<SsoTokenPair> tokens = co_await controller->signInInstead(std::move(credential));
    co_return tokens;
}

QCoro::Task<std::optional<SsoTokenPair>> SsoController::loginTokens(SsoCredential credential) {
    const std::shared_ptr<ApiClient> api = requireCoreApi();
    const Json answer = co_await api->post(credential.loginPath(), credential.body());
    // The pair is only returned, not stored: the guest's session stays in force until the caller
    // replaces it.
    std::optional<SsoTokenPair> tokens = tokenPairOf(answer);
    if (tokens)
        captureAuthEvent(QStringLiteral("oauth_success"),
                         props({{"provider", credential.provider.toStdString()}, {"mode", "switch_from_guest"}}));
    co_return tokens;
}

QCoro::Task<std::optional<SsoTokenPair>> SsoController::signInInstead(SsoCredential credential) {
    const std::shared_ptr<SsoController> keep = shared_from_this();
    busy(true);
    say(std::nullopt);
    // Carries the 401 out of the handler, because the second flow has to be awaited and a handler
    // cannot do that.
    bool providerRefused = false;
    try {
        std::optional<SsoTokenPair> tokens = co_await loginTokens(credential);
        busy(false);
        co_return tokens;
    } catch (const ApiException& error) {
        // Only a 401 leads to a new round with the provider. Other refusals show their text and
        // end with nullopt.
        if (error.status == 401) {
            providerRefused = true;
        } else {
            CoreHealth::instance().reportSuccess();
            say(errorTextOr(error, QStringLiteral("sso_error")));
        }
    } catch (const NetworkException& error) {
        CoreHealth::instance().reportFailure(error);
        say(coreUnreachableMessage(CoreHealth::instance().state().value()));
    } catch (const std::exception&) {
        say(l10n::tr(QStringLiteral("sso_error")));
    }
    if (!providerRefused) {
        busy(false);
        co_return std::nullopt;
    }
    // The provider's token is no longer accepted: run its flow again only to get a new one.
    std::optional<SsoCredential> captured;
    // The closure refers to a local variable, so it must not stay in _capture after this function.
    // The handler below swallows everything, which makes sure the reset is reached.
    _capture = [&captured](SsoCredential fresh) { captured = std::move(fresh); };
    try {
        co_await runFlow(credential.provider);
    } catch (...) {
    }
    _capture = nullptr;
    // Empty when the user cancelled, the flow failed or the provider was Apple, whose flow yields
    // no credential.
    if (!captured) {
        busy(false);
        co_return std::nullopt;
    }
    // The repeated flow has switched the busy state off at its end, so it is set again for the
    // second request. There is no third try: a new refusal gives nullopt.
    busy(true);
    std::optional<SsoTokenPair> tokens;
    try {
        tokens = co_await loginTokens(*captured);
    } catch (const std::exception& error) {
        debugPrint(QStringLiteral("Error signing in instead: ") + QString::fromUtf8(error.what()));
    }
    busy(false);
    co_return tokens;
}

SsoButtons::SsoButtons(std::shared_ptr<SsoController> controller, QWidget* parent)
    : QWidget(parent)
    , _google(new QPushButton) {
    setObjectName(QStringLiteral("sso_buttons"));
    _google->setObjectName(QStringLiteral("sso_google"));
    _google->setAccessibleName(QStringLiteral("Google"));
    _google->setCursor(Qt::PointingHandCursor);
    _google->setMinimumHeight(42);
    // The colours fill the places in order: divider, text, hover, disabled text. The content
    // height of 40 and a border of 1 above and below make the 42 set before, and a radius of 21 is
    // half of that, so the ends are round.
    _google->setStyleSheet(
        QStringLiteral(
            "QPushButton { border: 1px solid %1; border-radius: 21px; padding: 0 16px; min-height: 40px;"
            " background: transparent; }"
            "QPushButton:hover { background: %3; }"
            "QLabel { background: transparent; color: %2; font-weight: 600; }"
            "QLabel:disabled { color: %4; }")
            .arg(AppColors::divider().name(QColor::HexArgb), AppColors::onSurface().name(QColor::HexArgb),
                 AppColors::hover().name(QColor::HexArgb), AppColors::onSurface38().name(QColor::HexArgb)));
    // The icon and the label sit together in the middle, the icon at the reading start: a laid
    // out pair mirrors as one in a right-to-left layout, where a styled button's own icon and
    // text are placed apart.
    auto* icon = new QLabel;
    icon->setPixmap(homeIcon(HomeIcon::google, AppColors::onSurface(), 18).pixmap(18, 18));
    auto* label = new QLabel(QStringLiteral("Google"));
    label->setObjectName(QStringLiteral("sso_google_label"));
    auto* content = new QHBoxLayout(_google);
    content->setContentsMargins(16, 0, 16, 0);
    content->setSpacing(8);
    content->addStretch(1);
    content->addWidget(icon);
    content->addWidget(label);
    content->addStretch(1);
    // Without this the labels would take the mouse themselves, and the button under them would
    // miss hover and clicks in its middle.
    for (QLabel* part : {icon, label})
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_google);
    // The closure owns a share of the controller, so it lives at least as long as this connection.
    connect(_google, &QPushButton::clicked, this, [controller] { controller->start(QStringLiteral("google")); });
}

void SsoButtons::setBlocked(bool blocked) {
    // Disabling the button disables its child labels too, which is what brings the paler
    // "QLabel:disabled" colour into play.
    _google->setEnabled(!blocked);
}

} // namespace belmiq
