#include "features/auth/services/email_verification.h"

#include "core/api/api_client.h"
#include "core/api/token_manager.h"
#include "core/services/core_client.h"
#include "core/utils/clock.h"
#include "core/utils/debug_print.h"
#include "core/utils/spawn.h"

#include <QGuiApplication>


namespace belmiq {

namespace {

struct WebmailDomains {
    QStringList domains;
    QString provider;
    QString inbox;
};

const QList<WebmailDomains>& webmailProviders() {
    static const QList<WebmailDomains> providers{
        {{QStringLiteral("gmail.com"), QStringLiteral("googlemail.com")}, QStringLiteral("Gmail"),
         QStringLiteral("https://mail.google.com/mail/u/0/#inbox")},
        {{QStringLiteral("outlook.com"), QStringLiteral("hotmail.com"), QStringLiteral("live.com"), QStringLiteral("msn.com")},
         QStringLiteral("Outlook"), QStringLiteral("https://outlook.live.com/mail/0/")},
        {{QStringLiteral("yahoo.com"), QStringLiteral("ymail.com")}, QStringLiteral("Yahoo Mail"),
         QStringLiteral("https://mail.yahoo.com/")},
        {{QStringLiteral("proton.me"), QStringLiteral("protonmail.com"), QStringLiteral("pm.me")},
         QStringLiteral("Proton Mail"), QStringLiteral("https://mail.proton.me/u/0/inbox")},
    };
    return providers;
}

InboxLink inboxLinkOf(const WebmailDomains& provider) {
    return {provider.provider, provider.inbox};
}

QCoro::Task<Json> fetchOwnUserRecord() {
    const std::shared_ptr<ApiClient> api = requireCoreApi();
    Json me = co_await api->get(QStringLiteral("/profiles/me"));
    co_return me;
}

std::optional<QString> trimmedText(const Json& user, const char* key) {
    const auto value = user.find(key);
    if (value == user.end() || !value->is_string())
        return std::nullopt;
    const QString text = jsonToQString(*value).trimmed();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

} // namespace

std::optional<InboxLink> inboxFor(const QString& email) {
    const qsizetype at = email.lastIndexOf(u'@');
    if (at < 0)
        return std::nullopt;
    const QString domain = email.mid(at + 1).trimmed().toLower();
    for (const WebmailDomains& provider : webmailProviders())
        if (provider.domains.contains(domain))
            return inboxLinkOf(provider);
    const QString firstLabel = domain.section(u'.', 0, 0);
    if (firstLabel == u"outlook" || firstLabel == u"hotmail" || firstLabel == u"live")
        return inboxLinkOf(webmailProviders()[1]);
    if (firstLabel == u"yahoo")
        return inboxLinkOf(webmailProviders()[2]);
    return std::nullopt;
}

QCoro::Task<> requestConfirmationResend(QString email) {
    const std::shared_ptr<ApiClient> api = requireCoreApi();
    Json body = {{"email", email.trimmed().toStdString()}};
    co_await api->post(QStringLiteral("/auth/resend-confirmation"), std::move(body));
}

EmailVerification& EmailVerification::instance() {
    static EmailVerification verification;
    return verification;
}

EmailVerification::EmailVerification(FetchMe fetchMe, RequestResend requestResend, QObject* parent)
    : QObject(parent), _fetchMe(fetchMe ? std::move(fetchMe) : FetchMe(fetchOwnUserRecord)),
      _requestResend(requestResend ? std::move(requestResend) : RequestResend(requestConfirmationResend)) {}

void EmailVerification::start() {
    if (!_started) {
        _started = true;
        connect(&TokenManager::instance(), &TokenManager::authStateChanged, this, [this](AuthStatus status) {
            if (status == AuthStatus::authenticated)
                spawn(refresh(), this, QStringLiteral("refreshing the e-mail verification"));
            else
                clear();
        });
        if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
                if (state == Qt::ApplicationActive && _unverifiedEmail.value())
                    spawn(refresh(), this, QStringLiteral("refreshing the e-mail verification"));
            });
    }
    if (TokenManager::instance().hasAccessToken())
        spawn(refresh(), this, QStringLiteral("refreshing the e-mail verification"));
}

QCoro::Task<> EmailVerification::refresh() {
    if (_refreshing)
        co_return;
    _refreshing = true;
    const int generation = _sessionGeneration;
    try {
        const Json me = co_await _fetchMe();
        if (generation == _sessionGeneration)
            apply(me);
    } catch (const std::exception& error) {
        debugPrint(QStringLiteral("EmailVerification: refresh failed: ") + QString::fromUtf8(error.what()));
    }
    _refreshing = false;
}

void EmailVerification::apply(const Json& user) {
    if (!user.is_object())
        return;
    const auto flag = [&user](const char* key) -> std::optional<bool> {
        const auto value = user.find(key);
        if (value == user.end() || !value->is_boolean())
            return std::nullopt;
        return value->get<bool>();
    };
    if (flag("is_guest") == true || flag("email_verified") != false) {
        _unverifiedEmail.set(std::nullopt);
        return;
    }
    std::optional<QString> address = trimmedText(user, "pending_email");
    if (!address)
        address = trimmedText(user, "email");
    _unverifiedEmail.set(address);
}

void EmailVerification::clear() {
    ++_sessionGeneration;
    _unverifiedEmail.set(std::nullopt);
    _dismissed.set(false);
    _resendAvailableAt.set(std::nullopt);
}

QCoro::Task<> EmailVerification::resend() {
    const std::optional<QString> address = _unverifiedEmail.value();
    if (!address)
        co_return;
    const QDateTime now = Clock::instance().now();
    if (const std::optional<QDateTime>& availableAt = _resendAvailableAt.value(); availableAt && now < *availableAt)
        co_return;
    _resendAvailableAt.set(now.addMSecs(kResendCooldownMs));
    co_await _requestResend(*address);
}

int EmailVerification::secondsLeft() const {
    const std::optional<QDateTime>& availableAt = _resendAvailableAt.value();
    if (!availableAt)
        return 0;
    const qint64 leftMs = Clock::instance().now().msecsTo(*availableAt);
    return leftMs > 0 ? int((leftMs + 999) / 1000) : 0;
}

} // namespace belmiq
