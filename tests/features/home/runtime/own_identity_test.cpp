/*
 * Checks what the home state shows of the signed-in user: the status restored from the
 * preferences, the name taken from the profile, and the banner that offers a guest an upgrade.
 * Tests prepare the preferences, profile or tokens first, then run the load and compare the state,
 * the signals and what the fake server received. The guest tests use the same fixture with the
 * session switched to a guest's.
 */
#include "features/home/runtime/own_identity.h"
#include "tests/features/home/runtime/runtime_fixture.h"
#include "tests/support/case_name.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace belmiq {
namespace {

using testing::awaitTask;
using testing::NamedCase;
using testing::RuntimeTest;
using testing::waitUntil;

// The object is built but not started, so most tests call a single load by hand; the upgrade test
// calls start() itself.
class OwnIdentityTest : public RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        identity = std::make_unique<OwnIdentity>(state, *homeServices, *services_);
    }

    std::unique_ptr<OwnIdentity> identity;
};

// saved is what an earlier run left in the preferences, with no value for a first run. shown is
// the status expected in the state, and sent tells whether the server hears of it.
struct SavedStatusCase {
    std::string name;
    std::optional<QString> saved;
    QString shown;
    bool sent;
};

class SavedStatusTest : public OwnIdentityTest, public ::testing::WithParamInterface<SavedStatusCase> {};

TEST_P(SavedStatusTest, TheLastChosenStatusIsRestoredAndSentUnlessOffline) {
    const SavedStatusCase& c = GetParam();
    // Nothing is written for the first row, so the fallback to online is tested with a missing key
    // and not with an empty one.
    if (c.saved)
        preferences->setString(OwnIdentity::kManualStatusKey, *c.saved);
    QSignalSpy changed(identity.get(), &OwnIdentity::currentStatusChanged);
    awaitTask(identity->loadCurrentStatus());
    EXPECT_EQ(state.data().currentStatus, c.shown);
    EXPECT_EQ(state.data().chosenStatus, c.shown);
    EXPECT_EQ(changed.count(), 1);
    // The offline row expects no update at all, which can be judged only after the requests have
    // settled.
    settleRequests();
    const Json& sent = server->account().presenceUpdates;
    ASSERT_EQ(sent.size(), c.sent ? 1u : 0u);
    if (c.sent) {
        EXPECT_EQ(sent[0]["status"], c.shown.toStdString());
    }
}

INSTANTIATE_TEST_SUITE_P(Saved, SavedStatusTest,
                         ::testing::Values(SavedStatusCase{"nothing saved", std::nullopt, "online", true},
                                           SavedStatusCase{"busy", QStringLiteral("busy"), "busy", true},
                                           SavedStatusCase{"offline is shown, not sent", QStringLiteral("offline"),
                                                           "offline", false}),
                         NamedCase{});

TEST_F(OwnIdentityTest, TheNameIsTheDisplayNameElseTheUserNameAndResetClearsIt) {
    server->state().profiles[ownId()]["username"] = "ada";
    server->state().profiles[ownId()]["display_name"] = "Ada L.";
    awaitTask(identity->loadUsername());
    EXPECT_EQ(state.data().username, u"Ada L.");

    // The name falls back to the username when display_name is null. The cached profiles are
    // dropped as well, or the second load could still find "Ada L.".
    server->state().profiles[ownId()]["display_name"] = nullptr;
    profiles.invalidateAll();
    QStringList seen;
    // Notes the name at every state change, because the end result alone would hide the step in
    // between: the forced load first clears the name and then sets "ada".
    QObject::connect(&state, &HomeState::changed, [&] { seen << state.data().username.value_or("<none>"); });
    awaitTask(identity->loadUsername(true));
    EXPECT_EQ(seen.first(), u"<none>");
    EXPECT_EQ(state.data().username, u"ada");
}

class GuestBannerTest : public OwnIdentityTest {
protected:
    // The guest's tokens replace the earlier session after the identity object is built. The
    // assertion stops a test that would otherwise run with a full account.
    void SetUp() override {
        OwnIdentityTest::SetUp();
        const Json pair = server->auth().signInGuest();
        awaitTask(tokens->setTokens(jsonToQString(pair["access_token"]), jsonToQString(pair["refresh_token"])));
        ASSERT_TRUE(tokens->isGuest());
    }
};

// The call without a server must not use up the single offer, since the same guest still gets it
// once s1 is there.
TEST_F(GuestBannerTest, AGuestWithServersIsOfferedTheUpgradeOncePerInstall) {
    QSignalSpy due(identity.get(), &OwnIdentity::guestUpgradeBannerDue);
    awaitTask(identity->maybeShowGuestUpgradeBanner());
    EXPECT_EQ(due.count(), 0); // no server yet
    setServers({serverOf("s1", 0)});
    awaitTask(identity->maybeShowGuestUpgradeBanner());
    EXPECT_EQ(due.count(), 1);
    EXPECT_EQ(preferences->getBool(OwnIdentity::kGuestPromptedKey), true);

    // The next home screen does not offer it again.
    OwnIdentity next{state, *homeServices, *services_};
    // A new object remembers nothing of the first, so it is the flag in the shared preferences
    // that keeps it quiet.
    QSignalSpy nextDue(&next, &OwnIdentity::guestUpgradeBannerDue);
    awaitTask(next.maybeShowGuestUpgradeBanner());
    EXPECT_EQ(nextDue.count(), 0);
}

TEST_F(GuestBannerTest, AnUpgradedGuestLosesTheBannerAndReloadsTheName) {
    identity->start();
    QSignalSpy dismissed(identity.get(), &OwnIdentity::guestUpgradeBannerDismissDue);
    const qint64 serial = state.data().membersRefreshSerial;
    const QString guestId = tokens->currentUserId().value_or(QString());
    server->auth().upgradeGuest(guestId, QStringLiteral("grace@example.com"), QStringLiteral("grace"),
                                QStringLiteral("a long password"));
    server->state().profiles[guestId.toStdString()]["display_name"] = "Grace";
    // The upgrade happens on the server, and the app learns of it from the refreshed token. The
    // dismissal and the new serial are there when the refresh ends, while the name takes a request
    // of its own and is waited for.
    ASSERT_TRUE(awaitTask(tokens->refreshAccessToken()));
    ASSERT_FALSE(tokens->isGuest());
    EXPECT_EQ(dismissed.count(), 1);
    EXPECT_EQ(state.data().membersRefreshSerial, serial + 1);
    ASSERT_TRUE(waitUntil([&] { return state.data().username == u"Grace"; }));
}

} // namespace
} // namespace belmiq
