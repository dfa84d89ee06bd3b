/*
 * Takes the update strip through a store update, from download to ready, installing and stalled,
 * with a fake store runner and a hand-advanced clock. The fixture's startDownload builds the
 * controller, then the host widget with the strip in it, and starts a check whose download the
 * runner holds open. The tests then finish that download, feed it progress or let time pass, wait
 * for the controller's state, and look at the strip's parts by object name. A parameterised test
 * checks the label text without building a strip. Clock, palette and link launcher are shared by
 * the whole process, so whatever replaces them is put back.
 */
#include "core/constants/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/theme/theme_palette.h"
#include "core/utils/platform/open_link.h"
#include "core/utils/platform/share_links.h"
#include "core/utils/spawn.h"
#include "shared/widgets/busy_ring.h"
#include "shared/widgets/update_banner.h"
#include "tests/core/services/fake_store_runner.h"
#include "tests/support/case_name.h"
#include "tests/support/wait.h"

#include <QDir>
#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::waitUntil;

namespace {

// Progress is a fraction of one and shows in the label only while downloading; the other cases set
// it and expect a text without a number.
struct LabelCase {
    const char* name;
    UpdateStatus status;
    double progress;
    QString label;
};

class UpdateBannerLabel : public ::testing::TestWithParam<LabelCase> {};

TEST_P(UpdateBannerLabel, NamesTheStatus) {
    const LabelCase& c = GetParam();
    // The default state supplies every other field, so status and progress alone decide the label
    // here.
    EXPECT_EQ(UpdateBanner::labelFor(UpdateUiState{}.copyWith(c.status, c.progress)), c.label);
}

// 0.125 is exact in binary, so it gives 12.5 percent with no error and really tests the half:
// rounding to even would read 12%. 0.426 gives 42.6 and reads 43%, and 0.0 leaves the number out.
INSTANTIATE_TEST_SUITE_P(
    Cases, UpdateBannerLabel,
    ::testing::Values(LabelCase{"a known fraction", UpdateStatus::downloading, 0.426, "Downloading update… 43%"},
                      LabelCase{"a half rounds up", UpdateStatus::downloading, 0.125, "Downloading update… 13%"},
                      LabelCase{"no fraction yet", UpdateStatus::downloading, 0.0, "Downloading update…"},
                      LabelCase{"ready", UpdateStatus::ready, 1.0, "A Belmiq update is ready to install."},
                      LabelCase{"stalled", UpdateStatus::stalled, 0.3, "The update is taking longer than usual."},
                      LabelCase{"available", UpdateStatus::available, 0.0, "A new version of Belmiq is available."}),
    belmiq::testing::NamedCase());

// A banner on a store controller whose download the test holds open.
class UpdateBannerTest : public ::testing::Test {
protected:
    // In place before startDownload builds the controller, so that progress polls and the stall
    // limit follow clock.advance and not real time.
    void SetUp() override { Clock::setInstance(&clock); }
    // The order matters. A download still held is ended first, while the controller that waits on
    // it exists; the strip goes before the controller it was given; and the clock is taken out
    // last, before the fixture's member behind it is destroyed.
    void TearDown() override {
        if (runner.heldDownload)
            runner.finishDownload(false);
        // The strip is a child of the host and is deleted with it, which leaves the banner pointer
        // dangling from here on.
        host.reset();
        controller.reset();
        // The condition is never true, so this waits out its 20 ms and gives work still queued a
        // chance to finish before the clock goes.
        waitUntil([] { return false; }, 20);
        Clock::setInstance(nullptr);
    }

    void startDownload(bool mandatory) {
        runner.checkAnswer = QVariantMap{{"available", true}, {"mandatory", mandatory}};
        // Windows keeps packaged store apps under WindowsApps, so this path fits an install that
        // the store updates.
        UpdateController::Platform platform{QStringLiteral("C:\\WindowsApps\\b\\belmiq.exe"), [] { return true; }, [] {}};
        controller = std::make_unique<UpdateController>(
            platform, std::make_unique<DirectUpdateService>(QUrl(), work.filePath(QStringLiteral("update"))));
        // As in the window: the strip decides its own visibility inside a shown page.
        host = std::make_unique<QWidget>();
        banner = new UpdateBanner(host.get(), controller.get());
        host->show();
        EXPECT_FALSE(banner->isVisible()); // idle shows nothing
        // The check goes on by itself once spawned. The wait below ends when the runner holds a
        // download, which is the point the tests start from.
        spawn(controller->checkNow(), controller.get(), "check");
        ASSERT_TRUE(waitUntil([&] { return bool(runner.heldDownload); }));
    }
    // With BELMIQ_SHOTS_DIR set, pictures of the strip as it stands, dark and light, in windows
    // 900 and 1280 px wide.
    void pictures(const QString& name) {
        const QString folder = qEnvironmentVariable("BELMIQ_SHOTS_DIR");
        if (folder.isEmpty())
            return;
        // The palette is global, so it is saved here and set again after the last picture;
        // otherwise the checks that follow in the test would run in the last theme drawn.
        const ThemePalette before = AppColors::palette();
        for (const bool light : {false, true})
            for (const int width : {900, 1280}) {
                AppColors::setPalette(paletteFor(AppThemeType::blue, light));
                applyAppTheme(buildAppTheme(AppColors::palette()));
                host->resize(width, 60);
                // The strip is sized by hand to the new width, at the height it asks for itself.
                banner->setGeometry(0, 0, width, banner->sizeHint().height());
                QTest::qWait(260); // the fill's ease
                // Name and theme fill the first two places and the width the third, as in
                // update_banner_ready_dark_900.png; one call saves four pictures.
                banner->grab().save(QDir(folder).filePath(QStringLiteral("update_banner_%1_%2_%3.png")
                                                              .arg(name, light ? "light" : "dark")
                                                              .arg(width)));
            }
        AppColors::setPalette(before);
        applyAppTheme(buildAppTheme(before));
    }
    template <typename T>
    T* part(const char* name) const {
        // findChild gives null unless both the type and the object name match, so the names used
        // in the tests must be the ones the strip sets.
        return banner->findChild<T*>(QString::fromLatin1(name));
    }

    // Members are destroyed in reverse order, so the host goes before the controller, and the
    // controller before the runner and the clock.
    ManualClock clock;
    belmiq::testing::FakeStoreRunner runner;
    QTemporaryDir work;
    std::unique_ptr<UpdateController> controller;
    std::unique_ptr<QWidget> host;
    UpdateBanner* banner = nullptr;
};

TEST_F(UpdateBannerTest, ShowsTheDownloadAndOffersTheInstallOnceReady) {
    startDownload(false);
    EXPECT_TRUE(banner->isVisible());
    EXPECT_TRUE(part<QProgressBar>("update_banner_progress")->isVisible());
    EXPECT_FALSE(part<QPushButton>("update_banner_install")->isVisible());
    EXPECT_FALSE(part<BusyRing>("update_banner_spinner")->isVisible());
    pictures(QStringLiteral("downloading"));
    // Kept as an image to compare with the icon of the ready status further down.
    const QImage downloading = part<QLabel>("update_banner_icon")->pixmap().toImage();
    EXPECT_FALSE(downloading.isNull());

    runner.finishDownload(true);
    ASSERT_TRUE(waitUntil([&] { return controller->state().status == UpdateStatus::ready; }));
    EXPECT_EQ(part<QLabel>("update_banner_label")->text(), "A Belmiq update is ready to install.");
    auto* install = part<QPushButton>("update_banner_install");
    // mnemonic() finds the letter after a single ampersand; an empty result means that the
    // ampersand in the text is escaped.
    EXPECT_TRUE(QKeySequence::mnemonic(install->text()).isEmpty())
        << "\"Restart & update\" reads as written, its ampersand no shortcut mark";
    EXPECT_FALSE(part<QProgressBar>("update_banner_progress")->isVisible());
    EXPECT_NE(part<QLabel>("update_banner_icon")->pixmap().toImage(), downloading)
        << "each status has its icon";
    pictures(QStringLiteral("ready"));
    QTest::mouseClick(part<QPushButton>("update_banner_install"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return runner.calls("installUpdate") == 1; }));
    EXPECT_EQ(controller->state().status, UpdateStatus::installing);
    EXPECT_FALSE(part<QPushButton>("update_banner_dismiss")->isVisible());
    EXPECT_TRUE(part<BusyRing>("update_banner_spinner")->isVisible()) << "installing turns a spinner instead";
    pictures(QStringLiteral("installing"));
}

TEST_F(UpdateBannerTest, DismissingHidesTheStripUntilTheStateStartsOver) {
    startDownload(false);
    QTest::mouseClick(part<QPushButton>("update_banner_dismiss"), Qt::LeftButton);
    EXPECT_FALSE(banner->isVisible());
    // One poll interval later the controller has asked the runner again and taken over 0.5. Such a
    // change within the same download must not bring the strip back.
    runner.progressAnswer = QVariantMap{{"phase", 1}, {"progress", 0.5}};
    clock.advance(UpdateController::kStoreProgressPollMs);
    ASSERT_TRUE(waitUntil([&] { return controller->state().progress == 0.5; }));
    EXPECT_FALSE(banner->isVisible());
}

TEST_F(UpdateBannerTest, AMandatoryUpdateCannotBeDismissed) {
    startDownload(true);
    EXPECT_FALSE(part<QPushButton>("update_banner_dismiss")->isVisible());
    // The button is looked at again once ready, since a change of status is a moment at which it
    // could reappear.
    runner.finishDownload(true);
    ASSERT_TRUE(waitUntil([&] { return controller->state().status == UpdateStatus::ready; }));
    EXPECT_FALSE(part<QPushButton>("update_banner_dismiss")->isVisible());
}

// Past a minute without progress the store's download reads as stalled, and the strip offers the
// store itself; the direct channel's fallback is the product's download page.
TEST_F(UpdateBannerTest, AStalledStoreDownloadOffersTheStoresOwnPage) {
    QList<QUrl> opened;
    // Records the links instead of opening them. The launcher refers to the local list, so it is
    // reset before the test ends.
    setExternalLinkLauncher([&opened](QUrl url) -> QCoro::Task<bool> {
        opened << url;
        co_return true;
    });
    startDownload(false);
    auto* fallback = part<QPushButton>("update_banner_fallback");
    EXPECT_FALSE(fallback->isVisible()) << "a download under way needs no way round";
    // Time moves one poll interval at a step, with a short real wait after each so that a poll can
    // be answered before the next. The limit of twice the stall time ends the loop even if the
    // status never changes.
    for (qint64 waited = 0;
         controller->state().status != UpdateStatus::stalled && waited <= 2 * UpdateController::kStallMs;
         waited += UpdateController::kStoreProgressPollMs) {
        clock.advance(UpdateController::kStoreProgressPollMs);
        waitUntil([] { return false; }, 2);
    }
    ASSERT_EQ(controller->state().status, UpdateStatus::stalled);
    // The strip eases into the error container.
    const QColor alarm = UpdateBanner::containerFor(UpdateStatus::stalled);
    // If both statuses had the same colour, the wait below would succeed without any change in the
    // strip.
    EXPECT_NE(alarm, UpdateBanner::containerFor(UpdateStatus::downloading));
    EXPECT_TRUE(
        waitUntil([&] { return banner->grab().toImage().pixelColor(2, 2).rgb() == alarm.rgb(); }, 2000))
        << banner->grab().toImage().pixelColor(2, 2).name().toStdString() << " "
        << alarm.name().toStdString();
    EXPECT_TRUE(fallback->isVisible());
    EXPECT_EQ(fallback->text(), "Open Microsoft Store");
    pictures(QStringLiteral("stalled"));
    // The way round is offered beside the install button, not in its place.
    EXPECT_TRUE(part<QPushButton>("update_banner_install")->isVisible());
    QTest::mouseClick(fallback, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return opened.size() == 1; }));
    EXPECT_EQ(opened[0], QUrl("ms-windows-store://downloadsandupdates"));
    setExternalLinkLauncher(nullptr);

    EXPECT_EQ(UpdateBanner::fallbackUrl(UpdateChannel::direct), QUrl(appBaseUrl() + "/download"));
}

} // namespace
