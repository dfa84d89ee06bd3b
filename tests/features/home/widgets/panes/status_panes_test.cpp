/*
 * Checks the panes that replace the normal content when a server or the core cannot be used:
 * removed, offline, without channels, suspended, unreachable or absent. Each test builds a pane
 * from a state, compares its texts, clicks its buttons and counts the signals with spies. Several
 * tests then change the state of a living pane through a setter and check that texts and buttons
 * follow. Panes are shown before clicking, since a hidden button does not react.
 */
#include "features/home/widgets/panes/kicked_banned_pane.h"
#include "features/home/widgets/panes/server_status_panes.h"
#include "tests/support/case_name.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace belmiq;
using belmiq::testing::NamedCase;

namespace {

// Clicks a pane's button the way a user would: only a shown, enabled button reacts.
void click(QPushButton* button) {
    QTest::mouseClick(button, Qt::LeftButton);
}

// One removal and what the pane must say about it. The record is a map in which "reason" tells a
// ban from a kick and "ban_reason" holds the optional explanation.
struct KickBanCase {
    const char* name;
    RemovalRecord record;
    bool selfHosted;
    const char* title;
    const char* detail;
    const char* removeLabel;
};

class KickedBannedPaneTest : public ::testing::TestWithParam<KickBanCase> {};

TEST_P(KickedBannedPaneTest, SaysWhatHappenedAndOffersTheRemoval) {
    const KickBanCase& c = GetParam();
    KickedBannedPane pane(c.record, c.selfHosted);
    // Needed for the check on the primary button too: a child of a window that is not shown is
    // never visible, so without this line that check would pass for any pane.
    pane.show();
    EXPECT_EQ(pane.title(), QString::fromUtf8(c.title));
    EXPECT_EQ(pane.detail(), QString::fromUtf8(c.detail));
    EXPECT_EQ(pane.destructive()->text(), QString::fromUtf8(c.removeLabel));
    EXPECT_FALSE(pane.primary()->isVisible());

    QSignalSpy removed(&pane, &KickedBannedPane::removeRequested);
    click(pane.destructive());
    EXPECT_EQ(removed.size(), 1);
}

const char* const kBanDesc = "You have been banned from this server. You can no longer access it.";
const char* const kKickDesc = "You have been kicked from this server. You can rejoin if you receive a new invite.";

// The reason is appended after a blank line, and only for a ban: the kick row carries "spam" as
// well and must still give the plain text. An empty record falls back to a kick. A self-hosted
// server changes the button's label but not the description.
INSTANTIATE_TEST_SUITE_P(
    Table, KickedBannedPaneTest,
    ::testing::Values(
        KickBanCase{"ban with a reason", {{"reason", "ban"}, {"ban_reason", "spam"}}, false, "You have been banned",
                    "You have been banned from this server. You can no longer access it.\n\nReason: spam",
                    "Remove from list"},
        KickBanCase{"ban without a reason", {{"reason", "ban"}}, false, "You have been banned", kBanDesc,
                    "Remove from list"},
        KickBanCase{"a kick never shows a reason", {{"reason", "kick"}, {"ban_reason", "spam"}}, false,
                    "You have been kicked", kKickDesc, "Remove from list"},
        KickBanCase{"a record without a reason is a kick", {}, false, "You have been kicked", kKickDesc,
                    "Remove from list"},
        KickBanCase{"self hosted servers are forgotten", {{"reason", "ban"}}, true, "You have been banned", kBanDesc,
                    "Forget this server"}),
    NamedCase{});

TEST(SidebarKickedBannedNoticeTest, ShowsTheBanReasonAndAlwaysRemovesFromTheList) {
    // Takes only the record and no self-hosted flag, so the button has one label in both cases.
    SidebarKickedBannedNotice ban({{"reason", "ban"}, {"ban_reason", "spam"}});
    ban.show();
    EXPECT_EQ(ban.title(), QStringLiteral("You have been banned"));
    EXPECT_EQ(ban.reasonText(), QStringLiteral("Reason: spam"));
    EXPECT_EQ(ban.removeButton()->text(), QStringLiteral("Remove from list"));
    QSignalSpy removed(&ban, &SidebarKickedBannedNotice::removeRequested);
    click(ban.removeButton());
    EXPECT_EQ(removed.size(), 1);

    // Not shown, because only texts are read here and no button is clicked.
    SidebarKickedBannedNotice kick({{"reason", "kick"}, {"ban_reason", "spam"}});
    EXPECT_EQ(kick.title(), QStringLiteral("You have been kicked"));
    EXPECT_TRUE(kick.reasonText().isEmpty());
}

TEST(ServerOfflinePaneTest, RetriesAndRemovesButNotWhileTheRemovalRuns) {
    ServerOfflinePane pane(false);
    pane.show();
    EXPECT_EQ(pane.title(), QStringLiteral("Server is offline"));
    QSignalSpy retried(&pane, &ServerOfflinePane::retryRequested);
    QSignalSpy removed(&pane, &ServerOfflinePane::removeRequested);

    click(pane.primary());
    EXPECT_EQ(retried.size(), 1);

    // The same click is made twice, first disabled and then enabled, so the silence of the first
    // is down to the setter and not to a click that missed.
    pane.setRemoveEnabled(false);
    click(pane.destructive());
    EXPECT_EQ(removed.size(), 0);
    pane.setRemoveEnabled(true);
    click(pane.destructive());
    EXPECT_EQ(removed.size(), 1);
}

TEST(NoChannelPaneTest, OnlyManagersAreOfferedTheFirstChannel) {
    NoChannelPane pane(false);
    pane.show();
    EXPECT_EQ(pane.detail(), QStringLiteral("Nobody has created a channel on this server yet. An admin has to add one."));
    EXPECT_FALSE(pane.primary()->isVisible());

    // Changes the living pane, which must swap its text and bring up the button that it hid
    // before.
    pane.setCanManage(true);
    EXPECT_EQ(pane.detail(), QStringLiteral("Create the first channel to start talking here."));
    // Stops the test if the button is still hidden, since the click below would then do nothing
    // and the signal count would be a misleading failure.
    ASSERT_TRUE(pane.primary()->isVisible());
    EXPECT_EQ(pane.primary()->text(), QStringLiteral("Create Channel"));
    QSignalSpy create(&pane, &NoChannelPane::createChannelRequested);
    click(pane.primary());
    EXPECT_EQ(create.size(), 1);
}

TEST(SuspendedPaneTest, NamesTheDeletionDateAndStartsOneExportAtATime) {
    HostingStatus status;
    status.status = QStringLiteral("suspended");
    // No deletion date is set yet, so the text has to do without one. The second argument tells
    // whether an export is being prepared.
    SuspendedPane undated(status, false);
    EXPECT_EQ(undated.detail(), QStringLiteral("Stopped, and not reachable. Your data is kept, and resubscribing "
                                               "brings it back immediately."));

    status.deleteAfter = QDateTime(QDate(2027, 3, 9), QTime(10, 0));
    SuspendedPane pane(status, true);
    pane.show();
    // Only the year and the words before the date are compared, which leaves the format of the
    // date itself open.
    EXPECT_TRUE(pane.detail().contains(QStringLiteral("2027"))) << pane.detail().toStdString();
    EXPECT_TRUE(pane.detail().startsWith(QStringLiteral("Stopped, and not reachable. Your data is kept until ")));
    QSignalSpy download(&pane, &SuspendedPane::downloadDataRequested);
    QSignalSpy bringBack(&pane, &SuspendedPane::bringBackRequested);

    // While an export is being prepared the button says so and starts nothing.
    EXPECT_EQ(pane.secondary()->text(), QStringLiteral("Preparing export..."));
    click(pane.secondary());
    EXPECT_EQ(download.size(), 0);

    // Passing false ends the preparing state: the label changes back and the same button now emits
    // its signal.
    pane.setStatus(status, false);
    EXPECT_EQ(pane.secondary()->text(), QStringLiteral("Download my data"));
    click(pane.secondary());
    EXPECT_EQ(download.size(), 1);
    click(pane.primary());
    EXPECT_EQ(bringBack.size(), 1);
}

TEST(CoreUnreachablePaneTest, ExplainsTheFailureAndOffersRetryAndSelfHosting) {
    // The last field is the host. Left empty it means that no core is configured, which gets a
    // text of its own.
    CoreUnreachablePane pane(CoreHealthState{CoreReachability::unreachable, std::nullopt, QString()});
    pane.show();
    const QString hint = QStringLiteral("\n\nBelmiq accounts, DMs and friends need this connection.");
    EXPECT_TRUE(pane.detail().contains(hint)) << pane.detail().toStdString();
    // Kept for comparison, because setHealth below rewrites the detail in place.
    const QString unconfigured = pane.detail();

    pane.setHealth(CoreHealthState{CoreReachability::unreachable, std::nullopt, QStringLiteral("core.example")});
    EXPECT_NE(pane.detail(), unconfigured); // a configured host that does not answer reads differently
    EXPECT_TRUE(pane.detail().contains(hint));

    QSignalSpy retry(&pane, &CoreUnreachablePane::retryRequested);
    QSignalSpy selfHost(&pane, &CoreUnreachablePane::useSelfHostedRequested);
    // Both buttons are clicked before the counts are read, so a button wired to the wrong signal
    // would show up as a count of 2 or 0.
    click(pane.primary());
    click(pane.secondary());
    EXPECT_EQ(retry.size(), 1);
    EXPECT_EQ(selfHost.size(), 1);
    EXPECT_EQ(pane.secondary()->text(), QStringLiteral("Use your own server"));
}

TEST(ServerPanesTest, ChannelsFailedAndNoServersOfferTheirWaysOut) {
    // The flag marks a self-hosted server, which is why the button speaks of forgetting it.
    ChannelsFailedPane failed(true);
    failed.show();
    EXPECT_EQ(failed.destructive()->text(), QStringLiteral("Forget this server"));
    QSignalSpy retry(&failed, &ChannelsFailedPane::retryRequested);
    QSignalSpy removed(&failed, &ChannelsFailedPane::removeRequested);
    click(failed.primary());
    click(failed.destructive());
    EXPECT_EQ(retry.size(), 1);
    EXPECT_EQ(removed.size(), 1);

    NoServersPane none;
    none.show();
    EXPECT_EQ(none.title(), QStringLiteral("No servers yet"));
    QSignalSpy discover(&none, &NoServersPane::discoverRequested);
    click(none.primary());
    EXPECT_EQ(discover.size(), 1);
}

} // namespace
