#include "features/home/widgets/account_corner.h"

#include "core/constants/app_colors.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>

namespace belmiq {
namespace {

// Left of the avatar, inside the highlight of the identity area.
QColor identityBackground(AccountCorner& corner) {
    return corner.grab().toImage().pixelColor(8, corner.height() / 2);
}

TEST(AccountCorner, AHighlightEndsWhenTheCornerIsHiddenUnderThePointer) {
    AccountCorner corner;
    corner.resize(312, corner.height());
    corner.show();
    const QColor plain = identityBackground(corner);
    EXPECT_EQ(plain, AppColors::deepBackground());

    QEnterEvent enter(QPointF(20, 20), QPointF(20, 20), QPointF(20, 20));
    QApplication::sendEvent(&corner, &enter);
    EXPECT_NE(identityBackground(corner), plain);

    // The left panel moves into a drawer: hidden and shown again with no leave event between.
    corner.hide();
    corner.show();
    EXPECT_EQ(identityBackground(corner), plain);
}

} // namespace
} // namespace belmiq
