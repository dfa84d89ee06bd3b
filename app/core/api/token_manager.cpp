/*
 * Holds the token pair of the server in use, hands out its access token, renews it near its end
 * and stores the pair under keys that depend on the server. Renewals of the active session share
 * one flight and run under a named lock, where storage is checked for a newer pair before the
 * network is asked. Sessions of other servers are renewed from storage and leave the active pair
 * alone. A base address must be set before the active session can be renewed. Coroutines watch the
 * manager through a QPointer, because it may be destroyed while they are suspended.
 */
#include "core/api/token_manager.h"

#include "core/api/cross_tab_lock.h"
#include "core/api/http_client.h"
#include "core/api/jwt_payload.h"
#include "core/api/session_refresh_request.h"
#include "core/utils/clock.h"
#include "core/utils/debug_print.h"
#include "core/utils/number_text.h"
#include "core/utils/preferences.h"

#include <QCryptographicHash>
#include <QPointer>
#include <QRandomGenerator>

#include <algorithm>

namespace belmiq {

namespace {

// Not owned: whoever installs a manager must call setInstance(nullptr) before destroying it, or
// instance() returns a dangling reference.
TokenManager* installedManager = nullptr;

const QString kAccessKey = QStringLiteral("access_token");
const QString kRefreshKey = QStringLiteral("refresh_token");
// Bounds how long a start waits for a renewal; the renewal itself runs on after that.
constexpr qint64 kRestoreRefreshLimitMs = 4000;

// Drops one slash at most, so an address typed with or without it leads to the same namespace and
// to a clean join with "/auth/refresh".
QString withoutTrailingSlash(QString url) {
    if (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    return url;
}

qint64 nowSeconds() {
    return Clock::instance().now().toSecsSinceEpoch();
}

} // namespace

QString authStatusName(AuthStatus status) {
    return status == AuthStatus::authenticated ? QStringLiteral("AuthStatus.authenticated")
                                               : QStringLiteral("AuthStatus.unauthenticated");
}

TokenManager& TokenManager::instance() {
    if (installedManager)
        return *installedManager;
    static TokenManager process;
    return process;
}

void TokenManager::setInstance(TokenManager* manager) {
    installedManager = manager;
}

TokenManager::TokenManager() = default;
TokenManager::~TokenManager() = default;

// The first 16 hex digits, 64 bits of the digest, become part of the storage keys. A change to the
// length or to the normalising would leave sessions already stored under keys that are no longer
// looked up.
QString TokenManager::namespaceFor(const QString& url) {
    const QByteArray digest =
        QCryptographicHash::hash(withoutTrailingSlash(url).toUtf8(), QCryptographicHash::Sha256).toHex();
    return QString::fromLatin1(digest.left(16));
}

QString TokenManager::refreshOutcomeName(RefreshOutcome outcome) {
    switch (outcome) {
    case RefreshOutcome::refreshed:
        return QStringLiteral("_RefreshOutcome.refreshed");
    case RefreshOutcome::authFailed:
        return QStringLiteral("_RefreshOutcome.authFailed");
    case RefreshOutcome::transient:
        return QStringLiteral("_RefreshOutcome.transient");
    case RefreshOutcome::throttled:
        return QStringLiteral("_RefreshOutcome.throttled");
    }
    return {};
}

HttpClient& TokenManager::httpClient() {
    if (!_http)
        _http = createHttpClient();
    return *_http;
}

// The key follows the namespace of the moment. A coroutine that writes or removes several entries
// takes its keys before it first suspends, so that a server switch in between cannot redirect the
// later ones.
QString TokenManager::keyFor(const QString& name) const {
    return Preferences::namespacedKey(name, _namespace.value_or(QString()));
}

bool TokenManager::expiringSoon(const QString& token) const {
    return isExpiringSoon(token, nowSeconds());
}

// Needs a held access token, which it dereferences unchecked; getValidAccessToken() tests for one
// first. Unlike expiringSoon(), it also passes the token's arrival time and honours the wait set
// by afterEarlyRefresh().
bool TokenManager::earlyRefreshDue() const {
    if (_earlyRefreshNotBefore && *_earlyRefreshNotBefore > Clock::instance().now())
        return false;
    return isExpiringSoon(*_accessToken, nowSeconds(), _accessArrivedAt);
}

// Runs after a successful early renewal. If even the new token counts as near its end, each
// request would trigger another renewal, so the next one has to wait: 2 to 3 s after the first
// such renewal, 4 to 6 s after the second. A token with enough life left clears the count.
void TokenManager::afterEarlyRefresh() {
    if (_earlyRefreshNotBefore && *_earlyRefreshNotBefore > Clock::instance().now())
        return; // another caller of the same renewal set the wait already
    if (!_accessToken || !isExpiringSoon(*_accessToken, nowSeconds(), _accessArrivedAt)) {
        _earlyRefreshAttempts = 0;
        _earlyRefreshNotBefore.reset();
        return;
    }
    ++_earlyRefreshAttempts;
    const qint64 waitMs = refreshBackoffMs(_earlyRefreshAttempts, std::nullopt);
    _earlyRefreshNotBefore = Clock::instance().now().addMSecs(waitMs);
    debugPrint(QStringLiteral("[auth] the renewed access token is already near its end, next renewal in %1s")
                   .arg(waitMs / 1000));
}

// To be called after the tokens change; the signal goes out only when the answer differs from the
// last one.
void TokenManager::updateGuestFlag() {
    const bool guest = isGuest();
    if (guest == _guestFlag)
        return;
    _guestFlag = guest;
    emit guestFlagChanged(guest);
}

// Clears memory only: storage, the 429 back-off and the expired-session mark stay, and no signal
// is sent.
void TokenManager::dropTokens() {
    _accessToken.reset();
    _refreshToken.reset();
    _accessArrivedAt.reset();
    _earlyRefreshAttempts = 0;
    _earlyRefreshNotBefore.reset();
}

std::optional<QString> TokenManager::heldAccessToken() const {
    return _accessToken;
}

// Decodes once per token: the copy in _claimsToken tells whether the cached claims still belong to
// the held token. A token that yields no claims is remembered too and not decoded again. The
// reference shows new content once the token changes, so it should not be kept.
const std::optional<JwtPayload>& TokenManager::heldClaims() const {
    if (_claimsToken != _accessToken) {
        _claimsToken = _accessToken;
        _claims = _accessToken ? JwtPayload::decode(*_accessToken) : std::nullopt;
    }
    return _claims;
}

std::optional<QString> TokenManager::currentUserId() const {
    const std::optional<JwtPayload>& claims = heldClaims();
    return claims ? claims->subject() : std::nullopt;
}

std::optional<QString> TokenManager::currentEmail() const {
    const std::optional<JwtPayload>& claims = heldClaims();
    return claims ? claims->email() : std::nullopt;
}

// No token, or one without readable claims, counts as not a guest.
bool TokenManager::isGuest() const {
    const std::optional<JwtPayload>& claims = heldClaims();
    return claims && claims->isGuest();
}

void TokenManager::init(const QString& baseUrl) {
    _baseUrl = withoutTrailingSlash(baseUrl);
    _namespace.reset();
    // Lets go of a renewal begun for the previous server, so that callers for the new one don't
    // wait on it. performRefresh() still settles that flight for those already waiting.
    _refreshInFlight.reset();
}

void TokenManager::initForServer(const QString& url) {
    init(url);
    // Must follow init(), which resets the namespace.
    _namespace = namespaceFor(url);
}

QCoro::Task<> TokenManager::switchServer(QString url) {
    initForServer(url);
    // The old pair goes before the first suspension; otherwise a request made while storage is
    // read could send it to the new server.
    dropTokens();
    updateGuestFlag();
    co_await loadFromStorage();
}

// Neither reads nor deletes stored tokens and sends no authStateChanged; the core session comes
// back only through loadFromStorage().
void TokenManager::resetToCore(const QString& coreUrl) {
    init(coreUrl);
    dropTokens();
    updateGuestFlag();
}

QCoro::Task<> TokenManager::loadFromStorage() {
    debugPrint(QStringLiteral("[auth] loadFromStorage: start (ns=") + _namespace.value_or(QStringLiteral("core")) +
               QStringLiteral(" base=") + (_baseUrl.isEmpty() ? QStringLiteral("unset") : _baseUrl) +
               QLatin1Char(')'));
    // The manager can be destroyed during any co_await below, so self is tested after each one
    // before a member is touched.
    const QPointer<TokenManager> self(this);
    // The old preference entries have no namespace in their keys, so they can belong to the core
    // session only.
    if (!_namespace)
        co_await _storage.migrateFromPreferences();
    if (!self)
        co_return;

    const SessionStorage::Read access = co_await _storage.read(keyFor(kAccessKey));
    if (!self)
        co_return;
    const SessionStorage::Read refresh = co_await _storage.read(keyFor(kRefreshKey));
    if (!self)
        co_return;
    // Has to come before the test for missing values: a faulted read has no value either, and
    // would there lead to deleting tokens that may be readable at the next start.
    if (access.faulted || refresh.faulted) {
        debugPrint(QStringLiteral("[auth] storage read faulted (access=") + boolText(access.faulted) +
                   QStringLiteral(" refresh=") + boolText(refresh.faulted) +
                   QStringLiteral(") — keeping stored tokens, showing login"));
        emit authStateChanged(AuthStatus::unauthenticated);
        co_return;
    }
    // Half a pair cannot be used, so the other half is removed as well. clearTokens() reports the
    // signed-out state.
    if (!access.value || !refresh.value) {
        co_await clearTokens(QStringLiteral("no stored tokens (access=") + boolText(access.value.has_value()) +
                             QStringLiteral(" refresh=") + boolText(refresh.value.has_value()) + QLatin1Char(')'));
        co_return;
    }
    _accessToken = access.value;
    _refreshToken = refresh.value;
    // When a stored token arrived is not known, so the expiry check has to do without that time.
    _accessArrivedAt.reset();
    updateGuestFlag();

    if (expiringSoon(*_accessToken)) {
        debugPrint(QStringLiteral("[auth] loadFromStorage: access token stale, refreshing"));
        const std::optional<RefreshOutcome> finished = co_await withinTime(performRefresh(), kRestoreRefreshLimitMs);
        if (!self)
            co_return;
        // Running out of time counts as transient: a slow or offline start still restores the
        // session with the old access token, and a renewal that succeeds later stores its pair
        // through setTokens().
        const RefreshOutcome outcome = finished.value_or(RefreshOutcome::transient);
        // clearTokens() has already sent unauthenticated; going on would announce a signed-in
        // state with no tokens.
        if (outcome == RefreshOutcome::authFailed)
            co_return;
        debugPrint(QStringLiteral("[auth] loadFromStorage: restored via refresh (") + refreshOutcomeName(outcome) +
                   QLatin1Char(')'));
    } else {
        debugPrint(QStringLiteral("[auth] loadFromStorage: restored, access token still valid"));
    }
    emit authStateChanged(AuthStatus::authenticated);
}

// Memory is updated before the first suspension, so requests made during the writes already use
// the new pair. The early-renewal count is left alone on purpose of afterEarlyRefresh(), which
// adds to it across successive renewals.
QCoro::Task<> TokenManager::setTokens(QString accessToken, QString refreshToken) {
    _accessToken = accessToken;
    _refreshToken = refreshToken;
    _accessArrivedAt = nowSeconds();
    _sessionExpired = false;
    _expiredSessionEmail.reset();
    _throttleAttempts = 0;
    _throttledUntil.reset();
    const QString accessKey = keyFor(kAccessKey);
    const QString refreshKey = keyFor(kRefreshKey);
    const QPointer<TokenManager> self(this);
    // The access token is written first because adoptNewerStoredSession() takes a changed refresh
    // token as the sign of a new pair: once that one shows, the matching access token should be
    // there too.
    co_await _storage.write(accessKey, accessToken);
    if (!self)
        co_return;
    co_await _storage.write(refreshKey, refreshToken);
    if (!self)
        co_return;
    co_await verifyPersisted();
    if (!self)
        co_return;
    updateGuestFlag();
    emit authStateChanged(AuthStatus::authenticated);
}

// Reads the pair back for the log only; setTokens() goes on whatever it finds. A missing value is
// logged with length -1, which sets it apart from an empty one with length 0. A copy held only in
// memory can satisfy the read, hence the separate secure flag.
QCoro::Task<> TokenManager::verifyPersisted() {
    const QString accessKey = keyFor(kAccessKey);
    const QString refreshKey = keyFor(kRefreshKey);
    const QPointer<TokenManager> self(this);
    const SessionStorage::Read access = co_await _storage.read(accessKey);
    if (!self)
        co_return;
    const SessionStorage::Read refresh = co_await _storage.read(refreshKey);
    if (!self)
        co_return;
    const auto length = [](const SessionStorage::Read& read) {
        return QString::number(read.value ? read.value->size() : -1);
    };
    debugPrint(QStringLiteral("[auth] write verify: access=") + length(access) + QStringLiteral(" refresh=") +
               length(refresh) + QStringLiteral(" threw=") + boolText(access.faulted || refresh.faulted) +
               QStringLiteral(" ok=") + boolText(access.value && refresh.value) + QStringLiteral(" (secure=") +
               boolText(_storage.isSecure(accessKey) && _storage.isSecure(refreshKey)) + QStringLiteral(" ns=") +
               _namespace.value_or(QStringLiteral("core")) + QLatin1Char(')'));
}

// Leaves _sessionExpired and _expiredSessionEmail as they are, since a rejected renewal sets them
// just before calling this.
QCoro::Task<> TokenManager::clearTokens(QString reason) {
    debugPrint(QStringLiteral("[auth] clearing session (reason=") + reason + QLatin1Char(')'));
    dropTokens();
    // A renewal started after this, for a new sign-in, must not join the flight of the session
    // being cleared.
    _refreshInFlight.reset();
    _throttleAttempts = 0;
    _throttledUntil.reset();
    const QString accessKey = keyFor(kAccessKey);
    const QString refreshKey = keyFor(kRefreshKey);
    const QPointer<TokenManager> self(this);
    co_await _storage.remove(accessKey);
    if (!self)
        co_return;
    co_await _storage.remove(refreshKey);
    if (!self)
        co_return;
    updateGuestFlag();
    emit authStateChanged(AuthStatus::unauthenticated);
}

// Works for a server that is not in use as well: its stored pair goes and serverSessionCleared is
// sent.
QCoro::Task<> TokenManager::clearTokensFor(QString url) {
    const QString serverNamespace = namespaceFor(url);
    const QPointer<TokenManager> self(this);
    co_await _storage.remove(Preferences::namespacedKey(kAccessKey, serverNamespace));
    if (!self)
        co_return;
    co_await _storage.remove(Preferences::namespacedKey(kRefreshKey, serverNamespace));
    if (!self)
        co_return;
    emit serverSessionCleared(serverNamespace);
    // Compared after the removals, so a switch made during them counts: the pair in memory is
    // dropped only if it belongs to this server now.
    if (_namespace != serverNamespace)
        co_return;
    dropTokens();
    _refreshInFlight.reset();
    updateGuestFlag();
    emit authStateChanged(AuthStatus::unauthenticated);
}

QCoro::Task<std::optional<QString>> TokenManager::getValidAccessToken() {
    if (!_accessToken || !_refreshToken)
        co_return std::nullopt;
    if (earlyRefreshDue()) {
        const QPointer<TokenManager> self(this);
        const RefreshOutcome outcome = co_await performRefresh();
        // After a transient outcome the held token is still handed out, as an early renewal starts
        // while it may have some life left.
        if (!self || outcome == RefreshOutcome::authFailed)
            co_return std::nullopt;
        if (outcome == RefreshOutcome::refreshed)
            afterEarlyRefresh();
    }
    // Read again after the wait, because a renewal may have replaced the token or a sign-out
    // removed it.
    co_return heldAccessToken();
}

// Renews whatever the token's remaining life. A transient outcome returns the token still held, so
// a result does not prove that a new one was issued.
QCoro::Task<std::optional<QString>> TokenManager::refreshAccessToken() {
    const QPointer<TokenManager> self(this);
    const RefreshOutcome outcome = co_await performRefresh();
    if (!self || outcome == RefreshOutcome::authFailed)
        co_return std::nullopt;
    co_return heldAccessToken();
}

QCoro::Task<TokenManager::RefreshOutcome> TokenManager::performRefresh() {
    if (_baseUrl.isEmpty() || !_refreshToken)
        co_return RefreshOutcome::transient;
    const QPointer<TokenManager> self(this);
    // Later callers join the running renewal instead of sending the same refresh token again. They
    // are not told its outcome: a token still held reads as refreshed, none as transient.
    if (_refreshInFlight) {
        co_await Flight::wait(_refreshInFlight);
        co_return self && _accessToken ? RefreshOutcome::refreshed : RefreshOutcome::transient;
    }
    // During the back-off after a 429 no request goes out.
    if (_throttledUntil && *_throttledUntil > Clock::instance().now())
        co_return RefreshOutcome::transient;

    const std::optional<QString> serverNamespace = _namespace;
    const QString baseUrl = _baseUrl;
    auto flight = std::make_shared<Flight>();
    // Set before the first co_await, so the next caller finds the flight and cannot start a second
    // one.
    _refreshInFlight = flight;
    const QString lockName = QStringLiteral("belmiq-auth-refresh-") + serverNamespace.value_or(QStringLiteral("core"));
    std::function<QCoro::Task<RefreshOutcome>()> work = [this, serverNamespace, baseUrl] {
        return refreshHoldingLock(serverNamespace, baseUrl);
    };
    RefreshOutcome outcome = RefreshOutcome::transient;
    std::exception_ptr error;
    try {
        outcome = co_await runExclusive(lockName, work);
    } catch (...) {
        error = std::current_exception();
    }
    // The waiters hold the flight, so it settles even when this store went meanwhile.
    if (self && _refreshInFlight == flight)
        _refreshInFlight.reset();
    // Settled before the rethrow, so the waiters resume even after an error, which goes to this
    // caller alone.
    flight->complete({});
    if (error)
        std::rethrow_exception(error);
    co_return outcome;
}

QCoro::Task<TokenManager::RefreshOutcome> TokenManager::refreshHoldingLock(std::optional<QString> serverNamespace,
                                                                         QString baseUrl) {
    const QPointer<TokenManager> self(this);
    // Another holder of the lock may have renewed the session while this one waited; its stored
    // pair then saves a request with a token already replaced.
    const bool adopted = co_await adoptNewerStoredSession();
    if (!self)
        co_return RefreshOutcome::transient;
    if (adopted)
        co_return RefreshOutcome::refreshed;
    // A sign-out during the wait or the storage read leaves nothing to send.
    if (!_refreshToken)
        co_return RefreshOutcome::transient;

    // Kept as a copy because the member can change during the request, and a 401 has to be judged
    // against the token that was really sent.
    const QString sent = *_refreshToken;
    const RefreshAnswer answer = co_await requestSessionRefresh(httpClient(), baseUrl, sent);
    if (!self)
        co_return RefreshOutcome::transient;
    if (_namespace != serverNamespace || _baseUrl != baseUrl)
        co_return RefreshOutcome::transient; // the user switched servers meanwhile

    switch (answer.outcome) {
    case RefreshAnswer::Outcome::authFailed: {
        const SessionStorage::Read stored = co_await _storage.read(keyFor(kRefreshKey));
        if (!self)
            co_return RefreshOutcome::transient;
        // A 401 ends the session only if storage still holds the token that was sent, or none. A
        // different one means the session was renewed elsewhere, so it is adopted and the outcome
        // stays transient.
        if (stored.value && *stored.value != sent) {
            _refreshToken = stored.value;
            const SessionStorage::Read storedAccess = co_await _storage.read(keyFor(kAccessKey));
            if (!self)
                co_return RefreshOutcome::transient;
            if (storedAccess.value) {
                _accessToken = storedAccess.value;
                _accessArrivedAt.reset();
            }
            debugPrint(QStringLiteral(
                "[auth] refresh refused for a token another tab replaced; adopted the stored session"));
            co_return RefreshOutcome::transient;
        }
        _sessionExpired = true;
        // The address comes from the claims of the held access token, so it must be read before
        // clearTokens() drops it. Both fields are also in place when that call sends
        // unauthenticated.
        _expiredSessionEmail = currentEmail();
        co_await clearTokens(QStringLiteral("refresh rejected (401)"));
        co_return RefreshOutcome::authFailed;
    }
    case RefreshAnswer::Outcome::throttled: {
        // Counts 429 answers in a row as far as sign-ins go: setTokens() and clearTokens() set it
        // back to zero, a transient failure does not.
        ++_throttleAttempts;
        const qint64 waitMs = refreshBackoffMs(_throttleAttempts, answer.retryAfterSeconds);
        _throttledUntil = Clock::instance().now().addMSecs(waitMs);
        debugPrint(QStringLiteral("[auth] refresh throttled (429), backing off %1s (attempt %2)")
                       .arg(waitMs / 1000)
                       .arg(_throttleAttempts));
        co_return RefreshOutcome::transient;
    }
    case RefreshAnswer::Outcome::refreshed:
        co_await setTokens(answer.accessToken, answer.refreshToken);
        co_return RefreshOutcome::refreshed;
    case RefreshAnswer::Outcome::transient:
        break;
    }
    co_return RefreshOutcome::transient;
}

QCoro::Task<bool> TokenManager::adoptNewerStoredSession() {
    const QPointer<TokenManager> self(this);
    const SessionStorage::Read refresh = co_await _storage.read(keyFor(kRefreshKey));
    // An unreadable or equal stored token offers nothing newer, so the renewal goes on with the
    // one in memory.
    if (!self || refresh.faulted || !refresh.value || refresh.value == _refreshToken)
        co_return false;
    _refreshToken = refresh.value;
    const SessionStorage::Read access = co_await _storage.read(keyFor(kAccessKey));
    // False here does not mean nothing changed: the newer refresh token is already taken over, and
    // refreshHoldingLock() then sends that one.
    if (!self || !access.value || expiringSoon(*access.value))
        co_return false;
    _accessToken = access.value;
    _accessArrivedAt.reset();
    debugPrint(QStringLiteral("[auth] adopted a session another tab refreshed"));
    co_return true;
}

// Doubles from 2 s: attempt 1 gives 2000 ms, attempt 5 gives 32000, and attempt 6 gives 64000, cut
// to 60000. A Retry-After of 1 is raised to 2000 ms and one of 120 cut to 60000.
qint64 TokenManager::refreshBackoffMs(int attempt, std::optional<qint64> retryAfterSeconds) {
    constexpr qint64 kMinMs = 2000;
    constexpr qint64 kMaxMs = 60000;
    qint64 baseMs = 0;
    if (retryAfterSeconds) {
        // Capped in seconds before the multiplication, so the product stays at 60000 or less
        // however large the header's number is.
        baseMs = std::min(*retryAfterSeconds, kMaxMs / 1000) * 1000;
    } else {
        // Limits the shift to 0 to 5, also for an attempt below 1 or a long run of failures.
        const int exponent = std::clamp(attempt - 1, 0, 5);
        baseMs = kMinMs << exponent;
    }
    baseMs = std::clamp(baseMs, kMinMs, kMaxMs);
    // Adds a random 0 to 50 percent so that clients refused together don't return together; the
    // longest wait is therefore 90000 ms, above kMaxMs.
    return baseMs + qint64(QRandomGenerator::global()->bounded(quint64(baseMs / 2 + 1)));
}

QCoro::Task<std::optional<QString>> TokenManager::accessTokenFor(QString url, bool force) {
    const QString base = withoutTrailingSlash(url);
    if (base.isEmpty())
        co_return std::nullopt;
    const QString serverNamespace = namespaceFor(base);
    // The active session must go through its own flight and lock; a side renewal would replace its
    // stored tokens behind the pair in memory.
    if (_namespace == serverNamespace) {
        if (force)
            co_return co_await refreshAccessToken();
        co_return co_await getValidAccessToken();
    }

    const QPointer<TokenManager> self(this);
    if (!force) {
        const SessionStorage::Read stored =
            co_await _storage.read(Preferences::namespacedKey(kAccessKey, serverNamespace));
        if (!self)
            co_return std::nullopt;
        if (stored.value && !expiringSoon(*stored.value))
            co_return stored.value;
    }
    // One side renewal per server: a second caller waits for the same result, token or none.
    if (const auto pending = _sideRefreshes.value(serverNamespace))
        co_return co_await SideFlight::wait(pending);

    auto flight = shareTask(refreshSideSession(base, serverNamespace));
    // The task starts at once and may be done before this line; only one still running is worth
    // sharing.
    if (!flight->isDone())
        _sideRefreshes.insert(serverNamespace, flight);
    const std::optional<QString> token = co_await SideFlight::wait(flight);
    // The entry may belong to a later renewal by now, so it is removed only if it is this one.
    if (self && _sideRefreshes.value(serverNamespace) == flight)
        _sideRefreshes.remove(serverNamespace);
    co_return token;
}

// Works on stored tokens alone: the pair in memory, the guest flag and authStateChanged are not
// involved, so a failure here cannot sign the user out of the active server.
QCoro::Task<std::optional<QString>> TokenManager::refreshSideSession(QString url, QString serverNamespace) {
    const QString accessKey = Preferences::namespacedKey(kAccessKey, serverNamespace);
    const QString refreshKey = Preferences::namespacedKey(kRefreshKey, serverNamespace);
    const QPointer<TokenManager> self(this);
    const SessionStorage::Read refresh = co_await _storage.read(refreshKey);
    if (!self || !refresh.value)
        co_return std::nullopt;
    const RefreshAnswer answer = co_await requestSessionRefresh(httpClient(), url, *refresh.value);
    if (!self)
        co_return std::nullopt;
    // Only a clear refusal deletes the stored pair; after a transient or throttled answer it stays
    // for a later call.
    if (answer.outcome == RefreshAnswer::Outcome::authFailed) {
        co_await _storage.remove(accessKey);
        if (!self)
            co_return std::nullopt;
        co_await _storage.remove(refreshKey);
        if (!self)
            co_return std::nullopt;
        emit serverSessionCleared(serverNamespace);
        co_return std::nullopt;
    }
    if (answer.outcome != RefreshAnswer::Outcome::refreshed)
        co_return std::nullopt;
    co_await _storage.write(accessKey, answer.accessToken);
    if (!self)
        co_return std::nullopt;
    co_await _storage.write(refreshKey, answer.refreshToken);
    // Uses only the coroutine's own copy of the answer, so self needs no further test.
    co_return answer.accessToken;
}

} // namespace belmiq
