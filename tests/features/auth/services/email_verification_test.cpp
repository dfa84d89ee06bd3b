/*
 * Checks which profile records leave an address to confirm, which web inbox fits an address, how
 * resending is limited, and what happens to a read that fails or is overtaken by a sign-out. The
 * two tables need no server; the other cases use the sign-in fixture, mostly for its clock.
 * EmailVerification can be given its own functions for reading the record and sending the mail,
 * and only the case that follows a registered account uses the built-in ones against the server.
 */
#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "features/auth/services/email_verification.h"
#include "tests/core/api/await_task.h"
#include "tests/features/auth/auth_fixture.h"

#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::awaitTask;

namespace {

TEST(EmailVerificationRecord, TheAddressWaitingForConfirmation) {
    const struct {
        const char* name;
        Json record;
        std::optional<QString> expected;
    } cases[] = {
        {"unverified", {{"email_verified", false}, {"email", " ada@example.com "}}, "ada@example.com"},
        {"pending address first", {{"email_verified", false}, {"pending_email", "new@example.com"}, {"email", "old@example.com"}},
         "new@example.com"},
        {"blank pending address", {{"email_verified", false}, {"pending_email", "   "}, {"email", " old@example.com"}},
         "old@example.com"},
        {"verified", {{"email_verified", true}, {"email", "ada@example.com"}}, std::nullopt},
        {"flag missing", {{"email", "ada@example.com"}}, std::nullopt},
        {"flag not a boolean", {{"email_verified", "false"}, {"email", "ada@example.com"}}, std::nullopt},
        {"guest", {{"is_guest", true}, {"email_verified", false}, {"email", "ada@example.com"}}, std::nullopt},
        {"no address", {{"email_verified", false}, {"email", "  "}}, std::nullopt},
    };
    for (const auto& row : cases) {
        EmailVerification verification;
        // An old address is set first, so the rows that expect none prove that apply() clears the
        // value and does not merely leave it unset.
        verification.unverifiedEmail().set(QStringLiteral("stale@example.com"));
        verification.apply(row.record);
        EXPECT_EQ(verification.unverifiedEmail().value(), row.expected) << row.name;
    }
}

TEST(EmailVerificationInbox, KnownProvidersGetTheirInbox) {
    const struct {
        const char* email;
        std::optional<QString> provider;
    } cases[] = {
        {"ada@GMAIL.com", "Gmail"},
        {"ada@googlemail.com", "Gmail"},
        {"ada@hotmail.com", "Outlook"},
        {"ada@outlook.co.uk", "Outlook"},
        {"ada@live.example", "Outlook"},
        {"ada@yahoo.co.jp", "Yahoo Mail"},
        {"ada@pm.me", "Proton Mail"},
        {"ada@example.com", std::nullopt},
        {"no-at-sign", std::nullopt},
        {"a@b@gmail.com ", "Gmail"},
    };
    for (const auto& row : cases) {
        const std::optional<InboxLink> link = inboxFor(row.email);
        EXPECT_EQ(link ? std::optional(link->provider) : std::nullopt, row.provider) << row.email;
        if (link) {
            EXPECT_TRUE(link->url.startsWith("https://")) << row.email;
        }
    }
}

class EmailVerificationTest : public belmiq::testing::SignInTest {};

TEST_F(EmailVerificationTest, ResendWaitsAMinuteEvenAfterAFailure) {
    QStringList sent;
    bool fail = true;
    // The address is noted before the throw, so a failed try counts in `sent` as well. `fail` is
    // held by reference and can be switched off between calls.
    EmailVerification verification({}, [&](QString email) -> QCoro::Task<> {
        sent.append(email);
        if (fail)
            throw NetworkException("offline");
        co_return;
    });
    verification.unverifiedEmail().set(QStringLiteral("ada@example.com"));
    EXPECT_EQ(verification.secondsLeft(), 0);
    EXPECT_THROW(awaitTask(verification.resend()), NetworkException);
    EXPECT_EQ(verification.secondsLeft(), 60);

    fail = false;
    // The failed try started the 60 seconds. At 30'000 ms resend() returns without sending and
    // does not start the wait anew: at 59'999 ms one second is left, and at 60'000 ms none.
    clock.advance(30'000);
    awaitTask(verification.resend());
    EXPECT_EQ(sent.size(), 1) << "within the cooldown nothing is sent";
    clock.advance(29'999);
    EXPECT_EQ(verification.secondsLeft(), 1) << "one millisecond left still counts as a second";
    clock.advance(1);
    EXPECT_EQ(verification.secondsLeft(), 0);
    awaitTask(verification.resend());
    EXPECT_EQ(sent, (QStringList{"ada@example.com", "ada@example.com"}));
}

TEST_F(EmailVerificationTest, FollowsTheAccountOnTheCoreServer) {
    const QString email = freshEmail("registered");
    // Registering over the API gives an account whose address is not confirmed yet. The username
    // is the part of the address before the @.
    Json body = {{"email", email.toStdString()}, {"username", email.section('@', 0, 0).toStdString()},
                 {"password", "long-enough-pw"}};
    awaitTask(ApiConfig::instance().coreApi()->post("/auth/register", std::move(body)));
    signIn(email);
    EmailVerification verification;
    awaitTask(verification.refresh());
    EXPECT_EQ(verification.unverifiedEmail().value(), email);

    awaitTask(verification.resend());
    EXPECT_EQ(server().signIn().confirmationMails.last(), email);

    // The confirmation happens on the server alone, so a second refresh() is needed to bring it to
    // the client.
    server().signIn().confirmEmail(email);
    awaitTask(verification.refresh());
    EXPECT_EQ(verification.unverifiedEmail().value(), std::nullopt);
}

TEST_F(EmailVerificationTest, ARecordReadBeforeTheSessionEndedIsNotShownAfterIt) {
    EmailVerification verification([]() -> QCoro::Task<Json> {
        co_await Clock::instance().delay(1000); // still on its way when the session ends
        co_return Json{{"email_verified", false}, {"email", "ada@example.com"}};
    });
    // A QCoro task starts running at the call, so the read is already waiting on the clock when
    // clear() comes, and its record arrives only after the session's end.
    QCoro::Task<> reading = verification.refresh();
    verification.clear(); // the sign-out
    clock.advance(1000);
    awaitTask(std::move(reading));
    EXPECT_EQ(verification.unverifiedEmail().value(), std::nullopt)
        << "the signed-out user has no address to confirm";

    // The same object reads again, which shows that clear() discards the read under way and not
    // the later ones.
    QCoro::Task<> next = verification.refresh();
    clock.advance(1000);
    awaitTask(std::move(next));
    EXPECT_EQ(verification.unverifiedEmail().value(), "ada@example.com")
        << "the next session's read is shown";
}

TEST_F(EmailVerificationTest, AFailedRefreshKeepsTheState) {
    EmailVerification verification([]() -> QCoro::Task<Json> {
        // The co_return behind the throw is not reached, but it makes the lambda a coroutine, so
        // the exception is kept in the task instead of leaving the call at once.
        throw ApiException(500, "down");
        co_return Json();
    });
    verification.unverifiedEmail().set(QStringLiteral("ada@example.com"));
    // Nothing is thrown here: refresh() keeps a failed read to itself, while resend() passes its
    // failure on to the caller.
    awaitTask(verification.refresh());
    EXPECT_EQ(verification.unverifiedEmail().value(), "ada@example.com");
}

} // namespace
