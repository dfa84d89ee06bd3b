/*
 * Plays through the unlock dialogs with real widgets: a test starts the queue, finds the visible
 * dialog among the top-level windows, reads its labels and clicks a button. The fixture puts its
 * own SparksCelebrations in place, whose hold count shows that the queue keeps other celebrations
 * back until it ends. RewardMoments is shared as well, so a test that notes typing has to close
 * the composer again. The last tests look at the icon of the welcome notice and save pictures on
 * request.
 */
#include "core/constants/app_colors.h"
#include "core/services/reward_moments.h"
#include "core/utils/transient_notice.h"
#include "features/rewards/widgets/reward_unlock_dialog.h"
#include "features/sparks/services/sparks_celebrations.h"
#include "tests/support/wait.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::waitUntil;

namespace {

// The name is made unlike the catalogue's on purpose: for the crown it is "Own name of crown", so
// a test can tell which of the two a dialog shows.
RewardGrant unlockGrant(const QString& kind, const QString& ref,
                        const std::optional<QString>& note = std::nullopt) {
    RewardGrant grant;
    grant.itemId = kind + u':' + ref;
    grant.kind = kind;
    grant.ref = ref;
    grant.name = QStringLiteral("Own name of ") + ref;
    grant.rarity = QStringLiteral("rare");
    grant.source = QStringLiteral("friends_3");
    grant.note = note;
    grant.isNew = true;
    return grant;
}

// Skips hidden dialogs, since one that has been closed may still exist for a while. Returns null
// when none is visible.
RewardUnlockDialog* shownUnlock() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<RewardUnlockDialog*>(widget); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

class RewardUnlockDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to be in place before a queue starts, because the queue finds the celebrations
        // through this shared instance.
        SparksCelebrations::setInstance(&sparks);
        screen.resize(800, 600);
        screen.show();
    }
    void TearDown() override { SparksCelebrations::setInstance(nullptr); }

    // Answers every dialog of the queue in turn with `answers` ("wear" or "close"), recording
    // what each showed.
    struct Seen {
        QString name;
        // nullopt means that the dialog has no such label at all, not that its text is empty.
        std::optional<QString> more;
        bool hasWear;
        QString close;
        std::optional<QString> note;
    };
    // Gives the queue's result, the hat to wear. There may be more answers than dialogs, as the
    // loop stops when the queue ends. "wear" may be given only where a hat is shown, since other
    // dialogs have no such button to click.
    std::optional<QString> runQueue(const QList<RewardGrant>& grants, const QList<QString>& answers,
                                    QList<Seen>& seen, QList<std::pair<QString, bool>>& closed) {
        QCoro::Task<std::optional<QString>> queue = showRewardUnlockQueue(
            &screen, grants, [](const RewardGrant&) {},
            [&closed](const RewardGrant& grant, bool wear) {
                closed.append({grant.ref, wear});
            });
        for (const QString& answer : answers) {
            // The queue ends once its last dialog has closed: no further dialog comes after that.
            RewardUnlockDialog* dialog = nullptr;
            // The condition stores the dialog it finds. Without the check for a ready queue, a
            // surplus answer would wait out the whole timeout.
            if (!waitUntil([&] { return (dialog = shownUnlock()) != nullptr || queue.isReady(); }) || !dialog)
                break;
            // One hold covers the whole queue: the count is still 1 at the second and third
            // dialog.
            EXPECT_EQ(sparks.holds(), 1);
            auto* more = dialog->findChild<QLabel*>("reward_unlocked_more");
            auto* note = dialog->findChild<QLabel*>("reward_unlock_note");
            auto* wear = dialog->findChild<QPushButton*>("reward_unlocked_wear");
            auto* close = dialog->findChild<QPushButton*>("reward_unlocked_close");
            seen.append({dialog->findChild<QLabel*>("reward_unlock_name")->text(),
                         more ? std::optional<QString>(more->text()) : std::nullopt, wear != nullptr,
                         close->text(), note ? std::optional<QString>(note->text()) : std::nullopt});
            (answer == u"wear" ? wear : close)->click();
            // Waits for this dialog to go; otherwise the next round could find it again and answer
            // it twice.
            waitUntil([&] { return shownUnlock() != dialog; });
        }
        std::optional<QString> result = QCoro::waitFor(std::move(queue));
        // The hold is given back by the time the result is there.
        EXPECT_EQ(sparks.holds(), 0);
        return result;
    }

    SparksCelebrations sparks;
    QWidget screen;
};

TEST_F(RewardUnlockDialogTest, FiveGrantsGiveThreeDialogsTheLastCountingTheOtherTwo) {
    QList<RewardGrant> grants;
    for (const char* ref : {"crown", "halo", "wizard", "santa", "viking"})
        grants.append(unlockGrant("hat", QString::fromLatin1(ref)));
    QList<Seen> seen;
    QList<std::pair<QString, bool>> closed;
    // Four answers for three dialogs: if a fourth dialog came up it would be answered and
    // recorded, and the size below would not be 3.
    const std::optional<QString> worn = runQueue(grants, {"wear", "close", "close", "close"}, seen, closed);
    ASSERT_EQ(seen.size(), 3);
    EXPECT_EQ(seen[0].more, std::nullopt);
    EXPECT_EQ(seen[1].more, std::nullopt);
    EXPECT_EQ(seen[2].more, "And 2 more");
    EXPECT_EQ(seen[0].name, "Crown"); // the catalogue's name, not the grant's own
    EXPECT_EQ(worn, "crown");
    // The santa and viking hats were only counted in the last dialog, so they have no closing of
    // their own.
    EXPECT_EQ(closed, (QList<std::pair<QString, bool>>{{"crown", true}, {"halo", false}, {"wizard", false}}));
}

TEST_F(RewardUnlockDialogTest, OnlyHatsCanBeWornAndTheLastHatChosenWins) {
    // The fourth grant is past the limit of three dialogs and is only counted, hence "And 1 more"
    // on the third.
    const QList<RewardGrant> grants{unlockGrant("hat", "crown", QStringLiteral("   ")),
                                    unlockGrant("weapon", "katana", QStringLiteral("  for the clan ")),
                                    unlockGrant("hat", "halo"), unlockGrant("token", "banner_choice")};
    QList<Seen> seen;
    QList<std::pair<QString, bool>> closed;
    // Both hats are chosen, the crown first and the halo last, and a single ref comes back: the
    // halo.
    const std::optional<QString> worn = runQueue(grants, {"wear", "close", "wear"}, seen, closed);
    ASSERT_EQ(seen.size(), 3);
    EXPECT_TRUE(seen[0].hasWear);
    EXPECT_EQ(seen[0].close, "Later");
    EXPECT_EQ(seen[0].note, std::nullopt); // a note of spaces is no note
    // Without a wear button there is nothing to put off, so the other button reads "Close" instead
    // of "Later".
    EXPECT_FALSE(seen[1].hasWear);
    EXPECT_EQ(seen[1].close, "Close");
    EXPECT_EQ(seen[1].note, "for the clan");
    EXPECT_EQ(seen[2].more, "And 1 more");
    EXPECT_EQ(worn, "halo");
}

TEST_F(RewardUnlockDialogTest, TheQueueWaitsForTheSparksCelebrationsAndAQuietMoment) {
    SparksCredit credit;
    credit.id = QStringLiteral("pack-1");
    credit.sparks = 10;
    // A celebration is now under way and typing has been noted, so the queue has two separate
    // reasons to wait. They are removed one at a time below.
    sparks.add(credit);
    RewardMoments::noteTyping();
    QList<Seen> seen;
    QList<std::pair<QString, bool>> closed;
    QCoro::Task<std::optional<QString>> queue =
        showRewardUnlockQueue(&screen, {unlockGrant("hat", "crown")}, {}, {});
    // Expecting false means waiting out the full time, which shows that the dialog stays away and
    // isn't merely slow.
    EXPECT_FALSE(waitUntil([] { return shownUnlock() != nullptr; }, 100));
    sparks.finish(sparks.current());
    EXPECT_FALSE(waitUntil([] { return shownUnlock() != nullptr; }, 100)); // still typing
    // The hold is already taken while the queue waits for the typing to end, before any dialog is
    // up.
    EXPECT_EQ(sparks.holds(), 1);
    RewardMoments::composerClosed();
    ASSERT_TRUE(waitUntil([] { return shownUnlock() != nullptr; }));
    // Rejecting counts as choosing no hat, so the queue ends with nullopt.
    shownUnlock()->reject();
    EXPECT_EQ(QCoro::waitFor(std::move(queue)), std::nullopt);
    EXPECT_EQ(sparks.holds(), 0);
}

// Pictures of an unlock for looking at; set BELMIQ_SHOTS_DIR.
// The welcome notice stays until acted on, with the hat in its tinted circle before the text.
TEST_F(RewardUnlockDialogTest, TheWelcomeHatNoticeShowsTheHatBeforeItsText) {
    // Must exist before the notice is shown: showWelcomeHatNotice is given no widget and has to
    // find the host by itself.
    TransientNoticeHost host(&screen);
    // A hat the catalogue doesn't know still gets its notice and its circle, just with nothing
    // drawn inside.
    const struct {
        const char* name;
        QString hat;
        bool glyph;
    } cases[] = {{"beanie", QStringLiteral("beanie"), true},
                 {"unknown hat", QStringLiteral("no_such_hat"), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int opened = 0;
        showWelcomeHatNotice(c.hat, QStringLiteral("You're wearing your welcome Beanie."), [&] { ++opened; });
        ASSERT_TRUE(host.isShowing());
        const QImage mark = host.icon().toImage();
        ASSERT_FALSE(mark.isNull());
        EXPECT_EQ(host.icon().deviceIndependentSize(), QSizeF(34, 34));
        const QColor tint = AppColors::primary();
        // The image is measured in device pixels, so positions are multiplied by the ratio: at a
        // ratio of 2 this is x 34, y 4. The point lies in the circle, above the area where the hat
        // is drawn.
        const QColor rim = mark.pixelColor(mark.width() / 2, int(2 * mark.devicePixelRatio()));
        EXPECT_NEAR(rim.alphaF(), 0.22, 0.03) << "the circle: the primary colour at 22 %";
        // Compares the upper four bits of each colour channel and ignores alpha. At so low an
        // alpha the stored colour is rounded, so exact equality would be too strict.
        EXPECT_EQ(rim.rgb() & 0xF0F0F0, tint.rgb() & 0xF0F0F0);
        // Searches the middle, from 8 up to 26 in logical pixels, for a pixel more than half
        // opaque. The circle's 22 % stays below that, so only a drawn hat can pass.
        bool drawn = false;
        for (int y = int(8 * mark.devicePixelRatio()); y < int(26 * mark.devicePixelRatio()); ++y)
            for (int x = int(8 * mark.devicePixelRatio()); x < int(26 * mark.devicePixelRatio()); ++x)
                drawn = drawn || mark.pixelColor(x, y).alphaF() > 0.5;
        EXPECT_EQ(drawn, c.glyph);
        host.dismiss();
        // Dismissing the notice is not the same as acting on it, so the callback must not have
        // run.
        EXPECT_EQ(opened, 0);
    }
}

TEST_F(RewardUnlockDialogTest, PicturesOfAnUnlock) {
    const QString folder = qEnvironmentVariable("BELMIQ_SHOTS_DIR");
    // Skips unless a folder is given, as this test only writes files and checks nothing.
    if (folder.isEmpty())
        GTEST_SKIP() << "BELMIQ_SHOTS_DIR is not set";
    for (const RewardGrant& grant : {unlockGrant("hat", "crown", QStringLiteral("For the first clan win")),
                                     unlockGrant("token", "banner_choice")}) {
        RewardUnlockDialog dialog(grant, 2, &screen);
        dialog.show();
        // The condition never holds, so the event loop runs for the full time and the dialog can
        // finish appearing before it is grabbed.
        waitUntil([] { return false; }, 400);
        // Named after the ref, for example unlock_crown.png, so a second run replaces the earlier
        // pictures.
        dialog.grab().save(QDir(folder).filePath(QStringLiteral("unlock_%1.png").arg(grant.ref)));
    }
}

} // namespace
