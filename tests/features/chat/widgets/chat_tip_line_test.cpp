#include "core/constants/app_colors.h"
#include "core/theme/theme_palette.h"
#include "features/chat/widgets/message_list_view.h"
#include "shared/hats/hat_overlay.h"
#include "tests/features/chat/chat_view_fixture.h"

#include <QDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::ChatViewFixture;
using belmiq::testing::waitUntil;

namespace {

// A hat tip in the channel reads as its line: the author's avatar wearing the hat, which tips.
class ChatTipLineTest : public ChatViewFixture {
protected:
    // The avatar end of the line as the list paints it now.
    static QImage avatarEnd(MessageListView& list, const QRect& line) {
        return list.grab(QRect(line.left(), line.top(), 60, line.height())).toImage();
    }
};

TEST_F(ChatTipLineTest, TheHatTipsWhenTheLineIsFirstShownWhenThePointerEntersAndOnATap) {
    const QString id = store("u-ada", QStringLiteral("[tiphat:cap:-]"));
    const auto view = openLoaded();
    MessageListView& list = view->list();
    const std::optional<QRect> line = list.contentRect(id);
    ASSERT_TRUE(line);
    avatarEnd(list, *line); // shown: the tip starts
    clock.advance(kHatTipMs / 2);
    const QImage lifted = avatarEnd(list, *line);
    clock.advance(kHatTipMs);
    const QImage rest = avatarEnd(list, *line);
    EXPECT_NE(lifted, rest) << "the hat tips once when the line is first shown";
    clock.advance(kHatTipMs);
    EXPECT_EQ(avatarEnd(list, *line), rest) << "and then stays put";

    const QPoint avatar(line->left() + 31, line->bottom() - 21);
    const std::optional<RowHit> onAvatar = list.renderer().hitTest(list.rows().first(), *line, avatar);
    ASSERT_TRUE(onAvatar);
    EXPECT_EQ(onAvatar->cursor, Qt::PointingHandCursor);
    // The pointer coming onto the line tips the hat, and so does a tap on it while it stays.
    for (const bool tap : {false, true}) {
        if (tap)
            QTest::mouseClick(&list, Qt::LeftButton, {}, avatar);
        else
            QTest::mouseMove(&list, avatar);
        clock.advance(kHatTipMs / 2);
        EXPECT_NE(avatarEnd(list, *line), rest) << (tap ? "a tap" : "the pointer") << " tips it";
        clock.advance(kHatTipMs);
        EXPECT_EQ(avatarEnd(list, *line), rest);
    }
}

TEST_F(ChatTipLineTest, AHatTheCatalogueLacksLeavesTheAvatarBareAndStill) {
    const QString id = store("u-ada", QStringLiteral("[tiphat:no_such_hat:-]"));
    const auto view = openLoaded();
    MessageListView& list = view->list();
    const QRect line = *list.contentRect(id);
    const QImage first = avatarEnd(list, line);
    clock.advance(kHatTipMs / 2);
    EXPECT_EQ(avatarEnd(list, line), first);
    EXPECT_FALSE(list.renderer().hitTest(list.rows().first(), line, QPoint(line.left() + 31, line.bottom() - 21)));
}

// Pictures for a look, only when BELMIQ_SHOTS_DIR is set: tips with and without a hat and a
// target among messages, at rest and with the hat lifted.
TEST_F(ChatTipLineTest, PicturesOfTipLines) {
    const QString dir = qEnvironmentVariable("BELMIQ_SHOTS_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "BELMIQ_SHOTS_DIR not set";
    seed(2);
    store("u-ada", QStringLiteral("[tiphat:cap:-]"));
    store("u-ada", QStringLiteral("[tiphat:crown:u-bob:Bob%20Stone]"));
    store("u-ada", QStringLiteral("[tiphat:-:u-bob:Bob%20Stone]"));
    seed(1);
    for (const bool light : {false, true}) {
        AppColors::setPalette(paletteFor(AppThemeType::blue, light));
        const auto view = openLoaded();
        view->grab();
        clock.advance(kHatTipMs / 2);
        const QString theme = light ? QStringLiteral("light") : QStringLiteral("dark");
        view->grab().save(QDir(dir).filePath(QStringLiteral("tip_lines_lifted_%1.png").arg(theme)));
        clock.advance(kHatTipMs);
        view->grab().save(QDir(dir).filePath(QStringLiteral("tip_lines_%1.png").arg(theme)));
    }
    AppColors::setPalette(paletteFor(AppThemeType::blue, false));
}

} // namespace
