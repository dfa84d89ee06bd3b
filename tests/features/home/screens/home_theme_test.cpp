#include "core/theme/theme_provider.h"
#include "features/home/widgets/guest_upgrade_banner.h"
#include "tests/features/home/screens/signed_in_home_fixture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>

using namespace belmiq;
using belmiq::testing::SignedInHomeTest;

namespace {

class HomeThemeTest : public SignedInHomeTest {
protected:
    void TearDown() override {
        ThemeProvider::instance().brightness().setMode(AppBrightnessMode::dark);
        SignedInHomeTest::TearDown();
    }
    // The signed-in window with #general open and the guest banner shown, once it has settled.
    QImage shot() {
        if (auto* banner = gate->findChild<GuestUpgradeBanner*>())
            banner->show();
        waitUntil([] { return false; }, 400); // images, fades and the members list settle
        return gate->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
};

// Pixels of two shots that differ clearly, and the box around them, for the failure message.
struct ShotDifference {
    double share = 0;
    QRect box;
};

ShotDifference differenceOf(const QImage& a, const QImage& b) {
    ShotDifference difference;
    if (a.size() != b.size())
        return {1.0, a.rect()};
    qint64 differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* rowA = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rowB = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const int delta = std::abs(qRed(rowA[x]) - qRed(rowB[x])) + std::abs(qGreen(rowA[x]) - qGreen(rowB[x])) +
                              std::abs(qBlue(rowA[x]) - qBlue(rowB[x]));
            if (delta > 60) {
                ++differing;
                difference.box |= QRect(x, y, 1, 1);
            }
        }
    }
    difference.share = double(differing) / (qint64(a.width()) * a.height());
    return difference;
}

// Every part of the signed-in window takes the new colours when the brightness changes while it
// is open: what it shows then is what a start in that brightness shows.
TEST_F(HomeThemeTest, ASwitchWhileTheHomeIsOpenLooksLikeAStartInTheNewBrightness) {
    seedMessage(QStringLiteral("c1"), QStringLiteral("A message to colour"));
    ThemeProvider::instance().brightness().setMode(AppBrightnessMode::dark);
    ASSERT_NE(showHome(), nullptr);
    shot();
    ThemeProvider::instance().brightness().setMode(AppBrightnessMode::light);
    const QImage switched = shot();

    gate.reset();
    ASSERT_NE(showHome(), nullptr);
    const QImage started = shot();

    const ShotDifference difference = differenceOf(switched, started);
    EXPECT_LT(difference.share, 0.002) << "parts kept the dark colours around " << difference.box.x() << ","
                                       << difference.box.y() << " " << difference.box.width() << "x"
                                       << difference.box.height();
}

} // namespace
