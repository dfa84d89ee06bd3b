/*
 * Covers reading, caching and changing user profiles. Lookups of many ids go out in batches and
 * fall back to one request per id, with found profiles and misses kept for limited times; the
 * cache belongs to one session and is emptied when that session ends or another is followed. The
 * tests move a fake clock instead of waiting and tell the paths apart by counting requests:
 * batches() for the batch endpoint, singleReads() for reads of single ids. The rest checks accent
 * colour syncing, join visibility, usernames, account deletion and clan tags.
 */
#include "core/services/profile_service.h"
#include "core/theme/theme_notifier.h"
#include "tests/core/services/endpoints_fixture.h"
#include "tests/support/wait.h"

#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::awaitTask;
using belmiq::testing::waitUntil;

namespace {

class ProfileServiceTest : public belmiq::testing::EndpointsTest {
protected:
    void SetUp() override {
        EndpointsTest::SetUp();
        // Lets the service hear when this session signs out. The tests about forgetting the cache
        // depend on it.
        profiles.followSession(*tokens);
    }
    void signedInCore() {
        initEndpoints();
        signIn();
    }
    // Known users "p-0" .. "p-<count - 1>" on the devserver.
    QStringList seedProfiles(int count) {
        QStringList ids;
        for (int i = 0; i < count; ++i) {
            const QString id = QStringLiteral("p-%1").arg(i);
            server->state().profiles[id.toStdString()] = {{"username", QStringLiteral("user%1").arg(i).toStdString()}};
            ids.append(id);
        }
        return ids;
    }
    // Sums the single reads of the given ids since the server started. The counts never go back,
    // so later checks compare against running totals.
    int singleReads(const QStringList& ids) const {
        int count = 0;
        for (const QString& id : ids)
            count += server->api().requestCount("GET /profiles/" + id);
        return count;
    }
    int batches() const { return server->api().requestCount("POST /profiles/batch"); }

    ProfileService profiles{config};
};

} // namespace

TEST_F(ProfileServiceTest, ReadsTheOwnProfileAndForgetsItAtSignOut) {
    EXPECT_FALSE(awaitTask(profiles.getMyProfile()).has_value()) << "no endpoints yet";

    signedInCore();
    server->state().profiles[ownId()] = {{"username", "ada"}, {"display_name", "  "}};
    const std::optional<User> profile = awaitTask(profiles.getMyProfile());
    ASSERT_TRUE(profile.has_value());
    EXPECT_EQ(profile->username, "ada");
    EXPECT_EQ(profiles.cachedMyName(), QString("ada")) << "a blank display name gives the username";

    // A number where a text is expected makes the record unreadable, so the read fails although
    // the server answers.
    server->state().profiles[ownId()] = {{"username", 7}}; // an unreadable record
    clock.advance(1001); // past the client's sharing of a recent read
    EXPECT_FALSE(awaitTask(profiles.getMyProfile()).has_value());
    EXPECT_EQ(profiles.cachedMe()->username, "ada") << "a failure keeps the cached profile";

    const QStringList others = seedProfiles(1);
    ASSERT_TRUE(awaitTask(profiles.getProfile(others[0])).has_value());
    // Kept so that the check after the second sign-in can prove it is the same account, and not a
    // new one whose empty cache would be no surprise.
    const std::string adaId = ownId();
    QCoro::waitFor(tokens->clearTokens());
    EXPECT_FALSE(profiles.cachedMe().has_value()) << "signed out";
    signIn();
    ASSERT_EQ(ownId(), adaId);
    EXPECT_FALSE(profiles.cachedMe().has_value()) << "the same account again starts from nothing";
    // The first read of this profile was before the sign-out. A second request, and so a count of
    // 2, shows that the cache was emptied in between.
    ASSERT_TRUE(awaitTask(profiles.getProfile(others[0])).has_value());
    EXPECT_EQ(singleReads(others), 2) << "nor are other users' profiles kept over a sign-out";
    signIn("bea@example.com");
    EXPECT_FALSE(profiles.cachedMe().has_value()) << "another account before its own read";
}

// A service made once per process moves to whichever session the process has now; nothing it
// held for the session before carries over, and that session's sign-out is no longer heard.
TEST_F(ProfileServiceTest, FollowingAnotherSessionStartsFromNothing) {
    signedInCore();
    server->state().profiles[ownId()] = {{"username", "ada"}};
    const QStringList others = seedProfiles(1);
    ASSERT_TRUE(awaitTask(profiles.getMyProfile()).has_value());
    ASSERT_TRUE(awaitTask(profiles.getProfile(others[0])).has_value());

    TokenManager later;
    // The new TokenManager holds no session, but the switch itself already empties the cache: the
    // read of p-0 below goes to the server again, from 1 to 2.
    profiles.followSession(later);
    EXPECT_FALSE(profiles.cachedMe().has_value());
    ASSERT_TRUE(awaitTask(profiles.getProfile(others[0])).has_value());
    EXPECT_EQ(singleReads(others), 2) << "read again, not from the replaced session's cache";

    // Following the session already followed changes nothing. The sign-out after it happens on the
    // old session, so p-0 is still answered from the cache and the count stays at 2.
    profiles.followSession(later);
    ASSERT_TRUE(awaitTask(profiles.getMyProfile()).has_value());
    QCoro::waitFor(tokens->clearTokens());
    signIn();
    ASSERT_TRUE(awaitTask(profiles.getProfile(others[0])).has_value());
    EXPECT_EQ(singleReads(others), 2) << "following the same session again forgets nothing, and the old one is not heard";
}

TEST_F(ProfileServiceTest, SelfHostedModeReadsTheSelectedServer) {
    devserver::DevServer community;
    ASSERT_TRUE(community.listen());
    // The mode and the selected server are set before initEndpoints(), so that the endpoints point
    // at the community server.
    AppModeController::enterRivovur();
    preferences->setString("rivovur_last_selected", community.url().toString());
    initEndpoints();
    const Json pair = community.auth().signIn("ada@example.com");
    QCoro::waitFor(tokens->setTokens(jsonToQString(pair["access_token"]), jsonToQString(pair["refresh_token"])));
    community.state().profiles[ownId()] = {{"username", "ada-at-home"}};
    community.state().profiles["p-1"] = {{"username", "bob"}};

    const std::optional<User> profile = awaitTask(profiles.getMyProfile());
    ASSERT_TRUE(profile.has_value());
    EXPECT_EQ(profiles.cachedMe()->username, "ada-at-home");
    // "p-2" is unknown to the server, so it is simply absent from the result. In core mode an id
    // can be retried alone, which the next check rules out here.
    EXPECT_EQ(awaitTask(profiles.getProfiles({"p-1", "p-2"})).keys(), QStringList{"p-1"});
    EXPECT_EQ(community.api().requestCount("GET /profiles/p-2"), 0) << "no per-id reads in self-hosted mode";
    EXPECT_EQ(awaitTask(profiles.joinVisibility()), "friends");
    EXPECT_EQ(awaitTask(profiles.deleteMyAccount()), DeleteAccountResult::unsupported);
    EXPECT_EQ(server->api().requestCount("GET /profiles/me"), 0);
}

TEST_F(ProfileServiceTest, ManyIdsGoOutInBatchesOf500AndAFailedBatchFallsBackPerId) {
    signedInCore();
    QStringList ids = seedProfiles(1200);
    // The second batch request is the one that fails; the first succeeds, and the third must not
    // be tried.
    server->account().batch.failCall = 2;
    // The two extra entries land among the first ids, so ids now has 1202 entries for 1200 users.
    // Its first 502 entries stand for the 500 users of the first batch, which is why the checks
    // below split the list at 502 and not at 500.
    ids.insert(3, QString());
    ids.insert(5, ids[0]); // an empty id and a duplicate are dropped

    const QHash<QString, User> found = awaitTask(profiles.getProfiles(ids));

    EXPECT_EQ(found.size(), 1200);
    EXPECT_EQ(found.value("p-1199").username, "user1199");
    EXPECT_EQ(server->account().batch.sizes, (QList<int>{500, 500})) << "the third chunk is not sent";
    EXPECT_EQ(singleReads(ids.mid(0, 502)), 0) << "the first chunk came in its batch";
    // Ids 500 to 999 from the failed batch and 1000 to 1199 that were never sent in one: 500 + 200
    // = 700 single reads.
    EXPECT_EQ(singleReads(ids.mid(502)), 700) << "the second and third chunks, one by one";

    // Clears the planned failure and the recorded sizes. The request count is kept elsewhere and
    // is not reset, so batches() still says 2 afterwards.
    server->account().batch = {};
    EXPECT_EQ(awaitTask(profiles.getProfiles(ids)).size(), 1200);
    EXPECT_EQ(batches(), 2) << "all fresh in the cache";
}

TEST_F(ProfileServiceTest, AllBatchesSucceedingNeedNoSingleReads) {
    signedInCore();
    const QStringList ids = seedProfiles(1200);
    EXPECT_EQ(awaitTask(profiles.getProfiles(ids)).size(), 1200);
    // 1200 ids split into 500, 500 and a last batch with the remaining 200.
    EXPECT_EQ(server->account().batch.sizes, (QList<int>{500, 500, 200}));
    EXPECT_EQ(singleReads(ids), 0);
    EXPECT_TRUE(awaitTask(profiles.getProfiles({QString(), QString()})).isEmpty());
    EXPECT_EQ(batches(), 3) << "only empty ids: no request";
}

TEST_F(ProfileServiceTest, AMissIsRememberedFor120Seconds) {
    signedInCore();
    seedProfiles(1);
    EXPECT_EQ(awaitTask(profiles.getProfiles({"p-0", "ghost"})).keys(), QStringList{"p-0"});
    EXPECT_FALSE(awaitTask(profiles.getProfile("ghost")).has_value());
    EXPECT_EQ(server->api().requestCount("GET /profiles/ghost"), 0) << "the batch's miss answers";
    // At 119 seconds the miss still holds and no request is made. The 2 seconds added below bring
    // it to 121, past the limit, so the batch goes out again.
    clock.advance(119'000);
    awaitTask(profiles.getProfiles({"ghost"}));
    EXPECT_EQ(batches(), 1);
    clock.advance(2'000);
    awaitTask(profiles.getProfiles({"ghost"}));
    EXPECT_EQ(batches(), 2);
}

TEST_F(ProfileServiceTest, AMissingBatchEndpointIsSkippedFor600SecondsAndStaleProfilesStillAnswer) {
    signedInCore();
    const QStringList ids = seedProfiles(3);
    ASSERT_EQ(awaitTask(profiles.getProfiles(ids)).size(), 3);
    server->account().batch.status = 405;
    server->state().profiles.erase("p-2"); // unreachable from now on, but cached
    // After 31 seconds the cached profiles are too old to answer by themselves, but they are kept
    // as a fallback.
    clock.advance(31'000);

    // The batch is answered with 405, so each id is read alone. The read of p-2 fails, and the old
    // cached copy takes its place instead of the user going missing.
    QHash<QString, User> found = awaitTask(profiles.getProfiles(ids));
    EXPECT_EQ(found.size(), 3) << "the stale profile fills in";
    EXPECT_EQ(found.value("p-2").username, "user2");
    EXPECT_EQ(singleReads(ids), 3);

    clock.advance(31'000);
    awaitTask(profiles.getProfiles(ids));
    EXPECT_EQ(batches(), 2) << "paused after the 405";
    // Three more single reads, with p-2 among them: its failed read did not stop it from being
    // asked for again.
    EXPECT_EQ(singleReads(ids), 6);
    // Now 631 seconds after the 405, so the batch endpoint is tried again. The status is reset as
    // well, or the server would refuse it once more.
    clock.advance(600'000);
    server->account().batch.status.reset();
    awaitTask(profiles.getProfiles(ids));
    EXPECT_EQ(batches(), 3) << "the pause has passed";
}

TEST_F(ProfileServiceTest, TheAccentChoiceReachesTheProfileOnceAfterTheWait) {
    signedInCore();
    ASSERT_TRUE(awaitTask(profiles.getMyProfile()).has_value());
    // Reading the own profile already sends the current palette once. Waiting for that request
    // gives a firm starting count of 1 for the checks below.
    waitUntil([&] { return server->api().requestCount("PATCH /profiles/me") == 1; }); // the palette at read time
    ThemeNotifier theme(AppThemeConfig::builtIn(AppThemeType::black));
    profiles.followAccentSync(theme);

    theme.setTheme(AppThemeConfig::builtIn(AppThemeType::pink));
    clock.advance(1500);
    // The second choice comes 1500 ms after the first and starts the 2000 ms wait anew. Another
    // 1999 ms later, 3499 ms after pink was chosen, nothing has been sent; 1 ms more sends green,
    // and pink never goes out.
    theme.setTheme(AppThemeConfig::builtIn(AppThemeType::green));
    clock.advance(1999);
    EXPECT_EQ(server->api().requestCount("PATCH /profiles/me"), 1);
    clock.advance(1);
    // The timer only starts the request, so the test waits until the server's answer has reached
    // the cached profile.
    waitUntil([&] { return profiles.cachedMe()->accentColor == QString("#10b981"); });
    EXPECT_EQ(server->api().requestCount("PATCH /profiles/me"), 2);
    EXPECT_EQ(server->state().profiles[ownId()]["accent_secondary"], "#34d399");

    // These are the two green values the profile already holds, so no request is made.
    awaitTask(profiles.syncAccentColor(QColor(0xFF10B981), QColor(0xFF34D399)));
    // Both tasks start running when they are called, so the second one finds the same pair already
    // on its way and adds no request. That makes 3 in total.
    QCoro::Task<> first = profiles.syncAccentColor(Qt::red, Qt::blue);
    QCoro::Task<> second = profiles.syncAccentColor(Qt::red, Qt::blue);
    awaitTask(std::move(first));
    awaitTask(std::move(second));
    EXPECT_EQ(server->api().requestCount("PATCH /profiles/me"), 3) << "the held pair sends nothing, a pending pair once";
}

TEST_F(ProfileServiceTest, JoinVisibilityUsernameAndDeletion) {
    signedInCore();
    EXPECT_EQ(awaitTask(profiles.joinVisibility()), "friends") << "not set yet";
    EXPECT_TRUE(awaitTask(profiles.setJoinVisibility("nobody")));
    // Steps past the time for which the client shares a recent read, so the new value is really
    // fetched from the server.
    clock.advance(1001);
    EXPECT_EQ(awaitTask(profiles.joinVisibility()), "nobody");

    server->state().profiles["p-1"] = {{"username", "taken.name"}};
    // Turns the exception into an optional reason, with nullopt for success, so that each case
    // below is one comparison. The last return spells out its type because both returns of the
    // lambda must agree on it.
    const auto refusal = [&](const QString& name) {
        try {
            awaitTask(profiles.changeUsername(name));
        } catch (const UsernameChangeException& refused) {
            return std::optional(refused.reason);
        }
        return std::optional<UsernameChangeError>();
    };
    EXPECT_EQ(refusal("taken.name"), UsernameChangeError::taken);
    EXPECT_EQ(refusal("x"), UsernameChangeError::invalid);
    EXPECT_EQ(refusal("ada.l"), std::nullopt);
    // The search finds the name just set, so the change was stored and not merely accepted.
    EXPECT_EQ(awaitTask(profiles.searchByUsername("ada.l")).size(), 1);
    EXPECT_TRUE(awaitTask(profiles.searchByUsername("  ")).isEmpty());

    EXPECT_EQ(awaitTask(profiles.deleteMyAccount()), DeleteAccountResult::deleted);
    // Deleting an account that no longer exists has a result of its own, so a caller can tell it
    // from a deletion that took place now.
    EXPECT_EQ(awaitTask(profiles.deleteMyAccount()), DeleteAccountResult::alreadyGone);
}

TEST_F(ProfileServiceTest, ClanTagRefusalsNameTheFailedStep) {
    signedInCore();
    devserver::DevServer community;
    ASSERT_TRUE(community.listen());
    community.acceptTokensOf(*server);
    community.state().communityServerId.clear(); // a community without a clan tag
    // "s-1" has a clan tag and "s-2" has none; the first refusal below rests on that difference.
    server->state().servers = Json::array({{{"id", "s-1"}, {"name", "Ada's Hall"}, {"clan_tag", "ADA"}}, {{"id", "s-2"}}});
    const QString communityUrl = community.url().toString();

    EXPECT_EQ(awaitTask(profiles.wearClanWithReason("s-2", communityUrl)).errorKey, QString("clan_wear_not_requestable"));
    // The core server knows the tag, but the community's own server id is empty, so this step
    // fails with a different key.
    EXPECT_EQ(awaitTask(profiles.wearClanWithReason("s-1", communityUrl)).errorKey,
              QString("clan_wear_community_unsupported"));
    // Without a community address there is no community to ask, and the call ends without an error
    // key.
    EXPECT_EQ(awaitTask(profiles.wearClanWithReason("s-1", QString())).errorKey, std::nullopt);

    // The community now says that it is "s-1", the same id as in the core server's list, and the
    // call that was refused above succeeds.
    community.state().communityServerId = QStringLiteral("s-1");
    const ClanWearOutcome worn = awaitTask(profiles.wearClanWithReason("s-1", communityUrl));
    EXPECT_EQ(worn.errorKey, std::nullopt);
    ASSERT_TRUE(worn.me.has_value());
    EXPECT_EQ(worn.me->clanTag, QString("ADA"));
    EXPECT_EQ(worn.me->clanServerName, QString("Ada's Hall"));
    // With no server given the tag is taken off: the returned profile has neither a tag nor a
    // server name.
    const ClanWearOutcome off = awaitTask(profiles.wearClanWithReason(std::nullopt, std::nullopt));
    ASSERT_TRUE(off.me.has_value());
    EXPECT_EQ(off.me->clanTag, std::nullopt);
    EXPECT_EQ(off.me->clanServerName, std::nullopt);
}
