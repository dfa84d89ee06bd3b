/*
 * Checks that a message list and its bubble renderer stay in step when a row changes: a spoiler is
 * opened, a pending send fails, text is selected across rows, reactions come and go. Messages pass
 * through the real row builder into the list, and the fixture's renderer serves that list.
 * Expected positions, heights and pixels come from a bubble or renderer built anew from the same
 * row, so state kept from an earlier version of the row shows up as a difference.
 */
#include "features/chat/utils/chat_row_builder.h"
#include "features/chat/widgets/bubble/message_bubble.h"
#include "features/chat/widgets/bubble_row_renderer.h"
#include "features/chat/widgets/message_list_view.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTest>

using namespace belmiq;

namespace {

// Reactions are keyed by message id. Messages are passed oldest first and the rows come back
// newest first, so with two messages the older one is at index 1.
NewestFirstRows bubbleRowsOf(const QList<ChatMessage>& messages, const QHash<QString, Json>& reactions = {}) {
    ChatRowInputs inputs;
    inputs.messages = messages;
    inputs.reactions = reactions;
    inputs.authorName = [](const ChatMessage& message) { return message.authorId; };
    // Cuts the clock time out of the ISO text: "2025-03-10T09:01:00Z" gives "09:01".
    inputs.timeLabel = [](const QString& createdAt) { return createdAt.mid(11, 5); };
    return buildChatRows(inputs);
}

// The minute must lie in 0 to 59, as it goes straight into a QTime; different minutes give
// messages a definite order in time.
ChatMessage bubbleMessage(const QString& id, const QString& body, int minute) {
    const QString at = QDateTime(QDate(2025, 3, 10), QTime(9, minute), Qt::UTC).toString(Qt::ISODate);
    return ChatMessage(id, "c1", "ada", body, at);
}

// Where in the row's own coordinates a bubble built from this row has a hit of `kind`.
std::optional<QPoint> pointOfHit(const ChatListRow& row, int width, BubbleHit::Kind kind) {
    // A separate bubble, not the one the renderer under test holds, so the answer depends on the
    // row alone.
    MessageBubble bubble(row.message, BubbleRowRenderer::contextOf(row));
    const int height = int(bubble.layout(width));
    // Scans every second pixel, top to bottom and then left to right, so the result is the topmost
    // sampled hit, and a target only one pixel wide or high could be missed.
    for (int y = 0; y < height; y += 2)
        for (int x = 0; x < width; x += 2)
            if (bubble.hitTest(QPointF(x, y)).kind == kind)
                return QPoint(x, y);
    return std::nullopt;
}

class BubbleRowRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        list.setRenderer(&renderer);
        // Passes a change that starts inside the renderer on to the list, which then invalidates
        // the row with that key.
        QObject::connect(&renderer, &BubbleRowRenderer::rowChanged, &list, &MessageListView::invalidateRow);
        list.resize(800, 600);
        list.show();
    }

    // Declared before the list, so it is destroyed after it: the list is given a pointer to this
    // renderer and must not outlive it.
    BubbleRowRenderer renderer;
    MessageListView list;
};

} // namespace

TEST_F(BubbleRowRendererTest, AClickOnASpoilerRevealsItInTheList) {
    list.setRows(bubbleRowsOf({bubbleMessage("m1", "the answer is ||forty-two||", 0)}));
    const std::optional<QRect> content = list.contentRect("m1");
    ASSERT_TRUE(content);
    const std::optional<QPoint> spoiler = pointOfHit(list.rows().first(), content->width(), BubbleHit::Kind::spoiler);
    ASSERT_TRUE(spoiler) << "the bubble draws a hidden spoiler";
    // The spoiler's point is relative to the row's content, while the click and the renderer's hit
    // test take list coordinates.
    const QPoint inList = content->topLeft() + *spoiler;
    const std::optional<RowHit> before = renderer.hitTest(list.rows().first(), *content, inList);
    ASSERT_TRUE(before);
    EXPECT_EQ(before->cursor, Qt::PointingHandCursor);

    QTest::mouseClick(&list, Qt::LeftButton, {}, inList);

    // The content rectangle is asked for again because the click may have changed the layout.
    // Either no hit or a hit with another cursor passes.
    const std::optional<RowHit> after = renderer.hitTest(list.rows().first(), *list.contentRect("m1"), inList);
    EXPECT_FALSE(after && after->cursor == Qt::PointingHandCursor) << "a shown spoiler is plain text";
}

TEST_F(BubbleRowRendererTest, ASendThatFailsLaterShowsItsRetryMark) {
    ChatMessage message = bubbleMessage("m1", "on its way", 0);
    message.isPending = true;
    list.setRows(bubbleRowsOf({message}));
    const int width = list.contentRect("m1")->width();
    ASSERT_FALSE(pointOfHit(list.rows().first(), width, BubbleHit::Kind::retry));

    // The id stays "m1", so the second setRows brings the same key with only the flags changed.
    message.isPending = false;
    message.isFailed = true;
    list.setRows(bubbleRowsOf({message}));
    const ChatListRow& failed = list.rows().first();
    const std::optional<QPoint> retry = pointOfHit(failed, width, BubbleHit::Kind::retry);
    ASSERT_TRUE(retry) << "a failed send offers a retry";
    const QRect content = *list.contentRect("m1");
    // The point was found on a new bubble; the renderer has to report a hit there too.
    EXPECT_TRUE(renderer.hitTest(failed, content, content.topLeft() + *retry))
        << "the cached bubble of the pending row was replaced";
}

TEST_F(BubbleRowRendererTest, SelectionAcrossBubblesCopiesEachBody) {
    list.setRows(bubbleRowsOf({bubbleMessage("m1", "first words", 0), bubbleMessage("m2", "second words", 1)}));
    const ChatListRow* older = nullptr;
    const ChatListRow* newer = nullptr;
    // Sorts the two rows by key, so the test doesn't lean on their order in the list.
    for (const ChatListRow& row : list.rows())
        (row.key == "m1" ? older : newer) = &row;
    ASSERT_TRUE(older && newer);

    // Runs from the start of the older body to the full length of the newer one, so both are
    // selected whole.
    list.selectRange("m1", 0, "m2", renderer.textLength(*newer));

    const QString copied = list.selectedText();
    EXPECT_TRUE(copied.contains("first words")) << copied.toStdString();
    EXPECT_TRUE(copied.contains("second words")) << copied.toStdString();
    // The copy reads oldest first, although the rows are held newest first.
    EXPECT_LT(copied.indexOf("first words"), copied.indexOf("second words"));
}

namespace {

// The row's content as a renderer paints it.
QImage paintedRow(MessageRowRenderer& renderer, const ChatListRow& row, int width) {
    QImage image(width, renderer.heightForWidth(row, width), QImage::Format_RGB32);
    // A new QImage has undefined pixels; without the fill, two equal paintings could differ
    // wherever the row leaves the background untouched.
    image.fill(Qt::black);
    QPainter painter(&image);
    renderer.paint(painter, image.rect(), row, {});
    return image;
}

} // namespace

TEST_F(BubbleRowRendererTest, AReactionChangeRedrawsTheStripAndTheRowHeightAsANewBubbleWould) {
    const QList<ChatMessage> messages{bubbleMessage("m1", "a message with *some* text\nover two lines", 0),
                                      bubbleMessage("m2", "the newest", 1)};
    list.setRows(bubbleRowsOf(messages));
    // Lets the list handle its pending events with no reactions on the row, before the first step
    // changes it.
    QCoreApplication::processEvents();
    const auto reaction = [](const char* emoji, int count, Json users) {
        return Json{{"emoji", emoji}, {"count", count}, {"user_ids", std::move(users)}};
    };
    struct Step {
        const char* name;
        Json reactions;
        std::optional<QString> firstEmoji; // the chip the strip starts with; none without a strip
    };
    // The order matters: each step replaces the row left by the one before, so the same renderer
    // goes from no strip to one chip, a wider chip, two chips and back to none.
    const QList<Step> steps = {
        {"a first reaction", Json::array({reaction("👍", 1, Json::array({"u1"}))}), QStringLiteral("👍")},
        {"its count grows wider", Json::array({reaction("👍", 12345, Json::array({"u1", "u2"}))}), QStringLiteral("👍")},
        {"a second emoji", Json::array({reaction("🎉", 2, Json::array({"u2"})), reaction("👍", 1, Json::array({"u1"}))}), QStringLiteral("🎉")},
        {"the last one taken back", Json::array(), std::nullopt},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const ChatListRow row = bubbleRowsOf(messages, {{"m1", step.reactions}})[1];
        ASSERT_EQ(row.key, "m1");
        list.replaceRow(list.indexOf("m1"), row);
        QCoreApplication::processEvents();
        const QRect content = *list.contentRect("m1");
        // Has seen no earlier step, so its height and pixels are those of a newly built bubble.
        BubbleRowRenderer fresh;
        EXPECT_EQ(content.height(), fresh.heightForWidth(row, content.width()));
        EXPECT_EQ(paintedRow(renderer, row, content.width()), paintedRow(fresh, row, content.width()));
        std::optional<RowHit> chip;
        // Both loops stop at the first reaction found, which is the leftmost chip of the strip's
        // top line: 🎉 in the third step, where it is listed before 👍.
        for (int y = content.top(); y < content.bottom() && !chip; y += 2)
            for (int x = content.left(); x < content.right() && !chip; x += 2)
                if (const std::optional<RowHit> hit = renderer.hitTest(list.rows()[list.indexOf("m1")], content, {x, y});
                    hit && hit->target == RowHit::Target::reaction)
                    chip = hit;
        // With no chip found this compares an empty optional, which matches only the last step.
        EXPECT_EQ(chip ? std::optional(chip->value) : std::nullopt, step.firstEmoji);
    }
}
