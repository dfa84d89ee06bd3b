/*
 * Clicks each of the guest banner's two buttons on a fresh banner and checks that both hide it
 * while only the upgrade button emits upgradeRequested.
 */
#include "features/home/widgets/guest_upgrade_banner.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace belmiq {
namespace {

TEST(GuestUpgradeBanner, EitherActionHidesItAndOnlyTheUpgradeAsksForTheDialog) {
    for (const char* button : {"guest_upgrade_cta", "guest_upgrade_cancel"}) {
        GuestUpgradeBanner banner;
        banner.show();
        // Attached before the click, because a spy records only what is emitted after its
        // construction.
        QSignalSpy upgrades(&banner, &GuestUpgradeBanner::upgradeRequested);
        QTest::mouseClick(banner.findChild<QPushButton*>(button), Qt::LeftButton);
        EXPECT_FALSE(banner.isVisible()) << button;
        EXPECT_EQ(upgrades.count(), QByteArray(button) == "guest_upgrade_cta" ? 1 : 0) << button;
    }
}

} // namespace
} // namespace belmiq
