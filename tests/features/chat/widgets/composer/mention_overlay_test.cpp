/*
 * Types and sets "@" queries in the composer's field and reads what the mention overlay shows,
 * selects and writes back. The fixture hands the input a fixed list of five suggestions; the
 * overlay is then looked up in the window by its object name, and its matches and selected index
 * are compared by name. Keys go to the field and not to the overlay, since the field keeps the
 * focus while the list is open.
 */
#include "features/chat/widgets/composer/mention_overlay.h"
#include "tests/features/chat/widgets/composer/composer_fixture.h"

#include <QTest>

using namespace belmiq;

using belmiq::testing::ComposerTest;

namespace {

class MentionOverlayTest : public ComposerTest {
protected:
    void SetUp() override {
        ComposerTest::SetUp();
        // Three names begin with "ad" and differ in case from the typed query, and one begins with
        // "b"; the tests below count on this order.
        input->setMentionSuggestions({{"everyone", true}, {"Ada", false}, {"Adam", false}, {"Admins", true}, {"bob", false}});
    }
    MentionOverlay* overlay() const { return window->findChild<MentionOverlay*>("mention_overlay"); }
    QStringList shown() const {
        QStringList names;
        for (const MentionSuggestion& match : overlay()->matches())
            names << match.name;
        return names;
    }
    // value() yields an empty name for an index out of range, so a wrong selection fails the
    // comparison instead of stopping the run.
    QString selected() const { return overlay()->matches().value(overlay()->selectedIndex()).name; }
};

TEST_F(MentionOverlayTest, TypingAnAtNameListsTheMatchesAboveTheComposer) {
    QTest::keyClicks(field(), "hello @ad");
    ASSERT_NE(overlay(), nullptr);
    ASSERT_TRUE(overlay()->isVisible());
    EXPECT_EQ(shown(), (QStringList{"Ada", "Adam", "Admins"}));
    const QRect box = input->geometry().adjusted(MessageInput::kBoxInset, MessageInput::kBoxInset, -MessageInput::kBoxInset,
                                                 -MessageInput::kBoxInset);
    // QRect::bottom() is top + height - 1, so the 1 is added back to get the true edge.
    EXPECT_EQ(overlay()->geometry().bottom() + 1, box.top() - MentionOverlay::kGap) << "it grows upwards from the box";
    EXPECT_EQ(overlay()->geometry().left(), box.left());
    EXPECT_EQ(overlay()->width(), box.width());
    EXPECT_EQ(overlay()->height(), MentionOverlay::kHeaderHeight + 3 * MentionOverlay::kRowHeight);

    // The space becomes part of the query instead of ending it, which is why Backspace brings the
    // list back.
    QTest::keyClick(field(), Qt::Key_Space);
    EXPECT_FALSE(overlay()->isVisible()) << "no name begins with \"ad \"";
    QTest::keyClick(field(), Qt::Key_Backspace);
    EXPECT_TRUE(overlay()->isVisible());
    QTest::keyClick(field(), Qt::Key_Escape);
    EXPECT_FALSE(overlay()->isVisible());
    EXPECT_EQ(field()->text(), QStringLiteral("hello @ad")) << "Escape closes without writing";
}

TEST_F(MentionOverlayTest, ArrowsWrapAndEnterOrTabWriteTheNameWithASpace) {
    QTest::keyClicks(field(), "@ad");
    EXPECT_EQ(selected(), QStringLiteral("Ada"));
    QTest::keyClick(field(), Qt::Key_Up);
    EXPECT_EQ(selected(), QStringLiteral("Admins")) << "up from the first wraps to the last";
    // The first Down wraps from the last row back to Ada, the second reaches Adam.
    QTest::keyClick(field(), Qt::Key_Down);
    QTest::keyClick(field(), Qt::Key_Down);
    EXPECT_EQ(selected(), QStringLiteral("Adam"));
    QTest::keyClick(field(), Qt::Key_Return);
    EXPECT_EQ(field()->text(), QStringLiteral("@Adam "));
    EXPECT_EQ(field()->caret(), 6);
    EXPECT_FALSE(overlay()->isVisible());
    EXPECT_TRUE(requests.isEmpty()) << "Enter picked, it did not send";

    // "@B" finds bob whatever the case, and the suggestion's own spelling is written. Tab must be
    // consumed by the list, or it would move the focus away.
    QTest::keyClicks(field(), "and @B");
    QTest::keyClick(field(), Qt::Key_Tab);
    EXPECT_EQ(field()->text(), QStringLiteral("@Adam and @bob "));
    EXPECT_TRUE(field()->hasFocus());
}

TEST_F(MentionOverlayTest, APickReplacesOnlyTheQueryBeforeTheCaret) {
    // The caret at 6 stands right after "@bo". Those three characters become the five of "@bob ",
    // so the caret moves to 8 and the comma stays behind the new space.
    field()->setText(QStringLiteral("hi @bo, see you"), 6);
    ASSERT_TRUE(overlay()->isVisible());
    overlay()->pickAt(0);
    EXPECT_EQ(field()->text(), QStringLiteral("hi @bob , see you"));
    EXPECT_EQ(field()->caret(), 8);
}

TEST_F(MentionOverlayTest, LosingFocusOrHavingNoSuggestionsShowsNothing) {
    QTest::keyClicks(field(), "@a");
    ASSERT_TRUE(overlay()->isVisible());
    field()->clearFocus();
    EXPECT_FALSE(overlay()->isVisible());

    field()->setFocus();
    // Set while the field has focus again, so the empty list is the sole reason left for the
    // overlay to stay hidden.
    input->setMentionSuggestions({});
    field()->setText(QStringLiteral("@a"));
    EXPECT_FALSE(overlay()->isVisible()) << "an empty list switches mentions off";
}

} // namespace
