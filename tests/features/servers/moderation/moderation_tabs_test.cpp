/*
 * Runs the ban and timeout dialogs and the bans, invites and members lists against a test
 * community server. The fixture installs its own services as the global instances and selects a
 * server the user does not own, so what the user may do follows from the permission bits a test
 * grants. Tests usually set server records first, then let a widget load them, act through named
 * widgets or row hotspots, and read the result back from the server's state. Dialogs are
 * coroutines: open starts one and returns an outcome that fills in when it closes. Replies arrive
 * through the event loop, so steps wait for a visible sign instead of assuming an order.
 */
#include "core/constants/app_colors.h"
#include "core/services/moderation_service.h"
#include "core/services/role_service.h"
#include "core/services/server_service.h"
#include "core/theme/app_theme.h"
#include "core/theme/theme_palette.h"
#include "core/utils/spawn.h"
#include "features/servers/providers/server_providers.h"
#include "features/servers/screens/server_settings_screen.h"
#include "features/servers/widgets/ban_dialog.h"
#include "features/servers/widgets/ban_list_widget.h"
#include "features/servers/widgets/invite_list_widget.h"
#include "features/servers/widgets/member_management_widget.h"
#include "features/servers/widgets/moderation_list_area.h"
#include "features/servers/widgets/timeout_dialog.h"
#include "features/settings/widgets/settings_frame_parts.h"
#include "shared/widgets/row_list_view.h"
#include "shared/widgets/switch_row.h"
#include "tests/support/community_fixture.h"
#include "tools/devserver/member_permissions.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::awaitTask;
using belmiq::testing::CommunityTest;
using belmiq::testing::PeerUser;
using belmiq::testing::waitUntil;

// Named: the area's tests share unity batches.
namespace moderation_tabs {

// A dialog's outcome, kept once the coroutine that opened it ends.
struct Outcome {
    // Empty while the dialog is still open, true once its action went through, false when it was
    // dismissed.
    std::optional<bool> value;
};

// Both arguments are taken by value, so they live in the coroutine's frame. The outcome stays
// valid even if the test has returned before the dialog closes.
QCoro::Task<> keep(QCoro::Task<bool> task, std::shared_ptr<Outcome> outcome) {
    outcome->value = co_await std::move(task);
}

// Looks through every visible top-level window, since dialogs are windows of their own. A window
// that has the name itself is cast at once, so asking for the wrong type gives null without
// searching further. A child that exists but is hidden does not count.
template <typename T = QWidget> T* shown(const QString& name) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        if (window->objectName() == name)
            return qobject_cast<T*>(window);
        if (T* child = window->findChild<T*>(name); child && child->isVisible())
            return child;
    }
    return nullptr;
}

// Waits for the button to be both visible and enabled, so it can be called right after opening a
// dialog. A failed ASSERT_TRUE leaves only this helper: the test goes on and fails again at its
// next wait.
void click(const QString& name) {
    QPushButton* button = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (button = shown<QPushButton>(name)) && button->isEnabled(); }))
        << name.toStdString();
    QTest::mouseClick(button, Qt::LeftButton);
}

// A hotspot is an area inside a row, not a widget, so it is found by row key and clicked through
// the viewport. Its rectangle is empty until the row is there and offers that action.
void clickHotspot(RowListView* list, const QString& key, const QString& hotspot) {
    ASSERT_TRUE(waitUntil([&] { return !list->hotspotRect(key, hotspot).isEmpty(); }));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->hotspotRect(key, hotspot).center());
}

// Everything the widgets reach through global instances belongs to this fixture, so each test
// starts with fresh providers and empty caches.
class ModerationTabsTest : public CommunityTest {
protected:
    void SetUp() override {
        CommunityTest::SetUp();
        // The global instances point at members of this fixture. They must be set before any
        // widget is made and reset in TearDown, before those members are destroyed.
        ServerService::setInstance(&servers);
        ModerationService::setInstance(&moderation);
        ServerProviders::setInstance(&providers);
        Server selected = Server::fromJson(server->state().servers[0]);
        // Another owner on purpose: an owner's rights would not depend on the granted bits, and
        // the permission checks below would prove nothing.
        selected.ownerId = QStringLiteral("someone");
        // Requests for the selected server go to its apiUrl, so it has to name the test community.
        selected.apiUrl = communityUrl();
        providers.setSelectedServer(selected);
        host.resize(900, 700);
        // The host has to be on screen, because its child widgets report isVisible only while it
        // is, and shown skips hidden windows.
        host.show();
    }
    void TearDown() override {
        // Deleting one may take others with it.
        QList<QPointer<QDialog>> dialogs;
        // Dialogs are collected first and deleted afterwards, since deleting while walking the
        // windows could reach one that is already gone. A QPointer to a dialog that went with its
        // parent is null, and deleting null does nothing.
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QDialog*>(window))
                dialogs << dialog;
        for (const QPointer<QDialog>& dialog : dialogs)
            delete dialog.data();
        // Cleared in the reverse order of SetUp, so no instance is left pointing into this
        // fixture.
        ServerProviders::setInstance(nullptr);
        ModerationService::setInstance(nullptr);
        ServerService::setInstance(nullptr);
        CommunityTest::TearDown();
    }

    // The app user's bits, as the member list tells the client.
    void hold(qint64 bits) {
        // Granting changes the server only. The cached member list is then dropped and read again,
        // so client and server agree when this returns. Call grant alone to make them differ.
        grant(bits);
        providers.members().invalidate(providers.selectedServer()->id);
        awaitTask(providers.members().at(providers.selectedServer()->id).get());
    }
    // The peer becomes a member of the community at once. A ban, a timeout or a row in the members
    // list needs someone who has joined.
    PeerUser& member(const QString& email) {
        PeerUser& peer = addPeer(email);
        peer.becomeMember();
        return peer;
    }
    // Returns while the dialog is still opening, so callers wait for its name with shown or click.
    // The task runs with host as its context, and the outcome is shared between it and the test.
    std::shared_ptr<Outcome> open(QCoro::Task<bool> dialog) {
        auto outcome = std::make_shared<Outcome>();
        spawn(keep(std::move(dialog), outcome), &host, QStringLiteral("a moderation dialog"));
        return outcome;
    }

    // The order of these fields counts: providers is built from the three services above it, and
    // members are destroyed in reverse, so it goes before they do.
    ServerService servers{ServerService::clientsOf(config)};
    RoleService roles{config};
    ModerationService moderation{config};
    ServerProviders providers{servers, roles, moderation};
    QWidget host;
};

TEST_F(ModerationTabsTest, TheBanDialogSendsTheChosenScopeAndTheTrimmedReason) {
    hold(devserver::grant::administrator);
    PeerUser& brook = member("brook@example.com");
    addTextChannel("general");
    // One message to delete, so the chosen scope leaves a trace on the server.
    brook.post("general", "first");
    std::shared_ptr<Outcome> outcome = open(showBanDialog(&host, QStringLiteral("Brook"), brook.userId()));
    QWidget* warning = nullptr;
    ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("ban_dialog")); }));
    warning = shown(QStringLiteral("ban_dialog"))->findChild<QWidget*>(QStringLiteral("ban_delete_warning"));
    ASSERT_NE(warning, nullptr);
    EXPECT_FALSE(warning->isVisible()) << "nothing is deleted by default";
    auto* all = shown<QRadioButton>(QStringLiteral("ban_delete_all"));
    ASSERT_NE(all, nullptr);
    // A radio button reacts only to clicks on its indicator and label. Stretched across the
    // dialog, its centre may lie beyond the label, so the click lands 8 pixels from the left edge.
    QTest::mouseClick(all, Qt::LeftButton, {}, QPoint(8, all->height() / 2));
    EXPECT_TRUE(warning->isVisible());
    auto* none = shown<QRadioButton>(QStringLiteral("ban_delete_none"));
    QTest::mouseClick(none, Qt::LeftButton, {}, QPoint(8, none->height() / 2));
    EXPECT_FALSE(warning->isVisible());
    // Back to "all" after the detour over "none", which showed that the warning follows the choice
    // in both directions. This last choice is the one submitted.
    QTest::mouseClick(all, Qt::LeftButton, {}, QPoint(8, all->height() / 2));
    QTest::keyClicks(shown<QLineEdit>(QStringLiteral("ban_reason")), QStringLiteral("  spam  "));
    click(QStringLiteral("ban_submit"));

    ASSERT_TRUE(waitUntil([&] { return outcome->value.has_value(); }));
    EXPECT_TRUE(*outcome->value);
    // Asserted before the lookup, so a missing ban is reported as such and not as a wrong reason.
    ASSERT_TRUE(state().membership.bans.contains(brook.userId()));
    EXPECT_EQ(state().membership.bans[brook.userId()].value("reason", ""), "spam");
    EXPECT_TRUE(state().messages.messages.empty()) << "everything they posted went with them";
}

TEST_F(ModerationTabsTest, WithoutManageMessagesTheBanKeepsTheMessagesAndARefusalKeepsTheDialog) {
    hold(devserver::grant::manageMembers);
    PeerUser& brook = member("brook@example.com");
    addTextChannel("general");
    brook.post("general", "first");
    // The server took the right away since the client last read it.
    grant(0);
    // The client still believes it may ban, so the dialog opens and only the server can refuse.
    std::shared_ptr<Outcome> outcome = open(showBanDialog(&host, QStringLiteral("Brook"), brook.userId()));
    ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("ban_dialog")); }));
    EXPECT_EQ(shown(QStringLiteral("ban_delete_none")), nullptr) << "no scopes offered";
    click(QStringLiteral("ban_submit"));
    // Refused: the dialog stays, ready for another try.
    ASSERT_TRUE(waitUntil([&] { return requests("POST /bans") == 1; }));
    QPushButton* submit = nullptr;
    // The server may count the request before the client has its answer. The button becoming
    // usable again marks the end of the failed try.
    ASSERT_TRUE(waitUntil(
        [&] { return (submit = shown<QPushButton>(QStringLiteral("ban_submit"))) && submit->isEnabled(); }));
    // Still empty: a refusal is not an answer, and the coroutine behind the dialog keeps running.
    EXPECT_FALSE(outcome->value);
    EXPECT_TRUE(shown<QLineEdit>(QStringLiteral("ban_reason"))->isEnabled());
    shown<QDialog>(QStringLiteral("ban_dialog"))->reject();
    ASSERT_TRUE(waitUntil([&] { return outcome->value.has_value(); }));
    EXPECT_FALSE(*outcome->value) << "dismissed";

    // No hold needed: the client never learned that the right was gone, so giving it back on the
    // server is enough to make both agree.
    grant(devserver::grant::manageMembers);
    outcome = open(showBanDialog(&host, QStringLiteral("Brook"), brook.userId()));
    click(QStringLiteral("ban_submit"));
    ASSERT_TRUE(waitUntil([&] { return outcome->value.has_value(); }));
    EXPECT_TRUE(*outcome->value);
    // Without a scope to choose, the ban goes out as "none" and the peer's one post stays.
    EXPECT_EQ(state().messages.messages.size(), 1u) << "banned with \"none\"";
}

TEST_F(ModerationTabsTest, TheTimeoutDialogSendsTenMinutesAndAnEmptyReasonUnlessTold) {
    hold(devserver::grant::timeoutMembers);
    PeerUser& brook = member("brook@example.com");
    std::shared_ptr<Outcome> outcome =
        open(showTimeoutDialog(&host, QStringLiteral("Brook"), brook.userId()));
    ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("timeout_dialog")); }));
    // The choices carry their length in seconds, so the preset ten minutes are 600.
    EXPECT_EQ(shown<QComboBox>(QStringLiteral("timeout_duration"))->currentData().toLongLong(), 600);
    QTest::keyClicks(shown<QLineEdit>(QStringLiteral("timeout_reason")), QStringLiteral("   "));
    // Taken before the click, so the measured span includes the round trip: with a server time two
    // seconds later, the timeout ends 602 seconds after this, well inside the 30 allowed.
    const QDateTime before = QDateTime::currentDateTimeUtc();
    click(QStringLiteral("timeout_submit"));
    ASSERT_TRUE(waitUntil([&] { return outcome->value.has_value(); }));
    EXPECT_TRUE(*outcome->value);
    const Json timeout = state().messages.timeouts.value(brook.userId().toStdString(), Json());
    // The fallback "?" tells a missing reason from an empty one: three typed blanks must be sent
    // as "".
    EXPECT_EQ(timeout.value("reason", "?"), "");
    const QDateTime until =
        QDateTime::fromString(QString::fromStdString(timeout.value("until", "")), Qt::ISODateWithMs);
    EXPECT_NEAR(double(before.secsTo(until)), 600.0, 30.0);

    // Closing it any other way answers false.
    outcome = open(showTimeoutDialog(&host, QStringLiteral("Brook"), brook.userId()));
    ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("timeout_dialog")); }));
    // Escape goes to the dialog window itself, the way a user would close it without pressing a
    // button.
    QTest::keyClick(shown(QStringLiteral("timeout_dialog")), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return outcome->value.has_value(); }));
    EXPECT_FALSE(*outcome->value);
}

TEST_F(ModerationTabsTest, TheGuestPolicyShowsTheServersValuesAndSavesAChange) {
    hold(devserver::grant::administrator);
    // Guest joining is left out of the settings altogether, to see what the switch shows for a
    // server that never stored it.
    state().membership.settings.erase("allow_guest_join");
    state().membership.settings["guest_autokick_days"] = 2;
    BanListWidget bans(&host);
    bans.show();
    QComboBox* days = bans.findChild<QComboBox*>(QStringLiteral("guest_autokick"));
    ASSERT_NE(days, nullptr);
    // The list is filled once the settings arrive, so its length marks the end of loading. The
    // eight entries include the one added for the stored 2.
    ASSERT_TRUE(waitUntil([&] { return days->isVisible() && days->count() == 8; }));
    EXPECT_EQ(days->currentText(), QStringLiteral("2 days"))
        << "a value outside the choices is offered as it is";
    EXPECT_TRUE(bans.findChild<SwitchRow*>(QStringLiteral("allow_guest_join"))->toggle()->isChecked())
        << "absent means allowed";

    days->setCurrentIndex(days->findData(7));
    // Qt emits activated only when a user picks an entry. Setting the index from code does not, so
    // the signal that starts the save is sent by hand.
    emit days->activated(days->currentIndex());
    ASSERT_TRUE(waitUntil([&] { return state().membership.settings.value("guest_autokick_days", 0) == 7; }));
    auto* allow = bans.findChild<SwitchRow*>(QStringLiteral("allow_guest_join"));
    // The row is disabled while a save is under way, and a click during that time would be lost.
    ASSERT_TRUE(waitUntil([&] { return allow->rowEnabled(); })) << "the save came back";
    QTest::mouseClick(allow->toggle(), Qt::LeftButton);
    // Here the fallback is true, so a setting that is still missing cannot pass for a saved false.
    ASSERT_TRUE(
        waitUntil([&] { return state().membership.settings.value("allow_guest_join", true) == false; }));
}

TEST_F(ModerationTabsTest, BansAreListedAndAnUnbanRemovesTheRow) {
    hold(devserver::grant::manageMembers);
    // Placed on the server before the widget exists, so its first load already brings this row.
    state().membership.bans.insert("u-banned", {{"id", "b1"},
                                                {"user_id", "u-banned"},
                                                {"reason", ""},
                                                {"banned_by", "x"},
                                                {"created_at", "2026-04-01T10:00:00Z"}});
    BanListWidget bans(&host);
    bans.resize(800, 500);
    bans.show();
    EXPECT_EQ(bans.findChild<QWidget*>(QStringLiteral("guest_policy")), nullptr)
        << "Manage Members alone sees the bans only";
    RowListView* rows = bans.area()->list();
    ASSERT_TRUE(waitUntil([&] { return rows->rowKeys() == QStringList{"u-banned"}; }));
    // Checked after the bans have arrived, when loading is over: without the right to see the
    // policy, its settings are not even asked for.
    EXPECT_EQ(requests("GET /settings"), 0);

    // The hotspot only opens a question. The ban is lifted by the confirm button in the dialog
    // that follows.
    clickHotspot(rows, QStringLiteral("u-banned"), QStringLiteral("unban"));
    click(QStringLiteral("unban_confirm"));
    // With the last row gone, the area switches from the list to its empty view, which is
    // recognised by its object name.
    ASSERT_TRUE(waitUntil([&] { return bans.area()->currentWidget()->objectName() == u"no_bans"; }));
    EXPECT_TRUE(state().membership.bans.isEmpty());
}

TEST_F(ModerationTabsTest, AnUnbanThatFailsLeavesTheListAsItWas) {
    hold(devserver::grant::manageMembers);
    // The list is loaded once first, so there is something cached that a reload would fetch again.
    awaitTask(providers.bans().list().get());
    const int loads = requests("GET /bans");
    // Nobody by this id is banned, so the server refuses and unban answers false. The unchanged
    // request count shows that the cached list was kept and not read again.
    EXPECT_FALSE(awaitTask(providers.bans().unban(QStringLiteral("never-banned"))));
    EXPECT_EQ(requests("GET /bans"), loads);
}

TEST_F(ModerationTabsTest, InvitesCanBeCreatedWithALimitAndDeletedWhereTheViewerMay) {
    // This right covers making invites and deleting one's own. Other people's invites are listed,
    // but without a delete action.
    hold(devserver::grant::createInvite);
    state().membership.invites.insert("THEIRS", {{"id", "i1"},
                                                 {"code", "THEIRS"},
                                                 {"created_by", "someone-else"},
                                                 {"max_uses", nullptr},
                                                 {"uses", 3},
                                                 {"expires_at", nullptr},
                                                 {"created_at", "2026-04-01T10:00:00Z"}});
    InviteListWidget invites(Server::fromJson(server->state().servers[0]), &host);
    invites.resize(800, 500);
    invites.show();
    RowListView* rows = invites.area()->list();
    ASSERT_TRUE(waitUntil([&] { return rows->rowKeys() == QStringList{"i1"}; }));
    // The row is known to be there by now, so an empty rectangle means the action is not offered,
    // not that the list is still loading.
    EXPECT_TRUE(rows->hotspotRect("i1", "delete").isEmpty()) << "not the viewer's invite";
    EXPECT_FALSE(rows->hotspotRect("i1", "copy").isEmpty());

    click(QStringLiteral("create_invite"));
    QComboBox* limit = nullptr;
    ASSERT_TRUE(
        waitUntil([&] { return (limit = shown<QComboBox>(QStringLiteral("create_invite_max_uses"))); }));
    // Picked by value, not by position, so the test holds if the order of the choices changes.
    limit->setCurrentIndex(limit->findData(1));
    const QDateTime before = QDateTime::currentDateTimeUtc();
    click(QStringLiteral("create_invite_confirm"));
    ASSERT_TRUE(waitUntil([&] { return rows->rowKeys().size() == 2; }));
    QString mine;
    // The server makes up the new invite's id, so it is found as the one that is not i1.
    for (const Json& invite : state().membership.invites)
        if (invite.value("id", "") != "i1") {
            mine = QString::fromStdString(invite.value("id", ""));
            EXPECT_EQ(invite.value("max_uses", Json()), 1);
            const QDateTime expires = QDateTime::fromString(
                QString::fromStdString(invite.value("expires_at", "")), Qt::ISODateWithMs);
            // One day is 86400 seconds. The 60 seconds of slack cover the time between reading the
            // clock and the server creating the invite.
            EXPECT_NEAR(double(before.secsTo(expires)), 86400.0, 60.0) << "24 hours unless told";
        }
    // If the loop found no new invite, none of the checks inside it ran, and this is what makes
    // the test fail.
    ASSERT_FALSE(mine.isEmpty());
    clickHotspot(rows, mine, QStringLiteral("delete"));
    click(QStringLiteral("delete_invite_confirm"));
    ASSERT_TRUE(waitUntil([&] { return rows->rowKeys() == QStringList{"i1"}; }));
}

TEST_F(ModerationTabsTest, MemberRowsOfferTheirMenusAndTheSearchLooksAtNames) {
    // Brook joins before hold reads the member list, so that list already includes them when the
    // widget opens.
    PeerUser& brook = member("brook@example.com");
    hold(devserver::grant::timeoutMembers);
    MemberManagementWidget members(Server::fromJson(server->state().servers[0]), &host);
    members.resize(800, 500);
    members.show();
    RowListView* rows = members.area()->list();
    ASSERT_TRUE(waitUntil([&] { return rows->rowKeys().contains(brook.userId()); }));
    // The right to time members out is enough for a row to get its menu.
    EXPECT_FALSE(rows->hotspotRect(brook.userId(), "more").isEmpty());
    EXPECT_TRUE(rows->hotspotRect(userId(), "more").isEmpty()) << "never on one's own row";

    // No member's name contains "zzz", so the search leaves no rows and the empty view takes the
    // list's place.
    QTest::keyClicks(members.findChild<QLineEdit*>(QStringLiteral("members_search")), QStringLiteral("zzz"));
    ASSERT_TRUE(waitUntil([&] { return members.area()->currentWidget()->objectName() == u"no_members"; }));
}

// With BELMIQ_SHOTS_DIR set, pictures of the members, bans and invites tabs at two window widths
// in both themes.
TEST_F(ModerationTabsTest, PicturesOfTheModerationTabs) {
    const QString folder = qEnvironmentVariable("BELMIQ_SHOTS_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "BELMIQ_SHOTS_DIR is not set";
    member("brook@example.com");
    member("cass@example.com");
    hold(devserver::grant::administrator);
    state().membership.bans.insert("u-banned", {{"id", "b1"},
                                                {"user_id", "u-banned"},
                                                {"reason", "Spam links"},
                                                {"banned_by", "x"},
                                                {"created_at", "2026-04-01T10:00:00Z"}});
    // A second ban without a reason, so the pictures show both kinds of row.
    state().membership.bans.insert("u-quiet", {{"id", "b2"},
                                               {"user_id", "u-quiet"},
                                               {"reason", ""},
                                               {"banned_by", "x"},
                                               {"created_at", "2026-04-02T10:00:00Z"}});
    state().membership.invites.insert("THEIRS", {{"id", "i1"},
                                                 {"code", "THEIRS"},
                                                 {"created_by", "x"},
                                                 {"max_uses", 10},
                                                 {"uses", 3},
                                                 {"expires_at", nullptr},
                                                 {"created_at", "2026-04-01T10:00:00Z"}});
    // Palette and theme belong to the whole application, so the current ones are kept and put back
    // at the end for the tests that follow.
    const ThemePalette previous = AppColors::palette();
    // Two themes at two widths make four passes, each with three tabs and two dialogs: twenty
    // pictures in all.
    for (const bool light : {false, true})
        for (const int width : {900, 1280}) {
            // The palette comes first because the theme is built from it, and both must be in
            // place before the screen is created.
            AppColors::setPalette(paletteFor(AppThemeType::blue, light));
            applyAppTheme(buildAppTheme(AppColors::palette()));
            host.resize(width, 760);
            Server owned = Server::fromJson(server->state().servers[0]);
            owned.apiUrl = communityUrl();
            auto* screen = new ServerSettingsScreen(owned, {}, &host);
            screen->show();
            for (const char* tab : {"members", "bans", "invites"}) {
                // Rail rows are named after their tab, such as server_settings_tab_bans.
                auto* row = screen->findChild<SettingsRailRow*>(QStringLiteral("server_settings_tab_") + tab);
                ASSERT_NE(row, nullptr) << tab;
                QTest::mouseClick(row, Qt::LeftButton);
                // A fixed wait, since the three tabs share no common sign of being loaded. It runs
                // the event loop, so replies and animations go on meanwhile.
                QTest::qWait(600);
                // The first pass gives names like /moderation_members_dark_900.png, so no picture
                // overwrites another.
                const QString name = QStringLiteral("/moderation_%1_%2_%3.png")
                                         .arg(tab)
                                         .arg(light ? "light" : "dark")
                                         .arg(width);
                EXPECT_TRUE(screen->grab().save(folder + name));
            }
            // Removed before the dialogs open, and the next pass builds a new screen under its own
            // theme.
            delete screen;
            for (const char* dialog : {"ban_dialog", "timeout_dialog"}) {
                // Comparing with a std::string compares the text; two char pointers would be
                // compared by address. The outcome is not needed, and the running task keeps it
                // alive.
                open(dialog == std::string("ban_dialog")
                         ? showBanDialog(&host, QStringLiteral("Brook"), QStringLiteral("u"))
                         : showTimeoutDialog(&host, QStringLiteral("Brook"), QStringLiteral("u")));
                ASSERT_TRUE(waitUntil([&] { return shown(QString::fromLatin1(dialog)); }));
                QTest::qWait(200);
                EXPECT_TRUE(shown(QString::fromLatin1(dialog))
                                ->grab()
                                .save(folder + QStringLiteral("/%1_%2_%3.png")
                                                   .arg(dialog)
                                                   .arg(light ? "light" : "dark")
                                                   .arg(width)));
                // Closed before the next one opens. Otherwise the following pass could find this
                // dialog by its name and picture the old theme.
                shown<QDialog>(QString::fromLatin1(dialog))->reject();
            }
        }
    AppColors::setPalette(previous);
    applyAppTheme(buildAppTheme(previous));
}

} // namespace moderation_tabs
