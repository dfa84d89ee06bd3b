/*
 * Runs the composer's notice bar and its animated action slot on a manual clock, so time limits
 * and animation frames are checked to the millisecond without waiting. Both fixtures install their
 * clock as the shared one before a test creates the widget it checks, and take it out again in
 * TearDown, while the clock object still exists. The notice tests count dismissals through a
 * signal and also read the painted icon. The slot test steps one hide and one show through their
 * timed stages.
 */
#include "core/constants/app_colors.h"
#include "core/utils/clock.h"
#include "features/chat/widgets/composer/animated_action_slot.h"
#include "features/chat/widgets/composer/composer_notice.h"
#include "tests/support/case_name.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QImage>
#include <QPushButton>
#include <QTest>

using namespace belmiq;

namespace {

class ComposerNoticeTest : public ::testing::Test {
protected:
    void SetUp() override {
        Clock::setInstance(&clock);
        host.resize(400, 60);
        notice = new ComposerNotice(&host);
        notice->setGeometry(0, 0, 400, 34);
        QObject::connect(notice, &ComposerNotice::dismissRequested, [this] { ++dismissals; });
        host.show();
    }
    void TearDown() override { Clock::setInstance(nullptr); }

    // Declared before the host, so it outlives the host and the notice that hangs under it.
    ManualClock clock;
    QWidget host;
    ComposerNotice* notice = nullptr;
    int dismissals = 0;
};

struct RebuildCase {
    const char* name;
    QString secondText; // given at second 4
    // Counted from the first text: a repeat at 4000 changes nothing and the end stays at 6000,
    // while a new text starts over and ends at 4000 + 6000 = 10000.
    qint64 goneAtMs;
};

class ComposerNoticeRebuild : public ComposerNoticeTest, public ::testing::WithParamInterface<RebuildCase> {};

TEST_P(ComposerNoticeRebuild, ANewTextRestartsTheTimeAndTheSameTextDoesNot) {
    const RebuildCase& c = GetParam();
    notice->setNotice(QStringLiteral("User timed out"), false);
    clock.advance(4000);
    notice->setNotice(c.secondText, false);
    // Stops 1 ms before the end. For the new text that is 5999 ms after the second call, for the
    // repeated one 1999 ms.
    clock.advance(c.goneAtMs - 4000 - 1);
    EXPECT_EQ(dismissals, 0);
    EXPECT_TRUE(notice->isVisible());
    clock.advance(1);
    EXPECT_EQ(dismissals, 1);
    EXPECT_FALSE(notice->isVisible());
    // Long enough for another time limit to run out, so a count still at one shows the notice asks
    // once.
    clock.advance(10000);
    EXPECT_EQ(dismissals, 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, ComposerNoticeRebuild,
                         ::testing::Values(RebuildCase{"same text", QStringLiteral("User timed out"), 6000},
                                           RebuildCase{"another text", QStringLiteral("User banned"), 10000}),
                         belmiq::testing::NamedCase());

TEST_F(ComposerNoticeTest, TheCloseButtonDismissesOnceAndTheLaterTimerFindsNothing) {
    notice->setNotice(QStringLiteral("Could not ban"), true);
    EXPECT_TRUE(notice->isError());
    QTest::mouseClick(notice->findChild<QAbstractButton*>(QStringLiteral("composer_notice_dismiss")), Qt::LeftButton);
    EXPECT_EQ(dismissals, 1);
    EXPECT_FALSE(notice->isVisible());
    // 6000 ms is when an untouched notice goes by itself, as the cases above show.
    clock.advance(6000);
    EXPECT_EQ(dismissals, 1);
}

TEST_F(ComposerNoticeTest, TheIconTellsAnErrorFromASuccess) {
    const auto iconColour = [this](bool isError) {
        notice->setNotice(QStringLiteral("text"), isError);
        QImage image(notice->size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        // Without DrawWindowBackground the image stays transparent where nothing is painted, so
        // alpha can pick out the ring.
        notice->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        // The most opaque pixel of the icon's ring, left of the text.
        QColor best(Qt::transparent);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 14; x < 32; ++x)
                if (qAlpha(image.pixel(x, y)) > best.alpha())
                    best = QColor::fromRgba(image.pixel(x, y));
        return best;
    };
    const auto near = [](const QColor& a, const QColor& b) {
        // The alpha bound rejects an icon that was never painted, which would leave the
        // transparent start colour.
        return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3 &&
               std::abs(a.blue() - b.blue()) <= 3 && a.alpha() > 150;
    };
    EXPECT_TRUE(near(iconColour(true), AppColors::dangerSoft())) << iconColour(true).name(QColor::HexArgb).toStdString();
    EXPECT_TRUE(near(iconColour(false), AppColors::primaryLight())) << iconColour(false).name(QColor::HexArgb).toStdString();
}

class ActionSlotTest : public ::testing::Test {
protected:
    void SetUp() override { Clock::setInstance(&clock); }
    void TearDown() override { Clock::setInstance(nullptr); }
    ManualClock clock;
};

TEST_F(ActionSlotTest, HidingCollapsesIn220msAndFadesIn180msAndShowingReverses) {
    QWidget host;
    auto* button = new QPushButton(QStringLiteral("+"));
    button->setFixedSize(36, 36);
    // The slot becomes the button's parent and the host owns the slot, so neither is deleted here.
    auto* slot = new AnimatedActionSlot(button, true, &host);
    host.show();
    EXPECT_EQ(slot->width(), 36);

    // Frames come every 16 ms: 112 ms is half way, 192 ms the first frame after the fade.
    slot->setShown(false);
    clock.advance(112);
    EXPECT_NEAR(slot->widthFactor(), 0.5, 0.05) << "eased in and out, half way at half time";
    // The fade is linear: 1 - 112 / 180 is about 0.38.
    EXPECT_NEAR(slot->opacity(), 1 - 112.0 / 180, 0.01);
    clock.advance(80);
    EXPECT_DOUBLE_EQ(slot->opacity(), 0);
    EXPECT_GT(slot->widthFactor(), 0) << "still collapsing after the fade ended";
    // 112 + 80 + 32 = 224 ms, the first 16 ms frame past the 220 ms collapse.
    clock.advance(32);
    EXPECT_EQ(slot->width(), 0);
    EXPECT_FALSE(button->isVisible());
    EXPECT_EQ(button->parent(), slot) << "a hidden button stays in the tree";

    slot->setShown(true);
    clock.advance(224);
    EXPECT_EQ(slot->width(), 36);
    EXPECT_DOUBLE_EQ(slot->opacity(), 1);
    EXPECT_TRUE(button->isVisible());
}

} // namespace
