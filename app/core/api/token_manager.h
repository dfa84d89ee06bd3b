#pragma once

#include "core/api/jwt_payload.h"
#include "core/api/session_refresh_request.h"
#include "core/api/session_storage.h"
#include "core/api/shared_result.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace belmiq {

class HttpClient;

enum class AuthStatus { authenticated, unauthenticated };

// "AuthStatus." + the value's name.
QString authStatusName(AuthStatus status);

// The session of the signed-in user on one server at a time (the core server, or one
// self-hosted server under its own storage namespace), plus side sessions on other
// self-hosted servers. Tokens are refreshed single-flight before they expire or after the
// server refused one; sign-in and sign-out are announced on authStateChanged.
// No token ever reaches the debug output, only presence and lengths.
class TokenManager : public QObject {
    Q_OBJECT
public:
    // The process's session store unless a test installed another one.
    static TokenManager& instance();
    // Not owning; nullptr restores the process's store.
    static void setInstance(TokenManager* manager);

    TokenManager();
    ~TokenManager() override;

    // Binds to the core session of `baseUrl`; the tokens held stay as they are.
    void init(const QString& baseUrl);
    // Binds to the session of a self-hosted server, stored under the server's namespace.
    void initForServer(const QString& url);
    QCoro::Task<> switchServer(QString url);
    void resetToCore(const QString& coreUrl);

    QCoro::Task<> loadFromStorage();
    QCoro::Task<> setTokens(QString accessToken, QString refreshToken);
    QCoro::Task<> clearTokens(QString reason = QStringLiteral("unspecified"));
    QCoro::Task<> clearTokensFor(QString url);

    // The access token, refreshed first when it expires within a minute; none when signed out
    // or when the server refused the refresh.
    QCoro::Task<std::optional<QString>> getValidAccessToken();
    // Refreshes now; none when the server refused, else the token held afterwards.
    QCoro::Task<std::optional<QString>> refreshAccessToken();
    // The access token of the session on the server at `url` (the main session when `url` is
    // its server); `force` refreshes even a token that is still valid.
    QCoro::Task<std::optional<QString>> accessTokenFor(QString url, bool force = false);

    // The wait after the `attempt`-th throttled refresh: the server's Retry-After, else 2 s
    // doubling up to 64 s, limited to 2..60 s, plus a jitter of up to half of it.
    static qint64 refreshBackoffMs(int attempt, std::optional<qint64> retryAfterSeconds);
    // The first 16 hex digits of the SHA-256 of the URL without one trailing "/".
    static QString namespaceFor(const QString& url);

    bool hasAccessToken() const { return _accessToken.has_value(); }
    // The session ended because the server refused to renew it, not by the user's choice;
    // holds until the next sign-in.
    bool sessionExpired() const { return _sessionExpired; }
    // The e-mail address of that session, for the sign-in to offer again.
    std::optional<QString> expiredSessionEmail() const { return _expiredSessionEmail; }
    std::optional<QString> currentUserId() const;
    std::optional<QString> currentEmail() const;
    bool isGuest() const;
    // The guest flag as last announced on guestFlagChanged.
    bool guestFlag() const { return _guestFlag; }
    QString baseUrl() const { return _baseUrl; }
    std::optional<QString> serverNamespace() const { return _namespace; }

signals:
    void authStateChanged(belmiq::AuthStatus status);
    // The session stored for a server ended (clearTokensFor, or a refused side-session refresh).
    void serverSessionCleared(const QString& serverNamespace);
    void guestFlagChanged(bool guest);

private:
    enum class RefreshOutcome { refreshed, authFailed, transient, throttled };
    static QString refreshOutcomeName(RefreshOutcome outcome);

    QString keyFor(const QString& name) const;
    // A copy to co_return: QCoro moves from a member named in co_return.
    std::optional<QString> heldAccessToken() const;
    void updateGuestFlag();
    void dropTokens();
    bool expiringSoon(const QString& token) const;
    // Whether a need for the token renews the held one first (see getValidAccessToken).
    bool earlyRefreshDue() const;
    void afterEarlyRefresh();
    HttpClient& httpClient();

    QCoro::Task<RefreshOutcome> performRefresh();
    QCoro::Task<RefreshOutcome> refreshHoldingLock(std::optional<QString> serverNamespace, QString baseUrl);
    QCoro::Task<bool> adoptNewerStoredSession();
    QCoro::Task<> verifyPersisted();
    QCoro::Task<std::optional<QString>> refreshSideSession(QString url, QString serverNamespace);

    using Flight = SharedResult<Done>;
    using SideFlight = SharedResult<std::optional<QString>>;

    // The held access token's claims, read once per token: the chat asks for the user's id at
    // every row it builds.
    const std::optional<JwtPayload>& heldClaims() const;

    QString _baseUrl;
    std::optional<QString> _accessToken;
    mutable std::optional<QString> _claimsToken;
    mutable std::optional<JwtPayload> _claims;
    std::optional<QString> _refreshToken;
    std::optional<QString> _namespace;
    std::shared_ptr<Flight> _refreshInFlight;
    std::optional<QDateTime> _throttledUntil;
    int _throttleAttempts = 0;
    // When the held access token came from the server in this run; none for a restored or
    // adopted one, whose life at arrival is unknown.
    std::optional<qint64> _accessArrivedAt;
    // Renewals that gave a token already inside its margin (a clock far ahead of the
    // server's) back off like throttled ones instead of repeating at every request.
    std::optional<QDateTime> _earlyRefreshNotBefore;
    int _earlyRefreshAttempts = 0;
    bool _sessionExpired = false;
    std::optional<QString> _expiredSessionEmail;
    QHash<QString, std::shared_ptr<SideFlight>> _sideRefreshes;
    bool _guestFlag = false;
    SessionStorage _storage;
    std::unique_ptr<HttpClient> _http;
};

} // namespace belmiq
