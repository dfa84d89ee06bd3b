/*
 * Runs the whole signed-in home against a dev server in the same process and checks what the user
 * sees when something changes around them: a ban, edited members, mentions, a server that stops
 * answering, a guest's limits, a finished round or a presence. A case first prepares the server's
 * state, so that the home's first load already meets it, then shows the home. After that it pushes
 * an event, clicks, or lets a second user act, and polls the widgets until the change has come
 * through the event loop. The fixture's helpers find panes, dialogs and member rows for these
 * polls.
 */
#include "core/api/api_config.h"
#include "core/l10n/translations.h"
#include "core/services/activity/activity_service.h"
#include "core/services/mention_patterns_service.h"
#include "core/services/read_state_service.h"
#include "core/services/server_service.h"
#include "core/services/session_record_context.h"
#include "core/utils/debug_print.h"
#include "core/utils/transient_notice.h"
#include "features/auth/widgets/upgrade_account_dialog.h"
#include "features/channels/widgets/channel_list_model.h"
#include "features/channels/widgets/channel_rows_view.h"
#include "features/home/widgets/account_corner.h"
#include "features/home/widgets/dialogs/status_menu.h"
#include "features/home/widgets/guest_upgrade_banner.h"
#include "features/home/widgets/kicked_banned_dialog.h"
#include "features/home/widgets/left_panel.h"
#include "features/home/widgets/panes/kicked_banned_pane.h"
#include "features/home/widgets/panes/server_status_panes.h"
#include "features/home/widgets/rail/server_tile.h"
#include "features/members/widgets/members_sidebar.h"
#include "features/voice/widgets/marble_world/marble_world_home.h"
#include "features/voice/widgets/marble_world/marble_world_results_card.h"
#include "shared/widgets/row_list_view.h"
#include "tests/features/home/screens/signed_in_home_fixture.h"
#include "tests/support/community_fixture.h"
#include "tests/support/painted_text.h"
#include "tools/devserver/dev_server.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::waitUntil;

namespace {

class HomeScreenTest : public belmiq::testing::SignedInHomeTest {
protected:
    // Needs a gate that already holds its LeftPanel. The search stays inside that panel because
    // the centre can show a pane of the same type at the same time, as it does with
    // ServerOfflinePane.
    template <typename W>
    W* inLeftColumn() const {
        W* found = nullptr;
        waitUntil([&] {
            found = gate->findChild<LeftPanel*>()->findChild<W*>();
            return found && found->isVisible();
        });
        return found;
    }
    // The home screen opening "s1" while it does not answer; the column's offline pane.
    ServerOfflinePane* showHomeWithTheServerOffline() {
        (*coreServer().state().server("s1"))["online"] = false;
        // The gate is built here rather than by showHome, whose result is a chat view, while an
        // offline server gives the column and the centre a pane instead. The online flag is
        // cleared first, so the first load already finds the server offline.
        gate = std::make_unique<AuthGate>();
        gate->resize(1280, 800);
        gate->show();
        return inLeftColumn<ServerOfflinePane>();
    }
    // Looks through the application's top-level windows, so a widget embedded in the gate is not
    // found. If several match, the last one in the list wins; if none becomes visible in time, the
    // result is null and the caller has to check it.
    template <typename D>
    static D* shownDialog() {
        D* found = nullptr;
        waitUntil([&found] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<D*>(widget); dialog && dialog->isVisible())
                    found = dialog;
            return found != nullptr;
        });
        return found;
    }
    // Whether the members panel lists `memberId` in the section of `prefix` ("on_", "off_").
    bool listedIn(const char* prefix, const QString& memberId) const {
        // The panel may not exist yet while a case is polling, which counts as not listed rather
        // than as an error.
        const auto* members = gate->findChild<MembersSidebar*>();
        if (!members)
            return false;
        // A row's key is its section's prefix joined to the member's id: for "on_" and a member
        // "u5" the row sought is "on_u5". The same member under Offline has the key "off_u5", so
        // one lookup tells both who is listed and where.
        const QString key = QString::fromLatin1(prefix) + memberId;
        const QList<ListRow>& rows = members->list()->rows();
        return std::any_of(rows.begin(), rows.end(), [&](const ListRow& row) { return row.key == key; });
    }
    // The assertions return from this helper only, and the calling case goes on. The caller
    // therefore has to check the effect of the choice, as the waits after each call do.
    void chooseStatusInTheAccountCorner(const char* item) {
        auto* corner = gate->findChild<AccountCorner*>("account_corner");
        ASSERT_TRUE(corner);
        // The click lands 40 pixels from the left edge at half height, whatever the corner's
        // width: in a corner 52 pixels high that is the point (40, 26).
        QTest::mouseClick(corner, Qt::LeftButton, {}, QPoint(40, corner->height() / 2));
        auto* menu = shownDialog<StatusMenu>();
        ASSERT_TRUE(menu);
        QTest::mouseClick(menu->findChild<QAbstractButton*>(item), Qt::LeftButton);
    }
};

// As the boot does: records read the signed-in user from the session. The server refuses the
// user's statuses while this lives, as if its presence had not caught up yet.
class OwnStatusSession {
public:
    explicit OwnStatusSession(devserver::AccountState& account) : _account(account) {
        SessionRecordContext::install();
        _account.presenceFailures = kRefusals;
    }
    // The account belongs to the dev server that the cases share, and the record context is set
    // for the whole process. Without this reset, later cases would start with refused statuses and
    // a context of this one.
    ~OwnStatusSession() {
        _account.presenceFailures = 0;
        RecordContext::setInstance(nullptr);
    }
    void acceptStatuses() { _account.presenceFailures = 0; }

private:
    // Set far above the few statuses a case sends, so the refusals last until acceptStatuses or
    // the destructor sets the count back to 0.
    static constexpr int kRefusals = 1000;
    // Held by reference, so the account has to outlive this object.
    devserver::AccountState& _account;
};

} // namespace

// One pushed event has to show in three places: a dialog, the column's notice and the centre's
// pane. The server itself stays listed until the user removes it through the notice.
TEST_F(HomeScreenTest, ABanFromTheOpenServerIsToldAndTheColumnOffersToRemoveIt) {
    ASSERT_NE(showHome(), nullptr);
    // What the community pushes when a moderator bans the user.
    coreServer().events().push({{"type", "member_removed"},
                                {"server_id", "s1"},
                                {"user_id", userId},
                                {"reason", "ban"},
                                {"ban_reason", "spam"}});

    auto* dialog = shownDialog<KickedBannedDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QLabel*>("kicked_banned_title")->text(), "You have been banned");
    EXPECT_EQ(dialog->findChild<QLabel*>("kicked_banned_reason")->text(), "Reason: spam");
    dialog->findChild<QPushButton*>("kicked_banned_ok")->click();

    auto* notice = inLeftColumn<SidebarKickedBannedNotice>();
    ASSERT_NE(notice, nullptr) << "the column shows the notice instead of the channels";
    EXPECT_EQ(notice->title(), "You have been banned");
    EXPECT_EQ(notice->reasonText(), "Reason: spam");
    EXPECT_NE(centre().findChild<KickedBannedPane*>(), nullptr);

    notice->removeButton()->click();
    EXPECT_TRUE(waitUntil([&] { return !home().state().serverById("s1"); })) << "left and gone from the list";
}

TEST_F(HomeScreenTest, TheOpenServersMembersKeepMentionsAndAvatarsAsTheyChange) {
    // Written before the home is shown, so the first load of the members already includes the
    // user.
    coreServer().state().members[userId.toStdString()] = belmiq::testing::memberRecord(userId.toStdString());
    ASSERT_NE(showHome(), nullptr);
    // The address is derived from the user's id, which keeps this peer apart from the peers of
    // other users on the shared dev server.
    belmiq::testing::PeerUser peer(coreServer(), coreServer(), QStringLiteral("peer.%1@example.com").arg(userId));
    peer.becomeMember();
    // With "c3" on mentions only, the sound at the end of the case can be credited to the mention
    // and not to just any new message.
    ASSERT_TRUE(QCoro::waitFor(ReadStateService::instance().setChannelMentionsOnly("c3")));
    const HomeStateData& shown = home().state().data();
    const QString community = ApiConfig::instance().currentCommunityBaseUrl();
    const auto callsTheUser = [&](const QString& text) {
        return MentionPatternsService::instance().isMentioned(community, text);
    };
    // The check that "@zed" calls no one means something only once the members of "s1" are loaded,
    // since no nickname could match before that.
    ASSERT_TRUE(waitUntil([&] { return shown.serverMembersServerId == u"s1"; }));
    EXPECT_FALSE(callsTheUser("@zed")) << "no one on the server is called Zed yet";

    // The user's own server nickname and a peer's server avatar reach the shell through the
    // server's member list, which the member events make it load again.
    const qint64 loads = shown.membersVersion;
    ASSERT_TRUE(QCoro::waitFor(ServerService::instance().patchMemberMe({{"nickname", "Zed"}})));
    const QString picture =
        coreServer().url().resolved(QUrl(QStringLiteral("/files/avatar/1-peer.png"))).toString();
    ASSERT_EQ(peer.request("PATCH", "/members/me", {{"avatar_url", picture.toStdString()}}).first, 200);
    EXPECT_TRUE(waitUntil([&] { return shown.memberAvatars.value(peer.userId()) == picture; }))
        << "the peer's new avatar arrives with the reloaded members";
    // Two members changed, and their reloads may come as one or as two, so the version only has to
    // be higher: with 2 before, both 3 and 4 pass.
    EXPECT_GT(shown.membersVersion, loads);
    // The nickname was saved as "Zed" and is asked for as "@zed", so this also holds the match to
    // ignoring case.
    ASSERT_TRUE(waitUntil([&] { return callsTheUser("@zed"); })) << "the new nickname is a mention of the user";

    const int before = sounds.plays;
    peer.post("c3", "@Zed now you are");
    EXPECT_TRUE(waitUntil([&] { return sounds.plays > before; })) << "the mentions-only channel rings for it";
}

TEST_F(HomeScreenTest, AMentionInTheChannelBeingReadLeavesNoBadge) {
    coreServer().state().members[userId.toStdString()] = belmiq::testing::memberRecord(userId.toStdString());
    ASSERT_NE(showHome(), nullptr);
    belmiq::testing::PeerUser peer(coreServer(), coreServer(),
                                   QStringLiteral("peer.%1@example.com").arg(userId));
    peer.becomeMember();
    // An empty result stands for a channel without a badge and also for one without a row. The
    // check on "c3" below first shows that the lookup does find rows and their badges.
    const auto mentionBadgeOf = [&](const QString& channelId) -> std::optional<QString> {
        for (const ChannelListRow& row : gate->findChild<ChannelRowsView*>()->rowsModel().rows())
            if (row.isSelectable() && row.channel.id == channelId)
                return tileMarksOf(row).mentionBadge;
        return std::nullopt;
    };
    const auto serverTileBadge = [&] {
        for (ServerTile* tile : gate->findChildren<ServerTile*>())
            if (tile->server().id == u"s1")
                return tile->state().badge;
        return TileBadge{};
    };

    peer.post("c3", "@everyone in the other room");
    ASSERT_TRUE(waitUntil([&] { return mentionBadgeOf("c3") == u"1"; }))
        << "a channel not on screen counts it";
    ASSERT_EQ(serverTileBadge().mentions, 1);

    // The count taken before the post is what shows that the mention has arrived. Without that
    // wait, the check for no badge could pass simply because the event was still on its way.
    const int seen = int(centre().chatView()->messages().size());
    peer.post("c1", "@everyone look here");
    ASSERT_TRUE(waitUntil([&] { return int(centre().chatView()->messages().size()) > seen; }))
        << "the mention shows in the open chat";
    waitUntil([] { return false; }, 800); // past the mention refresh's fetch
    EXPECT_EQ(mentionBadgeOf("c1"), std::nullopt) << "the channel on screen is being read";
    // The 1 is still the mention in "c3"; had the one in "c1" been counted too, the tile would
    // show 2.
    EXPECT_EQ(serverTileBadge().mentions, 1) << "the server counts only the other channel's mention";
}

TEST_F(HomeScreenTest, AnOfflineServerShowsItsPaneInTheColumn) {
    auto* pane = showHomeWithTheServerOffline();
    ASSERT_NE(pane, nullptr) << "the column says the server does not answer, not an empty label";
    EXPECT_TRUE(pane->findChild<QPushButton*>("server_offline_pane_primary")->isVisible()) << "with its retry";
}

TEST_F(HomeScreenTest, TheColumnsRetryAsksTheServerAndItsHostingAfresh) {
    auto* pane = showHomeWithTheServerOffline();
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(waitUntil([&] { return centre().findChild<ServerOfflinePane*>() != nullptr; }));
    const auto hostingChecks = [] { return coreServer().api().requestCount("GET /hosting/status/s1"); };
    ASSERT_TRUE(waitUntil([&] { return hostingChecks() >= 1; })) << "the offline server's hosting is asked";
    waitUntil([] { return false; }, 500); // its answer, no hosted server, settles the question
    // Read only after the first question has settled, so any higher count comes from the retry: if
    // 1 check was made until now, the click has to bring it to at least 2.
    const int asked = hostingChecks();

    // Meanwhile the server turns out to be a suspended hosted one of this user.
    coreServer().account().hosting.servers["s1"] = {{"owner_id", userId.toStdString()},
                                                    {"status", {{"status", "suspended"}, {"size", "small"}}}};
    pane->findChild<QPushButton*>("server_offline_pane_primary")->click();
    EXPECT_TRUE(waitUntil([&] { return hostingChecks() > asked; }))
        << "a retry asks again what an answer settled";
    EXPECT_TRUE(waitUntil([&] { return centre().findChild<SuspendedPane*>() != nullptr; }))
        << "and shows the way out of a suspension";

    // Brought back a while later: running and answering again.
    coreServer().account().hosting.servers.erase("s1");
    (*coreServer().state().server("s1"))["online"] = true;
    waitUntil([] { return false; }, 1'100); // past the sharing of a recent read of the server
    QPushButton* retry = nullptr;
    // The column may have replaced its pane since the first retry, so the button is looked up
    // afresh on each poll instead of through the old `pane` pointer.
    ASSERT_TRUE(waitUntil([&] {
        auto* shown = inLeftColumn<ServerOfflinePane>();
        retry = shown ? shown->findChild<QPushButton*>("server_offline_pane_primary") : nullptr;
        return retry != nullptr;
    }));
    retry->click();
    EXPECT_TRUE(waitUntil([&] { return centre().chatView() != nullptr; })) << "the server answers and opens";
}

TEST_F(HomeScreenTest, ACommunityThatStopsShowsItsOfflinePaneUntilItAnswersAgain) {
    // The community runs apart from the core, which keeps answering throughout.
    const auto startCommunity = [](quint16 port) {
        auto community = std::make_unique<devserver::DevServer>(devserver::DevServerOptions{.sharedPathsAsCommunity = true});
        // The user is signed in on the core, so the community has to accept the core's tokens or
        // the app's requests to it would be refused.
        community->acceptTokensOf(coreServer());
        // Null when the port cannot be listened on, which is why both callers assert the result.
        return community->listen(port) ? std::move(community) : nullptr;
    };
    // Port 0 lets the system pick a free one. The port it chose is read back below, because the
    // restarted community has to listen on the same one.
    std::unique_ptr<devserver::DevServer> community = startCommunity(0);
    ASSERT_NE(community, nullptr);
    const quint16 port = community->url().port();
    (*coreServer().state().server("s1"))["api_url"] = community->url().toString();
    ASSERT_NE(showHome(), nullptr);

    // Destroying the object stops the community alone. The core lives on, so the session and the
    // server list stay valid while "s1" falls silent.
    community.reset();
    auto* pane = inLeftColumn<ServerOfflinePane>();
    ASSERT_NE(pane, nullptr) << "the column says the server stopped answering, not its stale channels";
    EXPECT_NE(centre().findChild<ServerOfflinePane*>(), nullptr);
    EXPECT_EQ(centre().chatView(), nullptr) << "no chat whose sends cannot go out";

    // The "api_url" of "s1" still names the old port, so the app can find the community again only
    // there.
    community = startCommunity(port);
    ASSERT_NE(community, nullptr);
    // Nothing is clicked here, so the recovery has to come from the app itself, and the limit of
    // 15 s leaves time for its next attempt.
    EXPECT_TRUE(waitUntil([&] { return centre().chatView() && centre().chatView()->channelId() == u"c1"; }, 15000))
        << "the channels and the chat come back by themselves once the server answers";
}

TEST_F(HomeScreenTest, AGuestIsOfferedAnAccountOnceAfterTheServersLoadAndAgainAtTheTenthMessage) {
    const Json guest = coreServer().auth().signInGuest();
    // Swaps the fixture's session for the guest's before the home is built, so the home starts as
    // a guest's from its first load.
    QCoro::waitFor(tokens.setTokens(jsonToQString(guest["access_token"]), jsonToQString(guest["refresh_token"])));
    ASSERT_TRUE(tokens.isGuest());
    // One short of the threshold: the 9 messages counted here and the one typed below make the
    // tenth.
    preferences.setInt("guest_messages_sent", 9);
    ChatView* chat = showHome();
    ASSERT_NE(chat, nullptr);

    GuestUpgradeBanner* banner = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        banner = home().findChild<GuestUpgradeBanner*>();
        return banner && banner->isVisible();
    })) << "a guest with servers sees the banner over the page";
    QTest::mouseClick(banner->findChild<QPushButton*>("guest_upgrade_cancel"), Qt::LeftButton);
    EXPECT_FALSE(banner->isVisible());

    ComposerField* field = composerOf(chat);
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("the tenth"));
    QTest::keyClick(field, Qt::Key_Return);
    auto* dialog = shownDialog<UpgradeAccountDialog>();
    ASSERT_NE(dialog, nullptr) << "the tenth message asks for an account";
    dialog->reject();
    // The flag is set although the guest turned the dialog down, so it records that the question
    // was asked and not how it was answered.
    EXPECT_EQ(preferences.getBool("guest_upgrade_prompted_messages"), true);
}

TEST_F(HomeScreenTest, GameActivityIsDetectedWhileTheUserIsSignedIn) {
    ASSERT_NE(showHome(), nullptr);
    EXPECT_TRUE(waitUntil([] { return ActivityService::instance().isRunning(); }));
    // Dropping the tokens is the sign-out here; no button of the home is involved.
    QCoro::waitFor(tokens.clearTokens());
    EXPECT_TRUE(waitUntil([] { return !ActivityService::instance().isRunning(); })) << "signing out ends it";
}

TEST_F(HomeScreenTest, AFinishedWorldRoundOpensItsCardWhoseOpenButtonAsksForTheGame) {
    ASSERT_NE(showHome(), nullptr);
    // Takes the gate, so it can be made only after showHome. As a local it ends with the case's
    // body, before the fixture's TearDown runs.
    TransientNoticeHost notices(gate.get());
    coreServer().events().core().push(
        {{"type", "marble_world_result"},
         {"result",
          {{"gameId", "world-7"},
           {"clan", {{"tag", "OWL"}, {"name", ""}, {"place", 3}, {"won", false}, {"points", 0}}},
           {"clans", 7},
           {"score", 12},
           {"rank", 4},
           {"players", 20}}}});
    // The card may open as a window of its own or as a widget inside the gate. The second place is
    // searched only after the wait for a window has run out.
    auto* card = shownDialog<RoundResultCard>();
    if (!card)
        card = gate->findChild<RoundResultCard*>();
    ASSERT_NE(card, nullptr);
    // The pushed clan has an empty name, so the headline falls back to its tag: "OWL", in place 3
    // of 7 clans.
    EXPECT_EQ(card->findChild<QLabel*>("round_result_headline")->text(),
              l10n::trArgs("mk_results_clan_placed", {{"clan", "OWL"}, {"place", "3"}, {"clans", "7"}}));
    EXPECT_TRUE(card->findChild<QWidget*>("round_result_nothing")) << "no reward, title or flag";
    // The clan's 0 points are put into words by a text of their own instead of being shown as a
    // number.
    EXPECT_EQ(card->findChild<QLabel*>("round_result_points_text")->text(), l10n::tr("mk_results_no_points"));
    EXPECT_FALSE(card->findChild<QWidget*>("round_result_prize"));
    card->findChild<QPushButton*>("round_result_open")->click();
    // Out of voice the rooms' view switches to the world for the next one, and the user is told
    // how to get there.
    EXPECT_TRUE(waitUntil([&] { return notices.text() == l10n::tr("mk_results_join_voice"); }));
    EXPECT_EQ(preferences.getString("voiceViewMode"), "marbleWorld");
}

// A new account wears its welcome beanie: the account corner's avatar shows it.
TEST_F(HomeScreenTest, TheAccountCornerWearsTheUsersHat) {
    ASSERT_NE(showHome(), nullptr);
    auto* corner = gate->findChild<AccountCorner*>("account_corner");
    ASSERT_TRUE(corner);
    EXPECT_TRUE(waitUntil([&] { return !belmiq::testing::paintedContent(*corner, false).images.isEmpty(); }))
        << "the hat is the corner's one picture: the avatar draws the initial";
}

TEST_F(HomeScreenTest, TheMembersPanelListsTheUsersOwnMemberAsTheUserChoseAndPeersByTheirHeartbeat) {
    // Both this and the log capture have to exist before the home is shown: the status sent at
    // sign-in is the one to be refused, and its error is what the log is searched for.
    OwnStatusSession session(coreServer().account());
    const DebugPrintCapture log;
    ASSERT_NE(showHome(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return log.contains("Error updating user status"); }))
        << "the status sent at sign-in was refused";
    EXPECT_EQ(home().state().data().currentStatus, u"online") << "the account corner says online";
    // Comes before the statuses chosen at the end of the case, which the server is meant to
    // accept.
    session.acceptStatuses();

    // A peer's heartbeat is a presence event: the panel loads again and lists both online, the
    // user by the status chosen here although the server never took it.
    belmiq::testing::PeerUser peer(coreServer(), coreServer(), QStringLiteral("peer.%1@example.com").arg(userId));
    peer.becomeMember();
    ASSERT_EQ(peer.request("POST", "/profiles/me/presence", {{"status", "online"}}).first, 200);
    EXPECT_TRUE(waitUntil([&] { return listedIn("on_", peer.userId()); })) << "the peer under Online";
    // Checked without a wait: the list that shows the peer has to show the user as well.
    EXPECT_TRUE(listedIn("on_", userId)) << "the user under Online, as the account corner says";
    const auto* panel = gate->findChild<QWidget*>(QStringLiteral("side_panel_host"));
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->width(), 280) << "the members panel's own width";

    chooseStatusInTheAccountCorner("status_menu_offline");
    EXPECT_TRUE(waitUntil([&] { return listedIn("off_", userId); })) << "invisible lists the user under Offline";
    // The user is under Offline at this point, so finding the "on_" row shows a real move back and
    // not a leftover of the earlier list.
    chooseStatusInTheAccountCorner("status_menu_busy");
    EXPECT_TRUE(waitUntil([&] { return listedIn("on_", userId); })) << "busy is under Online again";
}
