/*
 * Runs TokenManager against a local server, a secure storage held in memory and a clock that the
 * cases move by hand. The cases compare what the manager returns with the stored entries, the auth
 * events and the number of refresh requests that reached the server. A restart is played by a
 * second TokenManager that loads from the same storage. The table-driven case at the end destroys
 * the manager while a refresh is still out.
 */
#include "core/api/token_manager.h"
#include "tests/core/api/scripted_server.h"
#include "tests/core/api/transport_fixture.h"
#include "tests/support/mark_when_done.h"
#include "tests/support/wait.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace belmiq;
using belmiq::testing::TransportTest;

namespace {

// The plain keys belong to the core session; a session bound to a server appends @ and the
// namespace of that server.
const QString kAccess = QStringLiteral("access_token");
const QString kRefresh = QStringLiteral("refresh_token");

// Reads past the manager, so a case sees what is really stored and not what the manager holds in
// memory.
QString storedValue(MemorySecureStorage& storage, const QString& key) {
    return QCoro::waitFor(storage.read(key)).value;
}

class TokenManagerTest : public TransportTest {
protected:
    // Counted by the server, throttled requests included, so a difference of zero proves that
    // nothing was sent.
    int refreshes() const { return server->auth().refreshRequests(); }

    // Loads `restored` from the same storage, as at the next start; its auth events land in
    // `restoredEvents`.
    void restore(TokenManager& restored) {
        restored.init(baseUrl());
        // Connected before the load, so that the event of the restore itself is caught.
        QObject::connect(&restored, &TokenManager::authStateChanged,
                         [this](AuthStatus status) { restoredEvents << status; });
        QCoro::waitFor(restored.loadFromStorage());
    }

    // Kept apart from authEvents, and not emptied between two restores in one case.
    QList<AuthStatus> restoredEvents;
};

// Tokens that the devserver stamps with a lifetime of 30 s are inside the one-minute margin.
class StaleTokenTest : public TokenManagerTest {
protected:
    devserver::DevServerOptions serverOptions() const override {
        devserver::DevServerOptions options;
        options.tokenLifetimeSeconds = 30;
        return options;
    }
};

} // namespace

TEST_F(TokenManagerTest, SetTokensStoresThePairAndReadsTheClaims) {
    signIn("ada@example.com");
    EXPECT_EQ(authEvents, QList<AuthStatus>{AuthStatus::authenticated});
    EXPECT_EQ(tokens->currentEmail(), "ada@example.com");
    EXPECT_TRUE(tokens->currentUserId().has_value());
    EXPECT_FALSE(tokens->isGuest());
    EXPECT_FALSE(storedValue(secure, kAccess).isEmpty());
    EXPECT_FALSE(storedValue(secure, kRefresh).isEmpty());
    EXPECT_EQ(QCoro::waitFor(tokens->getValidAccessToken()), storedValue(secure, kAccess));
    EXPECT_EQ(refreshes(), 0) << "a valid token needs no refresh";
}

TEST_F(TokenManagerTest, GuestFlagFollowsTheSessionButNotEveryEvent) {
    // Three changes of session follow: guest, full account, signed out. The flag differs from its
    // last value at the first two only.
    QList<bool> flags;
    QObject::connect(tokens.get(), &TokenManager::guestFlagChanged, [&](bool guest) { flags << guest; });
    const Json guest = server->auth().signInGuest();
    QCoro::waitFor(tokens->setTokens(jsonToQString(guest["access_token"]), jsonToQString(guest["refresh_token"])));
    EXPECT_TRUE(tokens->guestFlag());
    signIn();
    QCoro::waitFor(tokens->clearTokens());
    EXPECT_EQ(flags, (QList<bool>{true, false})) << "the second change (full account to signed out) is none";
}

TEST_F(TokenManagerTest, RestoreWithoutStoredTokensSignsOut) {
    DebugPrintCapture debug;
    QCoro::waitFor(tokens->loadFromStorage());
    // An event is sent even though there was no session to end, so a listener learns that the
    // restore is over.
    EXPECT_EQ(authEvents, QList<AuthStatus>{AuthStatus::unauthenticated});
    EXPECT_TRUE(debug.contains("[auth] clearing session (reason=no stored tokens (access=false refresh=false))"));
}

TEST_F(TokenManagerTest, RestoreKeepsAValidSession) {
    signIn();
    const QString access = storedValue(secure, kAccess);
    TokenManager restored;
    DebugPrintCapture debug;
    restore(restored);
    EXPECT_TRUE(debug.contains("[auth] loadFromStorage: start (ns=core base=" + baseUrl() + ")"));
    EXPECT_TRUE(debug.contains("[auth] loadFromStorage: restored, access token still valid"));
    // The same token as before the restart, so no refresh has replaced it.
    EXPECT_EQ(QCoro::waitFor(restored.getValidAccessToken()), access);
}

TEST_F(StaleTokenTest, RestoreRefreshesAStaleTokenFirst) {
    signIn();
    const QString oldAccess = storedValue(secure, kAccess);
    TokenManager restored;
    DebugPrintCapture debug;
    // A restored token is measured against the full minute, not against half of its life, so one
    // of 30 s is renewed at once although it has not expired.
    restore(restored);
    EXPECT_TRUE(debug.contains("[auth] loadFromStorage: restored via refresh (_RefreshOutcome.refreshed)"));
    EXPECT_EQ(restoredEvents.last(), AuthStatus::authenticated);
    EXPECT_EQ(refreshes(), 1);
    EXPECT_NE(storedValue(secure, kAccess), oldAccess) << "the new pair is stored";
}

TEST_F(TokenManagerTest, AFaultedReadAtRestoreShowsLoginButDeletesNothing) {
    signIn();
    const QString access = storedValue(secure, kAccess);
    // A read that fails says nothing about whether tokens exist. The session is shown as signed
    // out for this run, but the entries have to survive, which the last check confirms once reads
    // work again.
    secure.setAvailable(false);
    TokenManager restored;
    DebugPrintCapture debug;
    restore(restored);
    EXPECT_EQ(restoredEvents, QList<AuthStatus>{AuthStatus::unauthenticated});
    EXPECT_TRUE(debug.contains("[auth] storage read faulted (access=true refresh=true)"));
    secure.setAvailable(true);
    EXPECT_EQ(storedValue(secure, kAccess), access);
}

// Without a keyring the session lives in memory only: nothing lands in the preferences file.
TEST_F(TokenManagerTest, WithoutSecureStorageTheSessionStaysInMemory) {
    secure.setAvailable(false);
    DebugPrintCapture debug;
    signIn();
    EXPECT_TRUE(debug.contains("[auth] secure write failed for \"access_token\", keeping it in memory only"));
    EXPECT_TRUE(debug.contains("ok=true (secure=false ns=core)"));
    EXPECT_FALSE(preferences->contains(kAccess));
    EXPECT_FALSE(preferences->contains(kRefresh));
    QFile file(preferences->filePath());
    // A file that cannot be opened, for example because it was never written, is passed over; only
    // content that exists is searched.
    if (file.open(QIODevice::ReadOnly)) {
        EXPECT_FALSE(file.readAll().contains("refresh_token"));
    }
    EXPECT_TRUE(QCoro::waitFor(tokens->getValidAccessToken()).has_value());
    EXPECT_TRUE(QCoro::waitFor(tokens->refreshAccessToken()).has_value()) << "refreshes still work";
}

TEST_F(TokenManagerTest, MigrationMovesOldPreferenceTokensAndDeletesThem) {
    // Sets up the old layout: the pair lies in the preferences as clear text and the secure
    // storage has nothing yet.
    const Json pair = server->auth().signIn("old@example.com");
    preferences->setString(kAccess, jsonToQString(pair["access_token"]));
    preferences->setString(kRefresh, jsonToQString(pair["refresh_token"]));
    QCoro::waitFor(tokens->loadFromStorage());
    EXPECT_EQ(authEvents, QList<AuthStatus>{AuthStatus::authenticated});
    EXPECT_EQ(storedValue(secure, kAccess), jsonToQString(pair["access_token"]));
    EXPECT_FALSE(preferences->contains(kAccess));
    EXPECT_FALSE(preferences->contains(kRefresh));
    // Records that the move has been made.
    EXPECT_EQ(preferences->getBool("token_migrated_to_secure"), true);
}

TEST_F(TokenManagerTest, MigrationWithoutSecureStorageStillDeletesTheClearTextEntries) {
    const Json pair = server->auth().signIn("old@example.com");
    preferences->setString(kAccess, jsonToQString(pair["access_token"]));
    preferences->setString(kRefresh, jsonToQString(pair["refresh_token"]));
    // The move has nowhere to put the pair now. The clear-text entries must go all the same, so
    // the session is left in memory and ends with the process.
    secure.setAvailable(false);
    QCoro::waitFor(tokens->loadFromStorage());
    EXPECT_FALSE(preferences->contains(kAccess));
    EXPECT_FALSE(preferences->contains(kRefresh));
    EXPECT_EQ(authEvents, QList<AuthStatus>{AuthStatus::authenticated}) << "restored from memory for this run";
    EXPECT_EQ(tokens->currentEmail(), "old@example.com");
}

TEST_F(StaleTokenTest, ConcurrentCallersShareOneRefresh) {
    signIn();
    clock.advance(16000); // past half of its 30 s
    // The answer takes 100 ms, so the second call comes while the first refresh is still out.
    server->auth().refreshControls().delayMs = 100;
    // A QCoro task starts to run when it is called, so both calls are under way before the first
    // wait.
    auto first = tokens->getValidAccessToken();
    auto second = tokens->getValidAccessToken();
    const auto a = QCoro::waitFor(std::move(first));
    const auto b = QCoro::waitFor(std::move(second));
    EXPECT_EQ(refreshes(), 1);
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, storedValue(secure, kAccess));
}

// Tokens of 30 s are inside the one-minute margin from the start: renewing at every need
// asked the server about a thousand times a minute. The server's clock may also lag ours by
// more than a token's life, so that each new token is spent on arrival.
TEST_F(StaleTokenTest, TokensShorterThanTheMarginAreRenewedOnceEachAndBackOff) {
    struct Case {
        const char* name;
        // How far the server's clock is behind the one moved here. With 40 s, a token of 30 s
        // arrives with its end already 10 s in the past.
        qint64 serverLagSeconds;
        int fewestRefreshes;
        int mostRefreshes;
    };
    // With equal clocks a token of 30 s is due after 15 s, so a minute sees renewals at about 15,
    // 30 and 45 s. The loop asks for a token 5 * 60 = 300 times; without a limit each of these
    // could become a request. The rows give ranges because the waits of the back-off vary.
    const Case cases[] = {
        {"clocks agree: renewed at half of each token's life", 0, 3, 4},
        {"server 40 s behind: renewals back off", 40, 2, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // lag is copied, because the server keeps this function after the table of cases has gone.
        server->auth().setTimeSource(
            [this, lag = c.serverLagSeconds] { return clock.now().toSecsSinceEpoch() - lag; });
        signIn();
        // The server's count runs on through both rows, so each row measures from its own start.
        const int before = refreshes();
        for (int second = 0; second < 60; ++second) {
            for (int need = 0; need < 5; ++need)
                ASSERT_TRUE(QCoro::waitFor(tokens->getValidAccessToken()).has_value());
            clock.advance(1000);
        }
        EXPECT_GE(refreshes() - before, c.fewestRefreshes);
        EXPECT_LE(refreshes() - before, c.mostRefreshes);
        QCoro::waitFor(tokens->clearTokens());
    }
}

TEST_F(TokenManagerTest, ARefusedRefreshEndsTheSession) {
    signIn();
    server->auth().refreshControls().refuse = true;
    // Drops the event of the sign-in, so that the list shows only what the refusal causes.
    authEvents.clear();
    DebugPrintCapture debug;
    EXPECT_FALSE(QCoro::waitFor(tokens->refreshAccessToken()).has_value());
    EXPECT_EQ(authEvents, QList<AuthStatus>{AuthStatus::unauthenticated});
    EXPECT_TRUE(debug.contains("[auth] clearing session (reason=refresh rejected (401))"));
    // A 401 is final: the pair goes from memory and from the store, so the next start does not try
    // it again.
    EXPECT_FALSE(tokens->hasAccessToken());
    EXPECT_FALSE(secure.contains(kAccess));
    EXPECT_FALSE(secure.contains(kRefresh));
}

TEST_F(TokenManagerTest, ARefusalOfATokenAnotherInstanceReplacedAdoptsTheStoredPair) {
    signIn();
    server->auth().refreshControls().refuse = true;
    // Another instance refreshed meanwhile: its pair is in the shared store, ours is old.
    const Json newer = server->auth().signIn("ada@example.com");
    auto anotherInstance = tokens->refreshAccessToken(); // sends our (old) refresh token
    // Stored only after the refresh has started, so the request carries the old token. The refusal
    // then concerns a token that the store no longer holds, which is no reason to end the session.
    QCoro::waitFor(secure.write(kAccess, jsonToQString(newer["access_token"])));
    QCoro::waitFor(secure.write(kRefresh, jsonToQString(newer["refresh_token"])));
    DebugPrintCapture debug;
    EXPECT_EQ(QCoro::waitFor(std::move(anotherInstance)), jsonToQString(newer["access_token"]));
    EXPECT_TRUE(debug.contains("adopted the stored session"));
    EXPECT_TRUE(tokens->hasAccessToken());
    EXPECT_FALSE(authEvents.contains(AuthStatus::unauthenticated));
}

TEST_F(StaleTokenTest, ANewerSessionInTheStoreIsAdoptedWithoutARequest) {
    signIn();
    // Applies to tokens issued from here on: the stored pair will live 900 s, while the one the
    // manager holds keeps its 30 s.
    server->auth().setTokenLifetime(900);
    const Json valid = server->auth().signIn("ada@example.com");
    QCoro::waitFor(secure.write(kAccess, jsonToQString(valid["access_token"])));
    QCoro::waitFor(secure.write(kRefresh, jsonToQString(valid["refresh_token"])));
    // The held token is past half of its life and due, while the stored one has about 900 - 16 =
    // 884 s left and can be used as it is.
    clock.advance(16000);
    EXPECT_EQ(QCoro::waitFor(tokens->getValidAccessToken()), jsonToQString(valid["access_token"]));
    EXPECT_EQ(refreshes(), 0);
}

TEST_F(TokenManagerTest, AThrottledRefreshBacksOffUntilTheWaitHasPassed) {
    signIn();
    server->auth().refreshControls().throttleCount = 1;
    server->auth().refreshControls().retryAfterSeconds = 5;
    DebugPrintCapture debug;
    // A throttled refresh gives back the token still held and not an empty result, so the optional
    // can be dereferenced here.
    const QString before = *QCoro::waitFor(tokens->refreshAccessToken());
    EXPECT_TRUE(debug.contains("[auth] refresh throttled (429), backing off"));
    EXPECT_TRUE(debug.contains("(attempt 1)"));
    EXPECT_EQ(refreshes(), 1);

    // Retry-After of 5 s gives a wait of 5000 to 7500 ms. After 4999 ms no request may go out yet;
    // 4999 + 2501 = 7500 ms reaches the longest wait possible.
    clock.advance(4999);
    EXPECT_EQ(QCoro::waitFor(tokens->refreshAccessToken()), before) << "inside the wait: no request";
    EXPECT_EQ(refreshes(), 1);

    clock.advance(2501);
    EXPECT_NE(QCoro::waitFor(tokens->refreshAccessToken()), before);
    EXPECT_EQ(refreshes(), 2);
}

// Without Retry-After the base is 2 s and doubles with each attempt, so the third has 2 * 2 * 2 =
// 8 s, up to a cap of 60 s. Up to half of the base is added, which gives 8000 to 12000 ms. A
// longer Retry-After replaces the base, under the same cap; a shorter one, such as 1 s on the
// first attempt, changes nothing.
TEST(TokenManagerBackoff, StaysInsideItsRange) {
    struct Case {
        int attempt;
        std::optional<qint64> retryAfter;
        qint64 min;
        qint64 max;
    };
    // The last two Retry-After values no longer fit a qint64 once they are turned into
    // milliseconds: 9223372036854776 * 1000 is just above its maximum. They have to end at the cap
    // and not wrap round to a negative wait.
    const Case cases[] = {{1, 5, 5000, 7500},          {3, std::nullopt, 8000, 12000}, {10, std::nullopt, 60000, 90000},
                          {1, std::nullopt, 2000, 3000}, {1, 1, 2000, 3000},           {2, 300, 60000, 90000},
                          {1, std::numeric_limits<qint64>::max(), 60000, 90000}, {1, 9223372036854776, 60000, 90000}};
    // The wait varies within its range, so each row is drawn 50 times.
    for (const Case& c : cases)
        for (int round = 0; round < 50; ++round) {
            const qint64 wait = TokenManager::refreshBackoffMs(c.attempt, c.retryAfter);
            EXPECT_GE(wait, c.min) << c.attempt;
            EXPECT_LE(wait, c.max) << c.attempt;
        }
}

TEST_F(TokenManagerTest, ASwitchDuringARefreshDropsItsResult) {
    signIn();
    server->auth().refreshControls().delayMs = 100;
    const QString held = storedValue(secure, kRefresh);
    auto refresh = tokens->refreshAccessToken();
    // Comes while the server still delays its answer. That answer belongs to the core session and
    // must not become the session of the new server.
    QCoro::waitFor(tokens->switchServer("https://other.example"));
    // The value is not needed, but the refresh has to be over before the checks, or a late write
    // would go unnoticed.
    QCoro::waitFor(std::move(refresh));
    EXPECT_FALSE(tokens->hasAccessToken());
    EXPECT_EQ(storedValue(secure, kRefresh), held) << "the core session was not overwritten";
}

TEST_F(TokenManagerTest, NamespacesKeepSessionsApart) {
    // A trailing slash does not change the namespace but a port does, so two servers on one host
    // keep separate sessions.
    const QString ns = TokenManager::namespaceFor("https://chat.example/");
    EXPECT_EQ(ns.size(), 16);
    EXPECT_EQ(ns, TokenManager::namespaceFor("https://chat.example"));
    EXPECT_NE(ns, TokenManager::namespaceFor("https://chat.example:8443"));

    // Binds the manager to the server's namespace, so the sign-in below leaves the plain core keys
    // untouched.
    tokens->initForServer(baseUrl());
    signIn();
    const QString serverNamespace = TokenManager::namespaceFor(baseUrl());
    EXPECT_TRUE(secure.contains("access_token@" + serverNamespace));
    EXPECT_FALSE(secure.contains(kAccess));

    // The URL with a slash names the active server, so the session has to go from memory as well
    // as from the store, with an event.
    QCoro::waitFor(tokens->clearTokensFor(baseUrl() + "/"));
    EXPECT_FALSE(secure.contains("access_token@" + serverNamespace));
    EXPECT_FALSE(tokens->hasAccessToken());
    EXPECT_EQ(authEvents.last(), AuthStatus::unauthenticated);
}

TEST_F(TokenManagerTest, SideSessionsUseTheirOwnStoredTokens) {
    tokens->initForServer(baseUrl()); // the main session, on a self-hosted server
    signIn();
    const QString mainAccessKey = "access_token@" + TokenManager::namespaceFor(baseUrl());
    devserver::DevServerOptions shortLived;
    // Makes the stored side token stale from the start, so that asking for it leads to a refresh.
    shortLived.tokenLifetimeSeconds = 30;
    devserver::DevServer other(shortLived);
    ASSERT_TRUE(other.listen());
    const QString otherUrl = other.url().toString();
    const QString ns = TokenManager::namespaceFor(otherUrl);
    const Json pair = other.auth().signIn("side@example.com");
    // Written straight into the store: the manager has not signed in to that server and knows the
    // session only by its keys.
    QCoro::waitFor(secure.write("access_token@" + ns, jsonToQString(pair["access_token"])));
    QCoro::waitFor(secure.write("refresh_token@" + ns, jsonToQString(pair["refresh_token"])));

    // Stale: refreshed against that server, stored under its namespace; both callers share it.
    auto first = tokens->accessTokenFor(otherUrl);
    auto second = tokens->accessTokenFor(otherUrl + "/");
    const auto token = QCoro::waitFor(std::move(first));
    EXPECT_EQ(QCoro::waitFor(std::move(second)), token);
    EXPECT_EQ(other.auth().refreshRequests(), 1);
    ASSERT_TRUE(token.has_value());
    EXPECT_EQ(storedValue(secure, "access_token@" + ns), *token);
    EXPECT_EQ(refreshes(), 0) << "the main session is untouched";

    // The refusal must stay with the side session: its entries are deleted, while the main session
    // goes on.
    other.auth().refreshControls().refuse = true;
    EXPECT_FALSE(QCoro::waitFor(tokens->accessTokenFor(otherUrl, true)).has_value());
    EXPECT_FALSE(secure.contains("refresh_token@" + ns)) << "a refused side session is deleted";
    EXPECT_TRUE(tokens->hasAccessToken());

    EXPECT_EQ(QCoro::waitFor(tokens->accessTokenFor(baseUrl())), storedValue(secure, mainAccessKey))
        << "the active server's URL gives the main session";
    // An empty URL names no server, so it gives no token and not that of the main session.
    EXPECT_FALSE(QCoro::waitFor(tokens->accessTokenFor("")).has_value());
}

TEST_F(TokenManagerTest, ARetryAfterBeyondAnyIntegerWaitsTheLongestBackOff) {
    belmiq::testing::ScriptedServer scripted;
    ASSERT_TRUE(scripted.listen());
    // Too large for a 64-bit integer. It has to count as a very long wait and not as a missing
    // header, which would allow the next request after 2 to 3 s. As the only reply it repeats, so
    // the second request is throttled too.
    scripted.script({{429, {}, {{"Retry-After", "99999999999999999999999"}}}});
    tokens->init(scripted.url());
    // The scripted server looks at no token, so any words will do.
    QCoro::waitFor(tokens->setTokens("access", "refresh"));
    QCoro::waitFor(tokens->refreshAccessToken());
    // The capped wait lies between 60 and 90 s: 59 s is inside it, and 59 + 32 = 91 s is past its
    // longest value.
    clock.advance(59000);
    QCoro::waitFor(tokens->refreshAccessToken());
    EXPECT_EQ(scripted.received().size(), 1) << "still inside the capped wait";
    clock.advance(32000);
    QCoro::waitFor(tokens->refreshAccessToken());
    EXPECT_EQ(scripted.received().size(), 2);
}

TEST_F(TokenManagerTest, ASessionWhoseDeleteFailedIsNeverRestored) {
    signIn();
    // Only deleting fails. The entries stay readable, so the next start needs a record of the
    // sign-out kept outside them.
    secure.setDeletesSucceed(false);
    DebugPrintCapture debug;
    QCoro::waitFor(tokens->clearTokens(QStringLiteral("sign-out")));
    EXPECT_TRUE(debug.contains("could not delete")) << "the failed delete is reported";
    ASSERT_TRUE(secure.contains(kRefresh)) << "the keyring kept it";

    // First restart, with deletes still failing: the session can be read but must not be used.
    TokenManager restarted;
    restarted.init(baseUrl());
    QCoro::waitFor(restarted.loadFromStorage());
    EXPECT_FALSE(restarted.hasAccessToken());

    secure.setDeletesSucceed(true);
    // Second restart, with deletes working: the entries left behind are now removed as well.
    TokenManager later;
    later.init(baseUrl());
    QCoro::waitFor(later.loadFromStorage());
    EXPECT_FALSE(later.hasAccessToken());
    EXPECT_FALSE(secure.contains(kRefresh)) << "deleted once the keyring lets it";

    // A new sign-in has to lift the record of the old sign-out, or the next start would drop the
    // new session too.
    signIn();
    TokenManager signedInAgain;
    signedInAgain.init(baseUrl());
    QCoro::waitFor(signedInAgain.loadFromStorage());
    EXPECT_TRUE(signedInAgain.hasAccessToken()) << "a new session is restored as usual";
}

// A keyring that is away during the sign-out (locked, its service gone) cannot be asked what it
// holds; the sign-out still holds at the next start, when the keyring answers again.
TEST_F(TokenManagerTest, ASignOutWhileTheKeyringIsAwayHoldsAtTheNextStart) {
    signIn();
    secure.setAvailable(false);
    // Neither a read nor a delete gets through now, so the sign-out has to be recorded without
    // knowing what the keyring holds.
    QCoro::waitFor(tokens->clearTokens(QStringLiteral("sign-out")));
    secure.setAvailable(true);
    ASSERT_TRUE(secure.contains(kRefresh)) << "the keyring still holds the session";

    // The next start reads the preferences from disk, as a new process would.
    Preferences nextStart(preferences->filePath());
    // Made the global instance, so that the restarted manager does not get the preferences still
    // held in memory by the fixture.
    Preferences::setInstance(&nextStart);
    TokenManager restarted;
    restore(restarted);
    EXPECT_FALSE(restarted.hasAccessToken());
    EXPECT_EQ(restoredEvents, QList<AuthStatus>{AuthStatus::unauthenticated});
    EXPECT_FALSE(secure.contains(kRefresh)) << "deleted now that the keyring lets it";

    signIn();
    TokenManager signedInAgain;
    restore(signedInAgain);
    EXPECT_TRUE(signedInAgain.hasAccessToken()) << "a new session is restored as usual";
    // nextStart is destroyed at the end of this case, so the global pointer goes back to the
    // fixture's object first.
    Preferences::setInstance(preferences.get());
}

// The sign-out mark is kept apart from the general preferences, which a server can fill past
// what they read back (they then start empty).
TEST_F(TokenManagerTest, ASignOutWhileTheKeyringIsAwayOutlivesAnUnreadablePreferencesFile) {
    signIn();
    secure.setAvailable(false);
    QCoro::waitFor(tokens->clearTokens(QStringLiteral("sign-out")));
    secure.setAvailable(true);
    // Written out before the file is replaced by hand, so that the cut-off content comes last.
    ASSERT_TRUE(preferences->flush());
    QFile file(preferences->filePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // An object that is never closed, so the file cannot be parsed as JSON.
    file.write("{\"cut off");
    file.close();

    Preferences nextStart(preferences->filePath());
    ASSERT_TRUE(nextStart.keys().isEmpty()) << "the unreadable file was moved aside";
    Preferences::setInstance(&nextStart);
    TokenManager restarted;
    restore(restarted);
    // The preferences came up empty, so the sign-out must have been learnt from somewhere else.
    EXPECT_FALSE(restarted.hasAccessToken());
    EXPECT_FALSE(secure.contains(kRefresh));
    Preferences::setInstance(preferences.get());
}

namespace {

// Ways in to a refresh; each gives up its result, which the case does not need.
QCoro::Task<> refreshNow(TokenManager& manager, QString) {
    co_await manager.refreshAccessToken();
}
QCoro::Task<> refreshNowAndJoin(TokenManager& manager, QString) {
    // Starts the refresh without waiting, so that the next call finds it under way and joins it.
    // Both are awaited, so the coroutine ends only when both callers have got their result.
    auto first = manager.refreshAccessToken();
    co_await manager.getValidAccessToken();
    co_await first;
}
QCoro::Task<> restoreStale(TokenManager& manager, QString) {
    // Leads to a refresh only because the fixture's tokens are inside the one-minute margin.
    co_await manager.loadFromStorage();
}
// The URL is taken by value, so the coroutine's frame owns it. A reference to the caller's
// temporary string would dangle after the first suspension.
QCoro::Task<> refreshSideSession(TokenManager& manager, QString sideUrl) {
    co_await manager.accessTokenFor(sideUrl, true);
}

struct RefreshEntry {
    const char* name;
    // The side session lives on the held server, the main one on the devserver.
    bool mainSessionOnHeldServer;
    // A plain function pointer, so all the ways in share one signature; those with no use for the
    // URL leave it unnamed.
    QCoro::Task<> (*start)(TokenManager&, QString);
};

// Builds on the fixture with 30 s tokens, which the row that restores a stale session depends on.
class RefreshOutlivingItsStoreTest : public StaleTokenTest, public ::testing::WithParamInterface<RefreshEntry> {};

} // namespace

// A store can go while its refresh is out: the exchange then ends on a coroutine whose store is
// gone, which finishes without touching it.
TEST_P(RefreshOutlivingItsStoreTest, TheRefreshEndsQuietlyWhenTheStoreGoesWhileTheServerHoldsIt) {
    const RefreshEntry entry = GetParam();
    belmiq::testing::ScriptedServer held;
    ASSERT_TRUE(held.listen());
    // The one reply is held, so a refresh sent to this server gets no answer.
    held.script({{200, {}, {}, true}});
    if (entry.mainSessionOnHeldServer) {
        // The devserver issues real tokens, which the scripted server cannot. The manager is then
        // pointed at the held server, so its refresh goes there.
        const Json stale = server->auth().signIn(QStringLiteral("ada@example.com"));
        tokens->init(held.url());
        QCoro::waitFor(tokens->setTokens(jsonToQString(stale["access_token"]), jsonToQString(stale["refresh_token"])));
    } else {
        signIn();
        const QString ns = TokenManager::namespaceFor(held.url());
        // Only a refresh token is stored for the side session, so there is no access token to hand
        // out without asking the server.
        QCoro::waitFor(secure.write("refresh_token@" + ns, "side-refresh"));
    }

    bool done = false;
    belmiq::testing::markWhenDone(entry.start(*tokens, held.url()), done);
    // Goes on only when the request has arrived, so the manager is destroyed with its refresh
    // surely out.
    ASSERT_TRUE(belmiq::testing::waitUntil([&] { return !held.received().isEmpty(); }));
    ASSERT_FALSE(done) << "the server holds the refresh";

    // The global pointer is cleared before the manager is destroyed, so nothing can reach the dead
    // object through it.
    TokenManager::setInstance(nullptr);
    tokens.reset();
    EXPECT_TRUE(belmiq::testing::waitUntil([&] { return done; })) << "the refresh ends once its store is gone";
    EXPECT_EQ(held.received().size(), 1) << "nothing is sent again for a store that went";
}

// The name of a row becomes part of the test's name, where googletest takes only letters, digits
// and underscores, so a new row needs a name without spaces or dashes.
INSTANTIATE_TEST_SUITE_P(Table, RefreshOutlivingItsStoreTest,
                         ::testing::Values(RefreshEntry{"refresh", true, refreshNow},
                                           RefreshEntry{"refreshJoinedByASecondCaller", true, refreshNowAndJoin},
                                           RefreshEntry{"restoreOfAStaleSession", true, restoreStale},
                                           RefreshEntry{"sideSession", false, refreshSideSession}),
                         [](const ::testing::TestParamInfo<RefreshEntry>& info) { return info.param.name; });
