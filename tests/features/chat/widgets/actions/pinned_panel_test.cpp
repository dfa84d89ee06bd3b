/*
 * Drives the pinned messages panel and a thread's header buttons as a user would, against a
 * devserver whose state the tests write and read directly. Pins are put into that state before a
 * panel is built, the panel then loads them asynchronously, and the tests wait for loading to
 * finish before they look at cards by object name. The thread tests go the other way: they click a
 * button, wait for the request to finish, and compare the button with the server's record of the
 * thread.
 */
#include "core/l10n/translations.h"
#include "features/chat/widgets/pinned_messages_panel.h"
#include "tests/features/chat/chat_view_fixture.h"
#include "tests/support/theme_switch_check.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

namespace belmiq {
namespace {

using testing::waitUntil;

class PinnedPanelTest : public testing::ChatViewFixture {
protected:
    // Writes the message into the server's state without a request, so it has to run before the
    // panel under test loads. The sequence number is taken and advanced in one step, and the id is
    // built from it: 7 gives "m-7" and leaves 8 for the next call.
    QString storePin(const QString& content, bool pinned, bool deleted = false) {
        devserver::MessageState& stored = state().messages;
        const qint64 seq = stored.nextSeq++;
        const QString id = QStringLiteral("m-%1").arg(seq);
        Json message = {{"id", id},
                        {"channel_id", "c1"},
                        {"author_id", "u-bob"},
                        {"content", content},
                        {"created_at", devserver::nextTimestamp()},
                        {"is_pinned", pinned}};
        // The field is left out for live messages rather than set to null. A deleted message can
        // still be pinned, which is the case the panel has to show with a placeholder.
        if (deleted)
            message["deleted_at"] = devserver::nextTimestamp();
        stored.messages.push_back({seq, message});
        return id;
    }
    // Gives the message ids of the cards in the current tab, read back from object names:
    // "pin_m-7" becomes "m-7" once the four characters of the prefix are cut off.
    static QStringList cardsOf(PinnedMessagesPanel& panel) {
        QStringList ids;
        // QLabel derives from QFrame, so each card's "pin_text" label turns up in this search and
        // has to be excluded by name. Visibility is asked relative to the panel, so the panel
        // itself need not be on screen.
        for (QFrame* card : panel.findChildren<QFrame*>())
            if (card->objectName().startsWith("pin_") && card->objectName() != "pin_text" &&
                card->isVisibleTo(&panel))
                ids << card->objectName().mid(4);
        return ids;
    }
};

// The panel stays open while the brightness is changed in the settings.
TEST_F(PinnedPanelTest, ItsHeaderAndCardsFollowABrightnessSwitch) {
    storePin("a pinned plan", true);
    storePin("", true, true);
    testing::expectPartsFollowTheBrightness({{"the pinned panel's header, tabs and cards",
                                              [this] {
                                                  // The raw pointer stays usable after ownership moves
                                                  // into the returned holder, which knows the panel
                                                  // only as a QWidget and could not be asked
                                                  // isLoading().
                                                  auto* panel = new PinnedMessagesPanel("c1", messages);
                                                  auto shown = testing::shownAt(std::unique_ptr<QWidget>(panel),
                                                                                {PinnedMessagesPanel::kWidth, 500});
                                                  EXPECT_TRUE(waitUntil([&] { return !panel->isLoading(); }));
                                                  // The condition never holds, so this simply keeps
                                                  // waiting for the short limit and lets work queued
                                                  // by the load finish before the widget is handed
                                                  // over.
                                                  waitUntil([] { return false; }, 20);
                                                  return shown;
                                              },
                                              QString()}});
}

TEST_F(PinnedPanelTest, TheTwoTabsListTheChannelsPinsAndTheUsersOwnWithJumps) {
    const QString plain = storePin("a pinned plan", true);
    const QString gone = storePin("", true, true);
    const QString longOne = storePin(QString("word ").repeated(200), true);
    // Not pinned in the channel, but listed among the user's own pins below, so the two tabs have
    // no message in common and a mix-up between them would show.
    const QString mine = storePin("only mine", false);
    state().messages.personalPins[userId()] = QStringList{mine};

    PinnedMessagesPanel panel("c1", messages);
    panel.resize(PinnedMessagesPanel::kWidth, 600);
    panel.show();
    EXPECT_TRUE(panel.isLoading());
    EXPECT_TRUE(panel.findChild<QWidget*>("pinned_loading"));
    panel.setTab(1); // still loading: the spinner stays
    EXPECT_TRUE(panel.findChild<QWidget*>("pinned_loading"));
    panel.setTab(0);
    ASSERT_TRUE(waitUntil([&] { return !panel.isLoading(); }));
    waitUntil([] { return false; }, 20);
    // Cards come in the order the messages were stored, and the user's own pin is absent.
    EXPECT_EQ(cardsOf(panel), (QStringList{plain, gone, longOne}));

    QWidget* deleted = panel.findChild<QWidget*>("pin_" + gone);
    EXPECT_EQ(deleted->findChild<QLabel*>("pin_text")->text(), l10n::tr("message_deleted"));
    // There is nothing to jump to for a deleted message, so its card has no such button.
    EXPECT_FALSE(deleted->findChild<QToolButton*>("pin_jump"));
    // Two line breaks at most means three lines. The text is 1000 characters long, so it must be
    // cut, and the ellipsis checked next shows that it was.
    EXPECT_LE(panel.findChild<QWidget*>("pin_" + longOne)->findChild<QLabel*>("pin_text")->text().count('\n'),
              2);
    EXPECT_TRUE(
        panel.findChild<QWidget*>("pin_" + longOne)->findChild<QLabel*>("pin_text")->text().endsWith(u'…'));

    QSignalSpy jumps(&panel, &PinnedMessagesPanel::jumpRequested);
    QTest::mouseClick(panel.findChild<QWidget*>("pin_" + plain)->findChild<QToolButton*>("pin_jump"),
                      Qt::LeftButton);
    ASSERT_EQ(jumps.count(), 1);
    EXPECT_EQ(jumps[0], (QVariantList{"c1", plain}));

    QTest::mouseClick(panel.findChild<QWidget*>("pinned_tab_mine"), Qt::LeftButton);
    waitUntil([] { return false; }, 20);
    EXPECT_EQ(panel.tab(), 1);
    EXPECT_EQ(cardsOf(panel), QStringList{mine});
}

TEST_F(PinnedPanelTest, AChannelWithoutPinsSaysSo) {
    // Nothing is stored for this channel, so the load ends with an empty list and the panel shows
    // its notice instead of cards.
    PinnedMessagesPanel panel("c2", messages);
    panel.show();
    ASSERT_TRUE(waitUntil([&] { return !panel.isLoading(); }));
    EXPECT_TRUE(panel.findChild<QLabel*>("no_pinned_messages"));
}

} // namespace
} // namespace belmiq

namespace belmiq {
namespace {

class ThreadActionButtonsTest : public testing::ChatViewFixture {
protected:
    // The returned reference points into the server's own record, so a test that holds it sees
    // what later requests change.
    Json& addThread() {
        state().channels.channels.push_back({{"id", "t1"},
                                             {"name", "plans"},
                                             {"type", "text"},
                                             {"visibility", "public"},
                                             {"position", 9},
                                             {"topic", ""},
                                             {"parent_channel_id", "c1"},
                                             {"thread_creator_id", "u-bob"},
                                             {"is_pinned", false}});
        return *state().channels.find("t1");
    }
    // The close callback counts through the given pointer, so the counter must outlive the view.
    std::unique_ptr<ChatView> openThread(int* closed) {
        ChatViewParams params;
        params.channel = {{"id", "t1"},
                          {"name", "plans"},
                          {"type", "text"},
                          {"parent_channel_id", "c1"},
                          {"is_pinned", false}};
        // Tells only the view that the user may manage the thread. The server decides by its own
        // rights, which is how the test gets a visible button whose request is refused.
        params.canManageThread = true;
        params.onThreadClosed = [closed] { ++*closed; };
        auto view = showView(std::move(params));
        // A fatal assertion cannot be used in a function that returns a value, so a failed load is
        // recorded here and the view is returned anyway.
        EXPECT_TRUE(waitUntil([&] { return !view->isLoading(); }));
        return view;
    }
};

TEST_F(ThreadActionButtonsTest, AManagerPinsAndClosesTheThreadFromItsHeaderAndARefusalChangesNothing) {
    Json& thread = addThread();
    int closed = 0;
    auto view = openThread(&closed);
    QToolButton* pin = view->findChild<QToolButton*>("thread_pin_button");
    ASSERT_TRUE(pin);
    EXPECT_EQ(pin->toolTip(), l10n::tr("pin_thread"));
    // Without the right the server says no: the bookmark stays outlined.
    QTest::mouseClick(pin, Qt::LeftButton);
    // Waiting for the request alone is not enough: until the answer is in, the tooltip would be
    // unchanged even if the refusal were handled wrongly.
    ASSERT_TRUE(waitUntil([&] {
        return requests("PATCH /threads/t1/pin") == 1 && config.communityApi()->requestsInFlight() == 0;
    }));
    EXPECT_EQ(pin->toolTip(), l10n::tr("pin_thread"));
    EXPECT_EQ(thread["is_pinned"], false);

    // The same button is clicked again once the server allows it, which also shows that the
    // refusal did not leave it stuck.
    grant(0x8);
    QTest::mouseClick(pin, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return pin->toolTip() == l10n::tr("unpin_thread"); }));
    EXPECT_EQ(thread["is_pinned"], true);

    QTest::mouseClick(view->findChild<QToolButton*>("thread_close_button"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return closed == 1; }));
    EXPECT_EQ(thread["is_archived"], true);
}

} // namespace
} // namespace belmiq
