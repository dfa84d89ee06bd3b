/*
 * Follows a guest account from its start, refused or granted, to its replacement by an existing
 * account. The rate-limit table builds its exceptions itself and needs no server. The other cases
 * call continueAsGuest or switchCoreSession against the fixture's server, then look at the
 * client's tokens and sockets or at what the server recorded.
 */
#include "core/api/api_exception.h"
#include "core/api/token_manager.h"
#include "core/l10n/translations.h"
#include "core/services/pending_referral.h"
#include "core/services/profile_service.h"
#include "features/auth/services/guest_accounts.h"
#include "tests/core/api/await_task.h"
#include "tests/features/auth/auth_fixture.h"

#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::awaitTask;
using namespace std::chrono_literals;

namespace {

// Wrapped as an exception_ptr, so that server refusals and network failures fit in the same column
// of the table.
std::exception_ptr refusal(int status, Json body) {
    return std::make_exception_ptr(ApiException(status, "refused", std::nullopt, std::nullopt, std::move(body)));
}

QString rateLimitText(int minutes) {
    return l10n::trArgs("guest_rate_limited", {{"count", QString::number(minutes)}});
}

// Only the 429 rows give a wait. Seconds are rounded up (0.5 gives 1 s), and so are the minutes in
// the text: 90 s is a minute and a half, shown as 2. A zero, negative, textual or missing value
// falls back to 360 s, or 6 minutes. The text stops at 1440 minutes while the wait keeps its full
// length: 100000 s would otherwise read 1667.
TEST(GuestRateLimit, TheWaitAndItsTextInWholeMinutes) {
    const struct {
        const char* name;
        std::exception_ptr error;
        std::optional<std::chrono::seconds> wait;
        QString text;
    } cases[] = {
        {"90 s", refusal(429, {{"retry_after_seconds", 90}}), 90s, rateLimitText(2)},
        {"half a second", refusal(429, {{"retry_after_seconds", 0.5}}), 1s, rateLimitText(1)},
        {"zero", refusal(429, {{"retry_after_seconds", 0}}), 360s, rateLimitText(6)},
        {"negative", refusal(429, {{"retry_after_seconds", -5}}), 360s, rateLimitText(6)},
        {"text", refusal(429, {{"retry_after_seconds", "90"}}), 360s, rateLimitText(6)},
        {"missing", refusal(429, nullptr), 360s, rateLimitText(6)},
        {"a day and more", refusal(429, {{"retry_after_seconds", 100000}}), 100000s, rateLimitText(1440)},
        {"403", refusal(403, {{"retry_after_seconds", 90}}), std::nullopt, l10n::tr("join_something_wrong")},
        {"network", std::make_exception_ptr(NetworkException("offline")), std::nullopt, l10n::tr("join_something_wrong")},
    };
    for (const auto& row : cases) {
        const std::optional<std::chrono::seconds> wait = guestRateLimitWait(row.error);
        EXPECT_EQ(wait, row.wait) << row.name;
        EXPECT_EQ(guestStartFailureMessage(GuestStart{false, wait}), row.text) << row.name;
    }
    // The table takes its expected texts from rateLimitText, so the helper is checked here by
    // itself. The space after "minute" rules out the plural.
    EXPECT_EQ(rateLimitText(1), l10n::trArgs("guest_rate_limited", {{"count", "1"}}));
    EXPECT_TRUE(rateLimitText(1).contains("1 minute ")) << "the singular form for one minute";
}

class GuestAccountsTest : public belmiq::testing::SignInTest {};

TEST_F(GuestAccountsTest, AGuestStartsWithAnAvatarAndBothSocketsAndLeavesTheReferralPending) {
    // Set before the start, so the code goes out with it. It has to be still pending afterwards,
    // as a guest start reports the code without using it up.
    PendingReferral::set(QStringLiteral("FRIEND7"));
    // The server may hold uploads already, so the check is for one more than before.
    const std::size_t uploads = server().account().uploads.stored.size();
    const GuestStart start = awaitTask(continueAsGuest("auth_screen"));

    EXPECT_EQ(start, GuestStart::started());
    EXPECT_TRUE(tokens.isGuest());
    EXPECT_TRUE(bothSocketsConnected());
    EXPECT_EQ(server().signIn().guestStarts.back(), (Json{{"referral_code", "FRIEND7"}}));
    EXPECT_EQ(PendingReferral::code(), "FRIEND7");
    const std::optional<User> me = awaitTask(ProfileService::instance().getMyProfile());
    ASSERT_TRUE(me);
    EXPECT_TRUE(me->username.startsWith("guest_")) << "a name of its own, not the account id";
    EXPECT_NE(me->username, *tokens.currentUserId());
    ASSERT_EQ(server().account().uploads.stored.size(), uploads + 1);
    const Json& avatar = server().account().uploads.stored.back();
    EXPECT_EQ(avatar["purpose"], "avatar");
    EXPECT_EQ(avatar["content_type"], "image/png");
    EXPECT_TRUE(QString::fromStdString(avatar["file_name"].get<std::string>()).startsWith("avatar_"));
}

TEST_F(GuestAccountsTest, ARateLimitedStartGivesTheWaitAndNoSession) {
    // This becomes the body of the refusal, and its 90 comes back as 90 s in the GuestStart.
    server().signIn().guestRateLimit = Json{{"error", "slow down"}, {"retry_after_seconds", 90}};
    const GuestStart start = awaitTask(continueAsGuest("join_link"));
    EXPECT_EQ(start, (GuestStart{false, 90s}));
    EXPECT_FALSE(tokens.hasAccessToken());
}

TEST_F(GuestAccountsTest, AFailedAvatarUploadStillStartsTheGuest) {
    server().account().uploads.refusal = QStringLiteral("too big");
    const GuestStart start = awaitTask(continueAsGuest("auth_screen"));
    // Taken back right after the call and before the checks, so the refusal does not reach further
    // uploads.
    server().account().uploads.refusal.reset();
    // The avatar is an extra: when its upload is refused, the start still counts as successful and
    // the guest session stays.
    EXPECT_TRUE(start.ok);
    EXPECT_TRUE(tokens.isGuest());
}

TEST_F(GuestAccountsTest, SwitchingReplacesTheGuestSessionAndReconnects) {
    signInGuest();
    // The other account signs in on the server only, so the client holds the guest's session until
    // switchCoreSession puts the new pair of tokens in its place.
    const Json other = server().auth().signIn(freshEmail("existing"));
    awaitTask(switchCoreSession(jsonToQString(other["access_token"]), jsonToQString(other["refresh_token"])));
    EXPECT_FALSE(tokens.isGuest());
    EXPECT_TRUE(tokens.hasAccessToken());
    EXPECT_TRUE(bothSocketsConnected());
}

} // namespace
