/*
 * Drives the hat dialog through real mouse clicks on cards looked up by object name. Each dialog
 * gets a member, whose roles grant the hats, and a coroutine that saves a pick; tests that never
 * pick pass an empty one. The save is held open or made to throw, so the dialog can be examined
 * while it is busy and after a failure. Since layout and saving need the event loop, the tests
 * poll before they click or compare.
 */
#include "core/constants/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/theme/theme_palette.h"
#include "features/home/widgets/dialogs/wear_hat_dialog.h"
#include "shared/hats/hat_picker.h"
#include "tests/support/wait.h"

#include <QCoroSignal>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::waitUntil;

namespace {

// Makes one role per hat, with positions falling from 10, so the hat listed first belongs to the
// highest role. For beanie and crown that gives rbeanie at 10 and rcrown at 9.
Member memberWithHats(QStringList hats, std::optional<QString> worn = std::nullopt) {
    Member member;
    member.userId = QStringLiteral("u9");
    member.wornHatId = std::move(worn);
    qint64 position = 10;
    for (const QString& hat : hats) {
        Role role;
        role.id = QStringLiteral("r") + hat;
        role.position = position--;
        role.hatId = hat;
        member.roles.append(role);
    }
    return member;
}

// Gives null when no card has that name. The card for wearing no hat is called "none".
QWidget* card(const WearHatDialog& dialog, const QString& name) {
    return dialog.findChild<QWidget*>(QStringLiteral("hat_card_") + name);
}

} // namespace

TEST(WearHatDialogTest, AMemberWithoutHatsIsToldSo) {
    WearHatDialog bare(memberWithHats({}), {});
    EXPECT_TRUE(bare.findChild<QLabel*>("wear_hat_none"));
    EXPECT_FALSE(bare.findChild<HatSelectGrid*>());
}

TEST(WearHatDialogTest, TheSharedGridOffersTheGrantedHatsAfterNoHatWithTheWornOneMarked) {
    WearHatDialog dialog(memberWithHats({"beanie", "crown"}, QStringLiteral("crown")), {});
    dialog.show();
    auto* grid = dialog.findChild<HatSelectGrid*>();
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->selected(), QStringLiteral("crown"));
    // Cards have no useful geometry until the layout has run, so the size and position checks wait
    // for a real width.
    ASSERT_TRUE(waitUntil([&] { return card(dialog, "none")->width() > 1; }));
    for (const QString& name : {QStringLiteral("none"), QStringLiteral("beanie"), QStringLiteral("crown")}) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(card(dialog, name));
        EXPECT_LE(card(dialog, name)->width(), 92);
    }
    EXPECT_LT(card(dialog, "none")->x(), card(dialog, "beanie")->x()) << "no hat leads";
    EXPECT_LE(dialog.width(), 316);
    EXPECT_EQ(grid->height(), grid->heightForWidth(grid->width())) << "as tall as its rows, no taller";
}

TEST(WearHatDialogTest, OnePickIsSavedAndClosesTheDialogNoHatPassingNone) {
    QList<std::optional<QString>> picks;
    // Declared before the dialog, as is the list of picks, because the save coroutine holds
    // references to both.
    QTimer saved; // fires when the test lets the save end
    saved.setSingleShot(true);
    WearHatDialog dialog(memberWithHats({"beanie", "crown"}),
                         [&](std::optional<QString> hat) -> QCoro::Task<> {
                             picks.append(hat);
                             co_await qCoro(&saved, &QTimer::timeout);
                         });
    dialog.show();
    // A click is aimed at the middle of the card, so the card must have been laid out first.
    ASSERT_TRUE(waitUntil([&] { return card(dialog, "none")->width() > 1; }));
    QTest::mouseClick(card(dialog, "none"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return picks.size() == 1; }));
    EXPECT_EQ(picks[0], std::nullopt) << "no hat passes none";
    EXPECT_TRUE(dialog.isBusy());
    EXPECT_EQ(dialog.findChild<HatSelectGrid*>()->selected(), std::nullopt) << "the pick is marked at once";
    QTest::mouseClick(card(dialog, "crown"), Qt::LeftButton);
    EXPECT_EQ(picks.size(), 1) << "a second pick is ignored while the first is saved";
    // A zero timeout fires once the event loop runs again, which happens inside the wait below;
    // the coroutine then resumes and the save ends.
    saved.start(0);
    EXPECT_TRUE(waitUntil([&] { return !dialog.isVisible(); })) << "closes once saved";
}

TEST(WearHatDialogTest, AFailedSaveLeavesTheDialogOpenAndDeafToMorePicks) {
    int picks = 0;
    WearHatDialog dialog(memberWithHats({"beanie"}), [&](std::optional<QString>) -> QCoro::Task<> {
        ++picks;
        throw std::runtime_error("refused");
        // Never reached, but it makes the lambda a coroutine. The exception is therefore kept in
        // the task and thrown where the task is awaited, not out of the call itself.
        co_return;
    });
    dialog.show();
    ASSERT_TRUE(waitUntil([&] { return card(dialog, "beanie")->width() > 1; }));
    QTest::mouseClick(card(dialog, "beanie"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return picks == 1; }));
    QTest::mouseClick(card(dialog, "none"), Qt::LeftButton);
    // Gives anything the second click may have queued a chance to run, so an unchanged count means
    // the pick was really ignored.
    QCoreApplication::processEvents();
    EXPECT_EQ(picks, 1);
    EXPECT_TRUE(dialog.isVisible());
}

// Writes a dark and then a light picture for people to look at, and is skipped unless the variable
// names a folder. The folder must already exist, because saving a pixmap does not create it and
// the expectation would fail.
TEST(WearHatDialogTest, PicturesOfTheDialog) {
    const QString folder = qEnvironmentVariable("BELMIQ_SHOTS_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "BELMIQ_SHOTS_DIR is not set";
    for (const bool light : {false, true}) {
        AppColors::setPalette(paletteFor(AppThemeType::blue, light));
        applyAppTheme(buildAppTheme(AppColors::palette()));
        WearHatDialog dialog(
            memberWithHats({"crown", "top_hat", "beanie", "halo"}, QStringLiteral("top_hat")), {});
        dialog.show();
        QTest::qWait(100);
        EXPECT_TRUE(dialog.grab().save(folder + (light ? "/wear_hat_light.png" : "/wear_hat_dark.png")));
    }
    // The palette is shared by the whole process and the last pass left it light, so it is set to
    // dark again for tests that run later.
    AppColors::setPalette(paletteFor(AppThemeType::blue, false));
}
