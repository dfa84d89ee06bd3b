/*
 * Seeds a pinned message before the home is shown, opens the pins panel from the chat header,
 * jumps from the pin to its message and closes the panel again. Each click is followed by a poll,
 * because the panel loads and the chat moves through the event loop.
 */
#include "features/chat/widgets/chat_view.h"
#include "features/chat/widgets/pinned_messages_panel.h"
#include "tests/features/home/screens/signed_in_home_fixture.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::waitUntil;

namespace {

class HomePinnedTest : public belmiq::testing::SignedInHomeTest {};

// The chat header's pins button opens the channel's own panel beside the chat; a pin's jump
// brings its message into view and flashes it.
TEST_F(HomePinnedTest, ThePinsButtonOpensTheChannelsPanelAndAPinJumpsToItsMessage) {
    const QString pinned = seedMessage("c1", "the meeting is at noon", {{"is_pinned", true}});
    for (int i = 0; i < 5; ++i)
        seedMessage("c1", QStringLiteral("chatter %1").arg(i));
    ASSERT_TRUE(showHome());
    auto* pins = gate->findChild<QAbstractButton*>("chat_pins_button");
    ASSERT_TRUE(pins && waitUntil([&] { return pins->isVisible(); }));
    QTest::mouseClick(pins, Qt::LeftButton);
    PinnedMessagesPanel* panel = nullptr;
    // The poll leaves its result in `panel` for the steps below, so it also waits for loading to
    // end: counting the pins earlier could find none.
    ASSERT_TRUE(waitUntil([&] {
        panel = gate->findChild<PinnedMessagesPanel*>("pinned_c1");
        return panel && panel->isVisible() && !panel->isLoading();
    }));
    ASSERT_EQ(panel->serverPins()->size(), 1);
    // The condition never holds, so this just lets the event loop run for 20 ms.
    waitUntil([] { return false; }, 20);
    auto* jump = panel->findChild<QWidget*>("pin_" + pinned)->findChild<QToolButton*>("pin_jump");
    ASSERT_TRUE(jump);
    QTest::mouseClick(jump, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] {
        ChatView* chat = centre().chatView();
        return chat && chat->channelId() == "c1" && chat->highlightedId() == pinned;
    }));

    QTest::mouseClick(
        gate->findChild<PinnedMessagesPanel*>("pinned_c1")->findChild<QToolButton*>("pinned_close"),
        Qt::LeftButton);
    // The panel must leave the widget tree, as findChild would still find a hidden one.
    EXPECT_TRUE(waitUntil([&] { return !gate->findChild<PinnedMessagesPanel*>(); }));
}

} // namespace
