/*
 * Checks both ways of rounding a popup's corners: a window mask where the display does not
 * composite, and a translucent background with no mask where it does.
 */
#include "shared/widgets/rounded_popup.h"

#include <QWidget>
#include <gtest/gtest.h>

using namespace belmiq;

TEST(RoundedPopup, WithoutCompositingTheWindowIsCutToItsRoundedOutlineAtEverySize) {
    QWidget popup(nullptr, Qt::Popup | Qt::FramelessWindowHint);
    shapeAsRoundedPopup(&popup, 10, false);
    EXPECT_FALSE(popup.testAttribute(Qt::WA_TranslucentBackground)) << "see-through pixels would show black";
    popup.resize(200, 120);
    popup.show();
    // The second size is set after the popup is shown, so a mask computed once for 200 by 120
    // would fail: at 248 by 400 the right edge is x = 247, outside the old shape.
    for (const QSize size : {QSize(200, 120), QSize(248, 400)}) {
        popup.resize(size);
        const QRegion shape = popup.mask();
        EXPECT_FALSE(shape.contains(QPoint(0, 0))) << size.width();
        EXPECT_FALSE(shape.contains(QPoint(size.width() - 1, size.height() - 1))) << size.width();
        EXPECT_TRUE(shape.contains(QPoint(size.width() / 2, 0))) << "the straight edges stay";
        EXPECT_TRUE(shape.contains(QPoint(size.width() - 1, size.height() / 2)));
    }
}

TEST(RoundedPopup, WhereTheDisplayCompositesTheCornersAreSeeThroughAndNothingIsCut) {
    QWidget popup(nullptr, Qt::Popup | Qt::FramelessWindowHint);
    shapeAsRoundedPopup(&popup, 10, true);
    popup.resize(200, 120);
    EXPECT_TRUE(popup.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_TRUE(popup.mask().isEmpty());
}
