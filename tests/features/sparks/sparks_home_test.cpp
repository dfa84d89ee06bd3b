#include "core/services/sparks_service.h"
#include "core/utils/transient_notice.h"
#include "features/sparks/painters/sparks_strike_scene.h"
#include "features/sparks/services/sparks_celebrations.h"
#include "features/sparks/widgets/my_sparks_tab.h"
#include "features/sparks/widgets/sparks_strike.h"
#include "features/sparks/widgets/sparks_strike_host.h"
#include "tests/features/home/screens/signed_in_home_fixture.h"
#include "tests/support/community_fixture.h"

#include <QLabel>
#include <QPushButton>

using namespace belmiq;
using belmiq::testing::waitUntil;

namespace {

class SparksHomeTest : public belmiq::testing::SignedInHomeTest {
protected:
    void TearDown() override {
        // Nothing of this test stays on the process's stage.
        SparksCelebrations& queue = SparksCelebrations::instance();
        while (SparksCreditRef left = queue.current())
            queue.finish(left);
        SignedInHomeTest::TearDown();
    }
    devserver::SparksRoutes& sparks() { return coreServer().sparks(); }
    TransientNoticeHost* notices() const { return TransientNoticeHost::instance(); }
    QPushButton* noticeAction() const { return notices() ? notices()->findChild<QPushButton*>() : nullptr; }
};

TEST_F(SparksHomeTest, AGiftFromAnotherClientIsToldOnTheHomeScreenAndOpensTheWallet) {
    ASSERT_TRUE(showHome());
    TransientNoticeHost noticeBar(gate.get()); // as the app's root lays it over everything
    belmiq::testing::PeerUser giver(coreServer(), coreServer(),
                                    QStringLiteral("giver.%1@example.com").arg(userId));
    coreServer().state().profiles[giver.userId().toStdString()]["display_name"] = "Brook";
    sparks().balances[giver.userId().toStdString()] = 100;

    const auto [status, answer] = giver.request(
        "POST", "/billing/sparks/transfer", {{"server_id", "s1"}, {"amount", 25}, {"request_id", "gift-1"}});
    ASSERT_EQ(status, 200) << answer.dump();
    ASSERT_TRUE(waitUntil([&] { return notices() && notices()->isShowing(); }));
    EXPECT_EQ(notices()->text(), "Brook gave Demo Community 25 Sparks");
    QPushButton* open = noticeAction();
    ASSERT_TRUE(open && open->isVisible()); // the user is in that community
    open->click();
    QWidget* wallet = home().findChild<QWidget*>("my_sparks_dialog");
    ASSERT_TRUE(wallet);
    EXPECT_TRUE(wallet->findChild<MySparksTab*>());
    wallet->close();

    // A gift to a community the user is not in: the notice without a way there.
    const int elsewhere = giver
                              .request("POST", "/billing/sparks/transfer",
                                       {{"server_id", "far-away"}, {"amount", 5}, {"request_id", "gift-2"}})
                              .first;
    EXPECT_EQ(elsewhere, 200);
    EXPECT_FALSE(
        waitUntil([&] { return notices()->text().contains("far-away"); }, 500)); // not a member: not told
}

TEST_F(SparksHomeTest, APaidPackIsCelebratedByTheStrikeOverTheAppAndGrantsAreTold) {
    ASSERT_TRUE(showHome());
    TransientNoticeHost noticeBar(gate.get());
    SparksStrikeHost host(new QLabel("the app"));
    host.resize(900, 600);
    host.show();
    EXPECT_EQ(QCoro::waitFor(SparksPersonal::checkoutForMe("m")), "https://checkout.example/sparks/m");
    const int before = SparksWalletChanges::instance().value();
    ASSERT_TRUE(sparks().pay(sparks().newestUnpaidCheckout()));
    ASSERT_TRUE(waitUntil([&] { return host.strike() != nullptr; }));
    EXPECT_EQ(host.strike()->credit()->sparks, 110);
    EXPECT_EQ(host.strike()->tier().index, 1);
    EXPECT_EQ(sparks().balances[userId.toStdString()], 110);
    // The same credit told twice (a resent event) is celebrated once.
    coreServer().events().core().pushToUser(
        userId,
        {{"type", "sparks_credited"}, {"id", host.strike()->credit()->id.toStdString()}, {"sparks", 110}});
    QTest::qWait(100);
    EXPECT_EQ(SparksCelebrations::instance().queued(), 1);
    QTest::mouseClick(host.strike(), Qt::LeftButton);
    EXPECT_EQ(host.strike(), nullptr);
    EXPECT_EQ(SparksWalletChanges::instance().value(), before + 1);

    sparks().grant(userId.toStdString(), 40, "for the bug report");
    ASSERT_TRUE(waitUntil([&] { return notices() && notices()->text().contains("40"); }));
    EXPECT_EQ(notices()->text(), "The Belmiq team sent you 40 Sparks. \"for the bug report\"");
    EXPECT_EQ(SparksWalletChanges::instance().value(), before + 2);
}

} // namespace
