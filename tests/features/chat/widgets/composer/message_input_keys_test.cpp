/*
 * Checks which keys the composer's field takes for itself, which go to an open suggestion list and
 * which send or edit. A table of cases runs against a fake list that counts calls, with a second,
 * shut list registered ahead of it to show that closed lists are passed over. Plain fixture tests
 * then cover losing focus and two sends, one with a reply target and one without.
 */
#include "features/chat/widgets/composer/composer_list_overlay.h"
#include "tests/features/chat/widgets/composer/composer_fixture.h"
#include "tests/support/case_name.h"

#include <QKeyEvent>
#include <QTest>

using namespace belmiq;

using belmiq::testing::ComposerTest;

namespace {

// A suggestion list that remembers what the keys did to it.
struct FakeList : ComposerListOverlay {
    bool open = false;
    int rows = 0;
    int selected = 0;
    int picks = 0;
    int closes = 0;

    bool isOpen() const override { return open; }
    int rowCount() const override { return rows; }
    // Adding rows keeps the sum from going negative: from 0 with step -1 and 3 rows it gives 2. It
    // must not be called with no rows, as the modulo would then divide by zero.
    void moveSelection(int step) override { selected = (selected + step + rows) % rows; }
    // Counts without writing text or closing, so a case's textAfter shows what the field itself
    // did with the key.
    void pickSelected() override { ++picks; }
    void close() override { ++closes; }
};

// none is a shut list, withRows an open one with three rows, and empty an open one with nothing to
// pick.
enum class List { none, withRows, empty };

struct KeyCase {
    const char* name;
    QString text;
    List list;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    // Sends the press as the auto-repeat of a held key.
    bool repeat;
    // What should follow.
    int sends;
    int editLast;
    QString textAfter;
    int selectedAfter = 0; // the list starts on its first of three rows
    int picks = 0;
    int closes = 0;
};

class ComposerKeyMap : public belmiq::testing::ComposerTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(ComposerKeyMap, TakesTheKeyAsTheMapSays) {
    const KeyCase& c = GetParam();
    FakeList list;
    list.open = c.list != List::none;
    list.rows = c.list == List::withRows ? 3 : 0;
    FakeList closedList; // a list ahead of it that is shut gets no keys
    // Order matters: the shut list comes first, so the field has to look past it to reach the open
    // one.
    field()->setListOverlays({&closedList, &list});
    field()->setText(c.text);
    int editLast = 0;
    QObject::connect(input, &MessageInput::editLastOwnMessageRequested, [&] { ++editLast; });

    if (c.repeat) {
        // QTest::keyClick has no way to mark a press as auto-repeat, so the event is built by hand
        // with its last argument true. sendEvent delivers it before returning, and the local event
        // may then go.
        QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers, QString(), true);
        QApplication::sendEvent(field(), &press);
    } else {
        QTest::keyClick(field(), c.key, c.modifiers);
    }

    EXPECT_EQ(requests.size(), c.sends);
    EXPECT_EQ(editLast, c.editLast);
    EXPECT_EQ(field()->text(), c.textAfter);
    EXPECT_EQ(list.selected, c.selectedAfter);
    EXPECT_EQ(list.picks, c.picks);
    EXPECT_EQ(list.closes, c.closes);
    EXPECT_EQ(closedList.picks + closedList.closes + closedList.selected, 0);
    field()->setListOverlays({}); // the lists go before the field
}

const Qt::KeyboardModifiers kNone = Qt::NoModifier;
const QString kHi = QStringLiteral("hi");

// Enter sends on a fresh Key_Return without modifiers; with Shift, from the keypad or on repeat it
// breaks the line. An open list without rows leaves Enter to send, yet still keeps Up from editing
// the last message. Cases that stop before the last fields keep their defaults of 0, meaning that
// the list was not touched.
INSTANTIATE_TEST_SUITE_P(
    Cases, ComposerKeyMap,
    ::testing::Values(
        KeyCase{"Enter sends", kHi, List::none, Qt::Key_Return, kNone, false, 1, 0, ""},
        KeyCase{"Shift Enter breaks the line", kHi, List::none, Qt::Key_Return, Qt::ShiftModifier, false, 0, 0, "hi\n"},
        KeyCase{"keypad Enter is the field's", kHi, List::none, Qt::Key_Enter, Qt::KeypadModifier, false, 0, 0, "hi\n"},
        KeyCase{"a held Enter repeats into the field", kHi, List::none, Qt::Key_Return, kNone, true, 0, 0, "hi\n"},
        KeyCase{"Up on an empty field edits the last message", "", List::none, Qt::Key_Up, kNone, false, 0, 1, ""},
        KeyCase{"Up with text moves the caret", kHi, List::none, Qt::Key_Up, kNone, false, 0, 0, kHi},
        KeyCase{"Up on an empty field with a list open but no rows", "", List::empty, Qt::Key_Up, kNone, false, 0, 0, ""},
        KeyCase{"a held Up is the field's", "", List::none, Qt::Key_Up, kNone, true, 0, 0, ""},
        KeyCase{"Up in a list wraps to the last row", "", List::withRows, Qt::Key_Up, kNone, false, 0, 0, "", 2},
        KeyCase{"Down in a list moves to the next row", kHi, List::withRows, Qt::Key_Down, kNone, false, 0, 0, kHi, 1},
        KeyCase{"Enter in a list picks its row", kHi, List::withRows, Qt::Key_Return, kNone, false, 0, 0, kHi, 0, 1},
        KeyCase{"Tab in a list picks its row", kHi, List::withRows, Qt::Key_Tab, kNone, false, 0, 0, kHi, 0, 1},
        KeyCase{"Escape closes a list", kHi, List::withRows, Qt::Key_Escape, kNone, false, 0, 0, kHi, 0, 0, 1},
        KeyCase{"Escape without a list does nothing", kHi, List::none, Qt::Key_Escape, kNone, false, 0, 0, kHi},
        KeyCase{"Enter with an empty list open sends", kHi, List::empty, Qt::Key_Return, kNone, false, 1, 0, ""},
        KeyCase{"a letter with a list open is typed", kHi, List::withRows, Qt::Key_A, kNone, false, 0, 0, "hia"}),
    belmiq::testing::NamedCase());

// Only the open list gets close(); the shut one must not be called a second time.
TEST_F(ComposerTest, LeavingTheFieldClosesItsOpenLists) {
    FakeList open;
    open.open = true;
    open.rows = 2;
    FakeList shut;
    field()->setListOverlays({&open, &shut});
    field()->clearFocus();
    EXPECT_EQ(open.closes, 1);
    EXPECT_EQ(shut.closes, 0);
    field()->setListOverlays({});
}

TEST_F(ComposerTest, EachKeyPressOfEnterSendsOnceAndTheHostSeesTheReplyTarget) {
    // The excerpt has a line break in it, but the request carries just the message id of the
    // reply.
    input->setReply(ComposerReply{QStringLiteral("m-7"), QStringLiteral("Ada"), QStringLiteral("first\nline")});
    QTest::keyClicks(field(), QStringLiteral("hello"));
    QTest::keyClick(field(), Qt::Key_Return);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].text, "hello");
    EXPECT_EQ(requests[0].replyToMessageId, QString("m-7"));
    EXPECT_FALSE(requests[0].asFile);
    EXPECT_EQ(field()->text(), "");
    EXPECT_TRUE(field()->hasFocus());

    // Clears the target, so the next request must hold std::nullopt. That send goes through the
    // button, to show that it takes the same path as Enter.
    input->setReply(std::nullopt);
    QTest::keyClicks(field(), QStringLiteral("again"));
    QTest::mouseClick(part<QWidget>("composer_send"), Qt::LeftButton);
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[1].replyToMessageId, std::nullopt);
}

} // namespace
