#include "core/cache/cache_manager.h"
#include "core/constants/app_colors.h"
#include "core/theme/theme_palette.h"
#include "features/chat/widgets/message_list_view.h"
#include "shared/hats/hat_overlay.h"
#include "tests/features/chat/chat_view_fixture.h"

#include <QDir>
#include <QTest>
#include <algorithm>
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
    // The last line of a message's row as a copy of the whole row gives it: the tip's own
    // words, under the author line.
    static QString rowText(MessageListView& list, const QString& id) {
        for (const ChatListRow& row : list.rows())
            if (row.key == id)
                return list.renderer().textOf(row, {0, list.renderer().textLength(row)}).section(u'\n', -1);
        return {};
    }
};

TEST_F(ChatTipLineTest, TheHatTipsWhenTheLineIsFirstShownWhenThePointerEntersAndOnATap) {
    server->state().profiles["u-ada"] = {{"username", "ada"}, {"display_name", "Ada"}};
    const QString id = store("u-ada", QStringLiteral("[tiphat:cap:-]"));
    const auto view = openLoaded();
    MessageListView& list = view->list();
    // The author's profile repaints the line when it arrives: the frames are compared after it.
    ASSERT_TRUE(
        waitUntil([] { return CacheManager::instance().users.containsKey(QStringLiteral("u-ada")); }));
    QCoreApplication::processEvents();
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

// A tip names its target as the chat knows them: the member name, else the cached profile's
// name (the target's profile is fetched), else the name sent with the tip, else the name on the
// target's welcome; a tip that names a name but no user tips its hat to nobody.
TEST_F(ChatTipLineTest, ATipNamesItsTargetAsTheChatKnowsThem) {
    server->state().profiles["u-ada"] = {{"username", "ada"}, {"display_name", "Ada"}};
    server->state().profiles["u-cy"] = {{"username", "cy"}, {"display_name", "Cy Young"}};
    community.state().members["u-bob"] = {{"user_id", "u-bob"}, {"nickname", "Bobby"}, {"roles", Json::array()}};
    devserver::MessageState& stored = state().messages;
    const qint64 seq = stored.nextSeq++;
    stored.messages.push_back({seq,
                               {{"id", "m-welcome"},
                                {"channel_id", "c1"},
                                {"author_id", "u-eve"},
                                {"content", ""},
                                {"is_system", true},
                                {"welcome_user_id", "u-eve"},
                                {"welcome_overlay", {{"name", "  Eve  "}}},
                                {"created_at", devserver::nextTimestamp()}}});
    const std::pair<QString, QString> cases[] = {
        {store("u-ada", "[tiphat:-:u-bob:Bob%20Stone]"), "Ada tips their hat to Bobby"},
        {store("u-ada", "[tiphat:-:u-cy]"), "Ada tips their hat to Cy Young"},
        {store("u-ada", "[tiphat:-:u-dee:Dee]"), "Ada tips their hat to Dee"},
        {store("u-ada", "[tiphat:-:u-eve]"), "Ada tips their hat to Eve"},
        {store("u-ada", "[tiphat:-:u-fay]"), "Ada tips their hat"},
        {store("u-ada", "[tiphat:-:-:Ghost]"), "Ada tips their hat"},
    };
    const auto view = openLoaded();
    MessageListView& list = view->list();
    EXPECT_TRUE(waitUntil([&] {
        return std::all_of(std::begin(cases), std::end(cases),
                           [&](const auto& c) { return rowText(list, c.first) == c.second; });
    }));
    for (const auto& [id, line] : cases)
        EXPECT_EQ(rowText(list, id), line) << id.toStdString();
}

// Pictures for a look, only when BELMIQ_SHOTS_DIR is set: tips with and without a hat and a
// target among messages, at rest and with the hat lifted.
TEST_F(ChatTipLineTest, PicturesOfTipLines) {
    const QString dir = qEnvironmentVariable("BELMIQ_SHOTS_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "BELMIQ_SHOTS_DIR not set";
    server->state().profiles["u-ada"] = {{"username", "ada"}, {"display_name", "Ada Lovelace"}};
    community.state().members["u-bob"] = {{"user_id", "u-bob"}, {"nickname", "Bobby"}, {"roles", Json::array()}};
    seed(2);
    store("u-ada", QStringLiteral("[tiphat:cap:-]"));
    store("u-ada", QStringLiteral("[tiphat:crown:u-bob:Bob%20Stone]"));
    const QString named = store("u-ada", QStringLiteral("[tiphat:-:u-bob:Bob%20Stone]"));
    seed(1);
    for (const bool light : {false, true}) {
        AppColors::setPalette(paletteFor(AppThemeType::blue, light));
        const auto view = openLoaded();
        waitUntil([&] { return rowText(view->list(), named).endsWith(u"Bobby"); });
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
