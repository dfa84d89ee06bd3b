/*
 * Checks the records for hosting status, plans, exports, subscriptions and checkout. They differ
 * in how strict they are: hosting times that cannot be read become missing, while a subscription
 * without a readable period end, or a checkout without both texts, throws. The derived answers,
 * such as settled, canceling or the next larger plan, are tested through small JSON texts that
 * vary the keys involved.
 */
#include "core/models/billing.h"
#include "core/models/hosting.h"

#include "tests/core/models/model_test_support.h"

#include <gtest/gtest.h>

using namespace belmiq;
using namespace belmiq::testing;

TEST(HostingStatus, StartingUpIsNotSettled) {
    const auto status = [](const char* text) { return HostingStatus::fromJson(json(text)); };
    // The server reports the work as done, but an explicit reachable of false keeps the status at
    // starting up. The next case leaves the key out, and that counts as settled.
    const HostingStatus starting =
        status(R"({"status": "running", "done": true, "reachable": false, "started_at": "2025-01-01T00:00:00Z"})");
    EXPECT_TRUE(starting.isStartingUp());
    EXPECT_FALSE(starting.settled());
    EXPECT_EQ(starting.startedAt->timeSpec(), Qt::LocalTime);

    EXPECT_TRUE(status(R"({"status": "running", "done": true})").settled());
    // Only a JSON true counts as done; the text "true" does not.
    EXPECT_FALSE(status(R"({"status": "running", "done": "true"})").settled());
    EXPECT_FALSE(status(R"({"status": "suspended", "done": true, "resuming": true})").settled());
    EXPECT_EQ(status(R"({"started_at": ""})").startedAt, std::nullopt);
    EXPECT_EQ(status(R"({"started_at": 5, "phase_at": "soon"})").startedAt, std::nullopt);
    EXPECT_THROW(status(R"({"url": 5})"), JsonFormatError);
    EXPECT_TRUE(status(R"({"status": "awaiting_payment"})").isAwaitingPayment());
}

TEST(HostingCatalog, PlansGrowInListOrder) {
    const HostingCatalog catalog = HostingCatalog::fromJson(json(R"({"enabled": true, "base_domain": "host.example",)"
        R"( "plans": [{"size": "s", "recommended_members": 50.9}, {"size": "m"}, {"size": "l"}]})"));
    // Fractions are cut off, so 50.9 members reads as 50.
    EXPECT_EQ(catalog.plans[0].recommendedMembers, 50);
    // The next plan in the list is the larger one; sizes are not compared. The last plan and an
    // unknown size both give none.
    EXPECT_EQ(catalog.largerThan("s")->size, "m");
    EXPECT_FALSE(catalog.largerThan("l"));
    EXPECT_FALSE(catalog.largerThan("xl"));
    // One plan that is not an object fails the whole catalogue; it is not skipped.
    EXPECT_THROW(HostingCatalog::fromJson(json(R"({"plans": ["s"]})")), JsonFormatError);

    const HostingExport exported = HostingExport::fromJson(json(R"({"download_url": "u", "size_bytes": 10.5})"));
    EXPECT_EQ(exported.sizeBytes, 10);
    EXPECT_EQ(exported.expiresIn, 0);
}

TEST(SubscriptionInfo, NeedsItsPeriodEndAndKeepsItsZone) {
    const SubscriptionInfo info = SubscriptionInfo::fromJson(
        json(R"({"status": "active", "current_period_end": "2025-02-01T00:00:00+02:00", "cancel_at": "2025-02-01T00:00:00Z"})"));
    // The offset of +02:00 is kept as 7200 seconds, unlike the hosting start time, which is
    // converted to local time.
    EXPECT_EQ(info.currentPeriodEnd.offsetFromUtc(), 7200);
    EXPECT_TRUE(info.isCanceling());
    EXPECT_FALSE(info.isPastDue());
    EXPECT_THROW(SubscriptionInfo::fromJson(json(R"({"status": "active"})")), JsonFormatError);
    EXPECT_THROW(SubscriptionInfo::fromJson(json(R"({"current_period_end": "soon"})")), JsonFormatError);
    // A cancel date alone is not enough: once the status is "canceled" the subscription is no
    // longer canceling. Dates without a time are accepted here.
    EXPECT_FALSE(SubscriptionInfo::fromJson(
                     json(R"({"status": "canceled", "current_period_end": "2025-02-01", "cancel_at": "2025-02-01"})"))
                     .isCanceling());
}

TEST(CheckoutResult, NeedsBothTexts) {
    EXPECT_EQ(CheckoutResult::fromJson(json(R"({"checkout_url": "https://pay", "session_id": "s"})")).checkoutUrl,
              "https://pay");
    EXPECT_THROW(CheckoutResult::fromJson(json(R"({"checkout_url": "https://pay"})")), JsonFormatError);
    EXPECT_THROW(CheckoutResult::fromJson(json(R"({"checkout_url": 1, "session_id": "s"})")), JsonFormatError);
}
