/*
 * Checks when the taskbar overlay is shown for unread messages and how the direct-message total
 * behind it is fetched. The table-driven cases set up read state, mute levels and a total, call
 * `update()` by hand and compare what a recording overlay was last told with the expected answer.
 * A separate test fetches conversations from the test server and reads the sum back from the
 * shared home state.
 */
#include "core/utils/platform/taskbar_badge.h"
#include "features/home/runtime/unread_badge.h"
#include "tests/features/home/runtime/runtime_fixture.h"
#include "tests/support/case_name.h"

#include <gtest/gtest.h>

namespace belmiq {
namespace {

using testing::awaitTask;
using testing::NamedCase;
using testing::RuntimeTest;
using testing::waitUntil;

class RecordingOverlay : public TaskbarOverlay {
public:
    void setOverlayShown(bool shown) override { this->shown = shown; }
    // Empty until the first call, so a badge that never reports fails the cases expecting false as
    // well as those expecting true.
    std::optional<bool> shown;
};

struct BadgeCase {
    std::string name;
    qint64 dmUnread;
    bool serverUnread;  // a channel of the second server has unread messages
    bool channelMuted;  // that channel is muted
    bool serverMuted;   // the whole server is muted
    bool expectShown;
};

class BadgeTest : public RuntimeTest, public ::testing::WithParamInterface<BadgeCase> {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        setTaskbarOverlay(&overlay);
        badge = std::make_unique<UnreadBadge>(state, *homeServices, *services_);
    }
    void TearDown() override {
        // The overlay is a member of this fixture, so it is unregistered before the fixture goes
        // away.
        setTaskbarOverlay(nullptr);
        RuntimeTest::TearDown();
    }

    std::unique_ptr<UnreadBadge> badge;
    RecordingOverlay overlay;
};

TEST_P(BadgeTest, ShowsForUnreadDirectMessagesOrUnmutedServerChannels) {
    const BadgeCase& c = GetParam();
    // The unread channel belongs to "s2", never to "s1", so a badge that looked only at the first
    // server would fail.
    setServers({serverOf("s1", 0), serverOf("s2", 1)});
    const QString url = communityUrl(1);
    if (c.serverUnread)
        readState.incrementUnreadForServer(url, QStringLiteral("c1"));
    if (c.channelMuted) {
        // The channel's level is the selected community's, so it is set while that one is selected.
        awaitTask(config.setCurrentCommunityBaseUrl(url));
        ASSERT_TRUE(awaitTask(readState.muteChannel(QStringLiteral("c1"))));
    }
    if (c.serverMuted) {
        ASSERT_TRUE(awaitTask(readState.muteServer(url)));
    }
    state.update([&](HomeStateData& data) { data.dmUnreadTotal = c.dmUnread; });
    badge->update();
    EXPECT_EQ(overlay.shown, c.expectShown);
}

// Rows three and six share an unread channel on a muted server. With a direct-message total of 2
// the overlay shows; with 0 the mute wins and it stays off.
INSTANTIATE_TEST_SUITE_P(
    Precedence, BadgeTest,
    ::testing::Values(BadgeCase{"nothing unread", 0, false, false, false, false},
                      BadgeCase{"an unread direct message", 1, false, false, false, true},
                      BadgeCase{"a direct message beats a muted server", 2, true, false, true, true},
                      BadgeCase{"an unread channel of a later server", 0, true, false, false, true},
                      BadgeCase{"only a muted channel is unread", 0, true, true, false, false},
                      BadgeCase{"the server is muted", 0, true, false, true, false}),
    NamedCase{});

TEST_F(RuntimeTest, ADirectMessageTotalIsTheSumOverConversationsAndAFailureKeepsIt) {
    UnreadBadge badge(state, *homeServices, *services_);
    server->account().dmConversations[QString::fromStdString(ownId())] = Json::array({{{"id", "a"}, {"unread_count", 2}, {"participants", Json::array()}},
                                                          {{"id", "b"}, {"unread_count", 3}, {"participants", Json::array()}}});
    awaitTask(badge.fetchDmUnreadCount());
    EXPECT_EQ(state.data().dmUnreadTotal, 5);

    server->account().dmConversationFailures = 1;
    awaitTask(badge.fetchDmUnreadCount());
    // Still 2 + 3 = 5: a fetch that wrote 0 on failure would be caught here.
    EXPECT_EQ(state.data().dmUnreadTotal, 5);
}

} // namespace
} // namespace belmiq
