/*
 * Clicks on the avatar of a chat message and checks that the view asks for the author's profile,
 * passing the author's id and whether it is a bot.
 */
#include "features/chat/widgets/chat_view.h"
#include "features/chat/widgets/message_list_view.h"
#include "tests/features/chat/chat_view_fixture.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::waitUntil;

namespace {
class AuthorProfileTest : public belmiq::testing::ChatViewFixture {};
} // namespace

TEST_F(AuthorProfileTest, ClickingAMessagesAuthorAsksForTheirProfile) {
    server->state().profiles["u-bob"] = {{"id", "u-bob"}, {"username", "bob"}}; // a known author
    const QStringList ids = seed(1);
    ChatViewParams params;
    params.channel = textChannel("c1");
    std::unique_ptr<ChatView> view = showView(std::move(params));
    // The row has a content rectangle only once it is laid out. Asserting on it here also protects
    // the dereference of the same optional further down.
    ASSERT_TRUE(
        waitUntil([&] { return !view->isLoading() && view->list().contentRect(ids[0]).has_value(); }));
    std::optional<std::pair<QString, bool>> asked;
    QObject::connect(view.get(), &ChatView::authorProfileRequested,
                     [&](const Json&, const QString& authorId, bool isBot) {
                         asked = {authorId, isBot};
                     });
    const QRect content = *view->list().contentRect(ids[0]);
    // The avatar sits at the row's start: the first point there that is the author's.
    for (int y = content.top() + 4; y < content.top() + 44 && !asked; y += 6)
        for (int x = content.left() + 4; x < content.left() + 64 && !asked; x += 6) {
            // Tries points 6 pixels apart in an area 60 wide and 40 high, since the avatar's exact
            // place is not fixed here. Both loops stop at the first hit.
            QTest::mouseClick(&view->list(), Qt::LeftButton, {}, QPoint(x, y));
            // The result is ignored: a miss just runs out the short wait and the search moves on.
            waitUntil([&] { return asked.has_value(); }, 5);
        }
    ASSERT_TRUE(asked.has_value());
    EXPECT_EQ(asked->first, QStringLiteral("u-bob"));
    EXPECT_FALSE(asked->second);
}
