/*
 * Works the menus and dialogs around the home shell with clicks and typing in a signed-in window,
 * and compares both sides of the result: the app's home().state() and the records of the test
 * server behind it. The fixture's helpers open a menu where a user would and hand back the window
 * that came up, or null, which the tests assert on. Ownership of s1 is written into the server's
 * record before showHome(), so that the home loads it that way. Answers arrive while the event
 * loop runs, hence the waitUntil() calls; where nothing should happen, a short fixed wait precedes
 * the check. Shares enter through the shared PendingShareInbox, and the sheet that asks for their
 * destination comes up by itself.
 */
#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/services/read_state_service.h"
#include "core/theme/app_theme.h"
#include "core/theme/theme_palette.h"
#include "core/utils/debug_print.h"
#include "features/chat/services/chat_attachments.h"
#include "features/chat/widgets/composer/composer_field.h"
#include "features/chat/widgets/composer/message_input.h"
#include "features/direct_messages/widgets/dm_view.h"
#include "features/home/services/server_list_controller.h"
#include "features/home/services/shell_dialogs.h"
#include "features/home/widgets/account_corner.h"
#include "features/home/widgets/dialogs/dialog_row.h"
#include "features/home/widgets/dialogs/game_library_panel.h"
#include "features/home/widgets/dialogs/invite_dialog.h"
#include "features/home/widgets/dialogs/server_add_menu.h"
#include "features/home/widgets/dialogs/server_menu_dialog.h"
#include "features/home/widgets/dialogs/share_destination_sheet.h"
#include "features/home/widgets/dialogs/status_menu.h"
#include "features/home/widgets/rail/rail_button.h"
#include "features/home/widgets/rail/server_rail.h"
#include "features/home/widgets/rail/server_tile.h"
#include "features/servers/screens/server_premiere.h"
#include "features/servers/screens/server_settings_screen.h"
#include "shared/widgets/confirm_dialog.h"
#include "shared/widgets/notification_mode_selector.h"
#include "tests/features/home/screens/signed_in_home_fixture.h"
#include "tests/support/community_fixture.h"
#include "tests/support/png_bytes.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <algorithm>
#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::waitUntil;

namespace {

// The helpers look their widgets up on every call, so they keep working after a test has closed
// the window and shown another.
class ShellDialogsTest : public belmiq::testing::SignedInHomeTest {
protected:
    // Dereferences the lookup unchecked: a home must be showing.
    ServerRail& rail() const { return *gate->findChild<ServerRail*>(); }
    // A secondary click on the server's rail tile, as the user opens its menu.
    ServerMenuDialog* openMenuOf(const QString& serverId) {
        ServerTile* tile = nullptr;
        // The tile appears only when the server list has arrived, so the lookup is repeated and
        // its result kept by the assignment inside the condition.
        waitUntil([&] { return (tile = rail().tile(serverId)) != nullptr; });
        if (!tile)
            return nullptr;
        // Aimed at the tile's own rectangle, not at the middle of the widget; that rectangle has
        // floating-point coordinates, hence toPoint().
        QTest::mousePress(tile, Qt::RightButton, {}, tile->tileRect().center().toPoint());
        QTest::mouseRelease(tile, Qt::RightButton, {}, tile->tileRect().center().toPoint());
        return shownWindow<ServerMenuDialog>();
    }
    // An ASSERT ends only the function it stands in, so after a missing row the calling test goes
    // on with its next line. It also needs a function that returns void.
    static void clickRow(QWidget* dialog, const QString& key) {
        auto* row = dialog->findChild<QAbstractButton*>(key);
        ASSERT_TRUE(row) << key.toStdString();
        QTest::mouseClick(row, Qt::LeftButton);
    }
    // A click on the row `key` of the share sheet, where the user sees it.
    static void clickRow(ShareDestinationSheet* sheet, const QString& key) {
        // The sheet's rows are tree items and not widgets, so they cannot be found as buttons or
        // clicked directly as in the overload above.
        QTreeWidgetItem* row = sheet->row(key);
        ASSERT_TRUE(row) << key.toStdString();
        QTreeWidget* list = sheet->list();
        // Scrolling has to come before the rectangle is read, as visualItemRect() depends on the
        // scroll position and a row out of view would be clicked outside the viewport.
        list->scrollToItem(row);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(row).center());
    }
    ServerAddMenu* openAddMenu() {
        QTest::mouseClick(rail().addServerButton(), Qt::LeftButton);
        return shownWindow<ServerAddMenu>();
    }
    // Joins with `text` typed into the join dialog; the dialog, still open on a refusal.
    JoinByInviteDialog* joinWith(const QString& text) {
        // Picks up the dialog that is already showing, so a second call tries another text in the
        // same dialog.
        JoinByInviteDialog* join = shownWindow<JoinByInviteDialog>();
        if (!join)
            return nullptr;
        // Replaces whatever an earlier try left in the field. The function returns right after the
        // click, so a caller has to wait for an answer that comes from the server.
        join->field()->setText(text);
        QTest::mouseClick(join->findChild<QPushButton*>("join_by_invite_submit"), Qt::LeftButton);
        return join;
    }
};

} // namespace

TEST_F(ShellDialogsTest, TheOwnerIsAskedBeforeTheServerMenuDeletesTheServer) {
    (*coreServer().state().server("s1"))["owner_id"] = userId;
    ASSERT_NE(showHome(), nullptr);
    ServerMenuDialog* menu = openMenuOf("s1");
    ASSERT_TRUE(menu);
    EXPECT_TRUE(menu->entryKeys().contains("server_menu_invite"));
    // The row keeps its "leave" key for owners and members alike; only the text tells an owner
    // that leaving deletes the server.
    EXPECT_EQ(menu->findChild<QAbstractButton*>("server_menu_leave")->text(),
              l10n::tr("delete_server_on_leave_title"));

    clickRow(menu, "server_menu_leave");
    auto* confirm = shownWindow<ConfirmDialog>("delete_server_dialog");
    ASSERT_TRUE(confirm) << "deleting a server for every member is asked first";
    EXPECT_EQ(confirm->findChild<QLabel*>("delete_server_body")->text(),
              l10n::tr("delete_server_on_leave_body"));
    confirm->findChild<QPushButton*>("delete_server_cancel")->click();
    // A refusal gives no signal to wait for, so the loop runs for 100 ms to let a mistaken
    // deletion show up before the checks.
    waitUntil([] { return false; }, 100);
    EXPECT_TRUE(home().state().serverById("s1")) << "declined: nothing is deleted";
    EXPECT_TRUE(coreServer().state().server("s1"));

    // The second round answers yes, and thereby shows that the refusal before has not used up the
    // menu's offer.
    clickRow(openMenuOf("s1"), "server_menu_leave");
    confirm = shownWindow<ConfirmDialog>("delete_server_dialog");
    ASSERT_TRUE(confirm);
    confirm->findChild<QPushButton*>("delete_server_confirm")->click();
    // The app's list is awaited, while the server's record is read without a wait: the tile may
    // only go once the server has really deleted.
    EXPECT_TRUE(waitUntil([&] { return !home().state().serverById("s1"); }));
    EXPECT_FALSE(coreServer().state().server("s1")) << "the owner's leave deletes the server";
}

TEST_F(ShellDialogsTest, TheOwnersSettingsRowOpensTheServersSettings) {
    (*coreServer().state().server("s1"))["owner_id"] = userId;
    ASSERT_NE(showHome(), nullptr);
    // A QPointer turns null by itself should the menu be deleted, whereas a plain pointer would
    // keep the old address.
    QPointer<ServerMenuDialog> menu = openMenuOf("s1");
    ASSERT_TRUE(menu);
    clickRow(menu, "server_menu_settings");
    ServerSettingsScreen* settings = nullptr;
    // Polls shownWindow() itself, which gives the settings screen more time to come up than a
    // single call does.
    ASSERT_TRUE(waitUntil([&] { return (settings = shownWindow<ServerSettingsScreen>("server_settings")); }));
    EXPECT_EQ(settings->server().id, "s1");
    EXPECT_EQ(settings->selectedTab(), ServerSettingsTabId::myProfile) << "the tab every member has";
    // Closed here so that the screen is not left open over the home when the tear-down begins.
    settings->reject();
}

TEST_F(ShellDialogsTest, TheMenusNotificationModeFollowsTheReadState) {
    ASSERT_NE(showHome(), nullptr);
    ServerMenuDialog* menu = openMenuOf("s1");
    ASSERT_TRUE(menu);
    // The record of s1 is left as it is in this test, so the user is no owner: the settings row is
    // missing and the last row says leave instead of delete.
    EXPECT_FALSE(menu->entryKeys().contains("server_menu_settings")) << "a plain member does not manage";
    EXPECT_EQ(menu->findChild<QAbstractButton*>("server_menu_leave")->text(), l10n::tr("leave_server"));
    // The read state is kept by the server's API address, not by its id. The address is copied, so
    // it stays usable when the list of servers is replaced.
    const QString apiUrl = home().state().serverById("s1")->apiUrl;
    ReadStateService& readState = ReadStateService::instance();
    NotificationModeSelector* modes = menu->modeSelector();
    ASSERT_TRUE(modes);
    EXPECT_EQ(modes->mode(), NotificationMode::all);

    // Each click is followed through in two steps: first the service has taken the mode, then the
    // selector shows what the service holds.
    QTest::mouseClick(modes->stop(NotificationMode::mentionsOnly), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return readState.isServerMentionsOnly(apiUrl); }));
    EXPECT_TRUE(waitUntil([&] { return modes->mode() == NotificationMode::mentionsOnly; }));
    // Muted and mentions-only are two separate answers of the service, so the switch has to set
    // the one and clear the other; both are checked.
    QTest::mouseClick(modes->stop(NotificationMode::muted), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return readState.isServerMuted(apiUrl); }));
    EXPECT_TRUE(waitUntil([&] { return !readState.isServerMentionsOnly(apiUrl); }))
        << "muting undoes mentions only";
    EXPECT_TRUE(waitUntil([&] { return modes->mode() == NotificationMode::muted; }));
    // This mode shows itself by the absence of the muted flag. Mentions-only was already cleared
    // by the step before.
    QTest::mouseClick(modes->stop(NotificationMode::all), Qt::LeftButton);
    EXPECT_TRUE(waitUntil(
        [&] { return !readState.isServerMuted(apiUrl) && modes->mode() == NotificationMode::all; }));

    // The leave of a member is asked too, and a no keeps the server.
    clickRow(menu, "server_menu_leave");
    // A member's question has its own dialog, named differently from the owner's
    // "delete_server_dialog", so finding it also proves that the right question is asked.
    auto* confirm = shownWindow<ConfirmDialog>("leave_server_dialog");
    ASSERT_TRUE(confirm);
    confirm->reject();
    waitUntil([] { return false; }, 100);
    EXPECT_TRUE(home().state().serverById("s1"));
}

TEST_F(ShellDialogsTest, TheJoinDialogRefusesLinksWithoutACodeAndKeepsTheServersReason) {
    ASSERT_NE(showHome(), nullptr);
    ServerAddMenu* menu = openAddMenu();
    ASSERT_TRUE(menu);
    clickRow(menu, "server_add_join");
    // The error is expected as soon as the click returns, with no wait, since the text is turned
    // down without a request.
    JoinByInviteDialog* join = joinWith("https://belmiq.app/j/caves");
    ASSERT_TRUE(join);
    EXPECT_TRUE(join->error()->isVisible()) << "a join link's slug is no code: refused without asking";
    EXPECT_EQ(join->error()->text(), l10n::tr("invalid_invite_code"));

    // Goes into the same dialog as the link before; this time the refusal is waited for.
    joinWith("Zz99");
    ASSERT_TRUE(waitUntil([&] { return join->error()->isVisible(); }));
    EXPECT_EQ(join->error()->text(), l10n::tr("invalid_invite_code"));
    EXPECT_TRUE(join->isVisible()) << "the dialog stays for another try";
    // setText() does not emit textEdited as a key press does, so the last character is typed with
    // a real key to act as the user would.
    join->field()->setText("Zz9");
    QTest::keyClick(join->field(), Qt::Key_8);
    EXPECT_FALSE(join->error()->isVisible()) << "typing clears the error";
    join->reject();
}

// Two accounts take turns in one test: the first creates a server and reads its invite link, the
// second signs in afterwards and joins with that link. In between, the test plays the part of the
// hosting service by filling in the new server's record.
TEST_F(ShellDialogsTest, ACreatedServerIsInvitedToByItsLinkAndASecondUserJoins) {
    ASSERT_NE(showHome(), nullptr);
    ServerAddMenu* menu = openAddMenu();
    ASSERT_TRUE(menu);
    DialogRow* hosted = menu->hostedRow();
    ASSERT_TRUE(hosted);
    // The row's description changes to the free offer once the account's hosting state is known; a
    // click before that would come too early.
    ASSERT_TRUE(waitUntil([&] { return hosted->description() == l10n::tr("free_hosted_desc"); }));
    QTest::mouseClick(hosted, Qt::LeftButton);
    auto* form = shownWindow<CreateServerDialog>();
    ASSERT_TRUE(form);
    EXPECT_FALSE(form->field()->text().isEmpty()) << "a suggested name";
    // Three spaces make the field look filled while the name is empty once trimmed, which has to
    // be refused before anything is created.
    form->field()->setText("   ");
    QTest::mouseClick(form->findChild<QPushButton*>("create_server_ok"), Qt::LeftButton);
    EXPECT_TRUE(form->error()->isVisible()) << "spaces are no name";
    EXPECT_EQ(form->error()->text(), l10n::tr("server_name_required"));
    form->findChild<QCheckBox*>("create_server_public")->setChecked(false); // its links carry the code
    form->field()->setText("Caves");
    QTest::mouseClick(form->findChild<QPushButton*>("create_server_ok"), Qt::LeftButton);
    // The form has closed its part by now and the creation runs on, so the premiere is polled for
    // while it is on the screen.
    EXPECT_TRUE(waitUntil([&] {
        const auto* premiere = home().window()->findChild<ServerPremiere*>("server_premiere");
        return premiere && premiere->isVisible();
    })) << "the premiere plays over the shell while the server is made";

    // The id is made up by the server, so it is found by the name. The wait ends only when the
    // server is both listed and selected, as the two may not happen at once.
    QString caves;
    ASSERT_TRUE(waitUntil([&] {
        for (const Server& server : home().state().data().servers)
            if (server.name == u"Caves")
                caves = server.id;
        return !caves.isEmpty() && home().state().selectedServerId() == caves;
    })) << "the new server is listed and selected";

    // The hosting service brings the server up on this devserver's community under a link name,
    // and the core server tells the owner's app that its list changed. (A read of the list the app
    // asks for without such news may share the answer of one still out from before the change.)
    Json& record = *coreServer().state().server(caves);
    // Borrowing the address of s1 makes both servers lead to the one community server that is
    // running here.
    record["api_url"] = (*coreServer().state().server("s1"))["api_url"];
    record["slug"] = "caves";
    coreServer().state().communityServerId = caves;
    const Json listChanged{{"type", "servers_changed"}};
    // pushToUser() returns how many connections it reached. While the app's socket is not
    // connected that is 0, so the push is repeated until it has reached at least one.
    ASSERT_TRUE(waitUntil(
        [&] { return coreServer().events().pushToUser(devserver::SocketRole::core, userId, listChanged) > 0; }));
    // The server is looked up anew on each poll, because reading the list again may replace the
    // entries that earlier pointers referred to.
    ASSERT_TRUE(waitUntil([&] {
        const Server* listed = home().state().serverById(caves);
        return listed && listed->slug == u"caves";
    })) << "the list is read again";

    menu = openAddMenu();
    ASSERT_TRUE(menu);
    // Waits for the count to appear in the text and only then compares the whole sentence: one
    // server used out of one allowed.
    ASSERT_TRUE(waitUntil([&] { return menu->hostedRow()->description().contains("1"); }));
    EXPECT_EQ(menu->hostedRow()->description(),
              l10n::trArgs("free_hosted_limit_reached", {{"used", "1"}, {"max", "1"}}));
    EXPECT_FALSE(menu->hostedRow()->isEnabled()) << "at the limit the row does nothing";
    menu->reject();

    ServerMenuDialog* serverMenu = openMenuOf(caves);
    ASSERT_TRUE(serverMenu);
    clickRow(serverMenu, "server_menu_invite");
    auto* invite = shownWindow<InviteDialog>();
    ASSERT_TRUE(invite);
    // Copied out while the dialog is open, for use by the second user after the dialog and the
    // window are gone.
    const QString link = invite->inputs().inviteLink;
    // With the slug "caves" the link has to end in /j/caves?code= followed by the code, so that it
    // opens a server that is not public.
    EXPECT_TRUE(link.endsWith("/j/caves?code=" + invite->inputs().code)) << link.toStdString();
    invite->accept();

    // The first user's home is closed before the second signs in, so that no window of the old
    // account is left working with the new session.
    gate.reset();
    const QString second = signIn("second.joiner@example.com");
    ASSERT_NE(showHome(), nullptr);
    menu = openAddMenu();
    ASSERT_TRUE(menu);
    clickRow(menu, "server_add_join");
    ASSERT_TRUE(joinWith(link));
    // Joining is checked in the app first and then on the server, where the second user's id must
    // be among the members.
    EXPECT_TRUE(waitUntil([&] { return home().state().serverById(caves) != nullptr; }))
        << "the second user has the server on their rail";
    EXPECT_TRUE(coreServer().state().members.contains(second.toStdString())) << "and is its member";
}

TEST_F(ShellDialogsTest, TheAccountCornersStatusMenuSetsAndSendsTheStatus) {
    ASSERT_NE(showHome(), nullptr);
    auto* corner = gate->findChild<AccountCorner*>("account_corner");
    ASSERT_TRUE(corner);
    // Clicks 40 pixels from the left edge at half height, a spot that does not move when the
    // corner gets wider.
    QTest::mouseClick(corner, Qt::LeftButton, {}, QPoint(40, corner->height() / 2));
    auto* menu = shownWindow<StatusMenu>();
    ASSERT_TRUE(menu);
    // findChildren() keeps the order of the children, so the comparison pins the order of the
    // entries as well as which ones there are.
    QStringList items;
    for (QAbstractButton* item : menu->findChildren<QAbstractButton*>())
        items << item->objectName();
    EXPECT_EQ(items, (QStringList{"status_menu_online", "status_menu_away", "status_menu_busy",
                                  "status_menu_offline"}));
    EXPECT_EQ(menu->findChild<QAbstractButton*>("status_menu_offline")->text(), l10n::tr("status_invisible"));

    // Counted before the click, because updates from signing in may already be there; only a
    // higher count proves that this click was sent.
    const size_t sent = coreServer().account().presenceUpdates.size();
    QTest::mouseClick(menu->findChild<QAbstractButton*>("status_menu_offline"), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return !menu->isVisible(); }));
    // The state and the stored preference are read as soon as the menu has closed, without waiting
    // for the server. The value is "offline" throughout; "invisible" is only the wording shown to
    // the user.
    EXPECT_EQ(home().state().data().currentStatus, u"offline");
    EXPECT_EQ(home().state().data().chosenStatus, u"offline");
    EXPECT_EQ(preferences.getString("manual_status"), u"offline");
    EXPECT_TRUE(corner->accessibleName().endsWith(l10n::tr("status_invisible"))) << "shown as invisible";
    // The update to the server follows on its own time, and has to be there before back() is read.
    ASSERT_TRUE(waitUntil([&] { return coreServer().account().presenceUpdates.size() > sent; }));
    EXPECT_EQ(coreServer().account().presenceUpdates.back()["status"], "offline");
}

// Draws each menu and dialog in the dark and in the light palette and saves a PNG for each, named
// after the dialog and the theme. It runs only when BELMIQ_SHOTS_DIR names a folder.
TEST_F(ShellDialogsTest, PicturesOfTheMenusAndDialogs) {
    const QString folder = qEnvironmentVariable("BELMIQ_SHOTS_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "BELMIQ_SHOTS_DIR is not set";
    (*coreServer().state().server("s1"))["owner_id"] = userId;
    (*coreServer().state().server("s1"))["member_count"] = 3;
    coreServer().state().members[userId.toStdString()] = belmiq::testing::memberRecord(userId.toStdString());
    // The null check inside ends only this lambda, so the loop goes on to use the widget
    // afterwards.
    const auto save = [&](QWidget* widget, const QString& name) {
        ASSERT_TRUE(widget) << name.toStdString();
        QTest::qWait(300); // the loads behind the rows
        EXPECT_TRUE(widget->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png")));
    };
    for (const bool light : {false, true}) {
        // The palette and the theme are set before the old window is dropped and a new one built,
        // so that every widget in the pictures is created in the right colours.
        AppColors::setPalette(paletteFor(AppThemeType::blue, light));
        applyAppTheme(buildAppTheme(AppColors::palette()));
        const QString theme = light ? QStringLiteral("_light") : QStringLiteral("_dark");
        gate.reset();
        ASSERT_NE(showHome(), nullptr);

        ServerMenuDialog* menu = openMenuOf("s1");
        save(menu, "server_menu" + theme);
        clickRow(menu, "server_menu_invite");
        auto* invite = shownWindow<InviteDialog>();
        save(invite, "invite" + theme);
        invite->accept();

        ServerAddMenu* add = openAddMenu();
        // Waits for the hosted row to lose its trailing part, so that the picture shows it as it
        // looks once settled.
        waitUntil([&] { return add->hostedRow()->trailing() == DialogRow::Trailing::none; });
        save(add, "add_server" + theme);
        clickRow(add, "server_add_hosted");
        auto* form = shownWindow<CreateServerDialog>();
        save(form, "create_server" + theme);
        form->reject();

        add = openAddMenu();
        clickRow(add, "server_add_join");
        JoinByInviteDialog* join = joinWith("Zz99");
        waitUntil([&] { return join->error()->isVisible(); });
        save(join, "join" + theme);
        join->reject();

        clickRow(openMenuOf("s1"), "server_menu_members");
        QDialog* members = shownWindow<QDialog>("members_dialog");
        save(members, "members" + theme);
        members->reject();

        auto* corner = gate->findChild<AccountCorner*>("account_corner");
        QTest::mouseClick(corner, Qt::LeftButton, {}, QPoint(40, corner->height() / 2));
        save(shownWindow<StatusMenu>(), "status_menu" + theme);
        save(gate.get(), "home" + theme);
        shownWindow<StatusMenu>()->reject();

        PendingShareInbox::instance().set(PendingShare{QStringLiteral("a picture of the caves"), {}, false});
        auto* sheet = shownWindow<ShareDestinationSheet>();
        // The sheet fills in two steps: the servers are there once it is loaded, the channels of
        // s1 only after its row has been clicked.
        waitUntil([&] { return sheet->isLoaded(); });
        clickRow(sheet, "share_server_s1");
        waitUntil([&] { return sheet->row("share_channel_c1") != nullptr; });
        save(sheet, "share_sheet" + theme);
        sheet->reject();

        // Made directly, not opened from the shell, and without a parent; nothing else would
        // delete it, so the loop does.
        auto* games = new GameLibraryPanel;
        games->resize(420, 220);
        games->show();
        save(games, "game_library" + theme);
        delete games;
    }
}

// Two shares are put in while only one sheet can ask. The first is delivered to c3, after which a
// sheet for the second must come up on its own and be dismissed without touching the selection.
TEST_F(ShellDialogsTest, AShareGoesToTheChosenChannelsComposerAndOneArrivingMeanwhileWaits) {
    ChatView* first = showHome();
    ASSERT_NE(first, nullptr);
    PendingShareInbox& inbox = PendingShareInbox::instance();
    // Setting the share is all it takes: the home watches the inbox and opens the sheet, which is
    // then picked up below.
    inbox.set(PendingShare{QStringLiteral("look at this"), {}, false});
    auto* sheet = shownWindow<ShareDestinationSheet>();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->findChild<QLabel*>("share_preview")->text(), "look at this");
    ASSERT_TRUE(waitUntil([&] { return sheet->isLoaded(); }));
    EXPECT_TRUE(sheet->row("share_self")) << "core mode, signed in: notes to self";

    // A second share while the sheet is up is not lost with the first.
    inbox.set(PendingShare{QStringLiteral("and this"), {}, false});
    clickRow(sheet, "share_server_s1");
    ASSERT_TRUE(waitUntil([&] { return sheet->row("share_channel_c3") != nullptr; }));
    // Checked only after the row of c3 has appeared, since before the channels are loaded the
    // lounge would be missing for the wrong reason.
    EXPECT_FALSE(sheet->row("share_channel_lounge")) << "voice channels take no share";
    // Taken before the click, while the sheet surely exists; once it is deleted the guard reads
    // null, which a plain pointer would not tell.
    const QPointer<ShareDestinationSheet> asked(sheet);
    clickRow(sheet, "share_channel_c3");

    ChatView* chat = chatOf("c3");
    ASSERT_NE(chat, nullptr) << "the chosen channel opens";
    // The text is waited for separately, as the chat may be open before the share has reached its
    // composer.
    EXPECT_TRUE(waitUntil([&] { return composerOf(chat)->toPlainText() == u"look at this"; }))
        << "with the shared text in its composer";

    // The next sheet may take the first one's memory, so the first is known gone by its guard.
    ASSERT_TRUE(waitUntil([&] { return asked.isNull(); })) << "the chosen share's sheet closes";
    auto* next = shownWindow<ShareDestinationSheet>();
    ASSERT_TRUE(next) << "the share that waited is asked about next";
    EXPECT_EQ(next->findChild<QLabel*>("share_preview")->text(), "and this");
    // Rejecting counts as an answer, so the share leaves the inbox. Closing the whole window does
    // not, as the next test shows.
    next->reject();
    EXPECT_TRUE(waitUntil([&] { return !inbox.current(); })) << "dismissing uses the share up";
    // Still the channel of the first share, so the dismissed one has not changed the selection.
    EXPECT_EQ(home().state().data().selectedChannel->id, "c3") << "and opens nothing";
}

// The sheet goes down with the window here without having been answered, and that must not be
// taken for a dismissal: the share stays in the inbox until another home asks again.
TEST_F(ShellDialogsTest, AShareStillBeingAskedAboutWhenTheWindowClosesIsAskedAboutAgainNextTime) {
    ASSERT_NE(showHome(), nullptr);
    PendingShareInbox& inbox = PendingShareInbox::instance();
    inbox.set(PendingShare{QStringLiteral("before the window closed"), {}, false});
    ASSERT_TRUE(shownWindow<ShareDestinationSheet>());
    gate.reset();
    // Gives queued calls and deferred deletions of the closed window time to run, as one of them
    // could still clear the inbox.
    waitUntil([] { return false; }, 50);
    ASSERT_TRUE(inbox.current()) << "a share nobody chose a place for is not lost";

    ASSERT_NE(showHome(), nullptr);
    auto* sheet = shownWindow<ShareDestinationSheet>();
    ASSERT_TRUE(sheet) << "the next window asks about it";
    EXPECT_EQ(sheet->findChild<QLabel*>("share_preview")->text(), "before the window closed");
    // Answers the share at last, so that it is not left waiting in the shared inbox for another
    // test's home.
    sheet->reject();
}

// Follows a forwarded text with one file into a conversation that has to be created first, from
// the choice in the sheet to the messages on the server. The last field of the share, true here,
// is what has to come out as "forwarded" on each message.
TEST_F(ShellDialogsTest, AForwardToNotesToSelfOnAFreshAccountMakesThatConversationAndCarriesEverything) {
    ASSERT_NE(showHome(), nullptr);
    // Real PNG bytes of a 40 by 30 image, so that the content agrees with the name and the type
    // given below.
    const QByteArray png = belmiq::testing::pngBytes({40, 30}, Qt::darkCyan);
    PendingShareInbox::instance().set(
        PendingShare{QStringLiteral("remember the caves"),
                     {ForwardedAttachment{png, QStringLiteral("caves.png"), QStringLiteral("image/png")}},
                     true});
    auto* sheet = shownWindow<ShareDestinationSheet>();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(waitUntil([&] { return sheet->isLoaded(); }));
    ASSERT_TRUE(sheet->row("share_self"))
        << "core mode, signed in: notes to self, though no such conversation exists yet";
    clickRow(sheet, "share_self");
    // The selection doubles as the sign that the conversation was made, because the account had
    // none to select.
    ASSERT_TRUE(waitUntil([&] { return home().state().data().selectedDm.has_value(); }))
        << "the share was not delivered";
    // Copied, so that the id used below stays valid when the state changes its selection.
    const Conversation notes = *home().state().data().selectedDm;
    EXPECT_TRUE(notes.isSelf);

    // The conversation's composer holds the text and the file, and what goes carries the mark.
    DmView* view = nullptr;
    // All parts of the condition matter: the view exists, it holds the one file, no upload is
    // running and the file has its address. Only then is Return pressed, so that the file goes out
    // with the text.
    ASSERT_TRUE(waitUntil([&] {
        view = home().findChild<DmView*>();
        return view && view->attachments().size() == 1 && !view->uploading() &&
               view->attachments().first().uploadedUrl;
    })) << "the shared file was not staged and uploaded";
    EXPECT_EQ(view->composer()->field()->text(), "remember the caves");
    QTest::keyClick(view->composer()->field(), Qt::Key_Return);
    // Fetches the list afresh on each call, and yields an empty one as long as nothing is stored
    // under the conversation's id.
    const auto stored = [&] { return coreServer().account().dm.messages.value(notes.id); };
    // Text and file are sent as a message each, so one text and one file make two.
    ASSERT_TRUE(waitUntil([&] { return stored().size() == 2; }));
    // A message without the key reads as false and fails, so a missing mark is caught just like a
    // wrong one.
    for (const Json& message : stored())
        EXPECT_EQ(message.value("forwarded", false), true) << message.dump();
}

// The same journey as the forward to notes to self, but into an existing channel, whose messages
// are kept in the community's list and not in the account's.
TEST_F(ShellDialogsTest, AForwardIntoAChannelCarriesItsFileAndTheForwardedMark) {
    ChatView* first = showHome();
    ASSERT_NE(first, nullptr);
    PendingShareInbox::instance().set(
        PendingShare{QStringLiteral("the caves again"),
                     {ForwardedAttachment{belmiq::testing::pngBytes({40, 30}, Qt::darkCyan),
                                          QStringLiteral("caves.png"), QStringLiteral("image/png")}},
                     true});
    auto* sheet = shownWindow<ShareDestinationSheet>();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(waitUntil([&] { return sheet->isLoaded(); }));
    clickRow(sheet, "share_server_s1");
    ASSERT_TRUE(waitUntil([&] { return sheet->row("share_channel_c3") != nullptr; }));
    clickRow(sheet, "share_channel_c3");
    ChatView* chat = chatOf("c3");
    ASSERT_NE(chat, nullptr);
    // The file is uploaded while still staged; an entry with an address is ready to be sent.
    ASSERT_TRUE(waitUntil([&] {
        const QList<PendingAttachment>& staged = chat->attachments().pending();
        return staged.size() == 1 && staged.first().uploadedUrl.has_value();
    })) << "the forwarded file was not staged and uploaded";
    EXPECT_EQ(composerOf(chat)->toPlainText(), "the caves again");
    // The list already holds other messages, so the new ones are told by position: with 5 before,
    // the two sent are at 5 and 6, which is what the loop below reads.
    const size_t before = coreServer().community().messages.messages.size();
    QTest::keyClick(composerOf(chat), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return coreServer().community().messages.messages.size() == before + 2; }));
    for (size_t i = before; i < before + 2; ++i) {
        const Json& message = coreServer().community().messages.messages[i].message;
        EXPECT_EQ(message.value("forwarded", false), true) << message.dump();
    }
}

TEST_F(ShellDialogsTest, AShareOfTwelveFilesIntoAChannelStagesTheFirstTenAndUploadsThem) {
    ASSERT_NE(showHome(), nullptr);
    QList<ForwardedAttachment> files;
    // The width grows with the index, from 20 to 31 pixels, which gives each file different bytes
    // as well as its own name.
    for (int i = 0; i < 12; ++i)
        files.append({belmiq::testing::pngBytes({20 + i, 20}, Qt::darkCyan),
                      QStringLiteral("cave-%1.png").arg(i), QStringLiteral("image/png")});
    PendingShareInbox::instance().set(PendingShare{QStringLiteral("the whole cave survey"), files, false});
    auto* sheet = shownWindow<ShareDestinationSheet>();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(waitUntil([&] { return sheet->isLoaded(); }));
    clickRow(sheet, "share_server_s1");
    ASSERT_TRUE(waitUntil([&] { return sheet->row("share_channel_c3") != nullptr; }));
    clickRow(sheet, "share_channel_c3");
    ChatView* chat = chatOf("c3");
    ASSERT_NE(chat, nullptr);
    // Counts the staged files that have an address. A file that is staged but still uploading does
    // not count, so reaching 10 means the uploads are through.
    const auto uploaded = [&] {
        const QList<PendingAttachment>& staged = chat->attachments().pending();
        return std::count_if(staged.begin(), staged.end(),
                             [](const PendingAttachment& file) { return file.uploadedUrl.has_value(); });
    };
    ASSERT_TRUE(waitUntil([&] { return uploaded() == 10; })) << uploaded() << " of the staged files uploaded";
    // The names are compared as a list, which checks the order too: cave-0 to cave-9 are in,
    // cave-10 and cave-11 are not.
    QStringList names;
    for (const PendingAttachment& staged : chat->attachments().pending())
        names << staged.name;
    QStringList firstTen;
    for (int i = 0; i < 10; ++i)
        firstTen << QStringLiteral("cave-%1.png").arg(i);
    EXPECT_EQ(names, firstTen) << "the first ten, in order; the rest stay behind";
    EXPECT_EQ(composerOf(chat)->toPlainText(), "the whole cave survey");
}

// The token appears in a dialog and, on request, on the clipboard, but must not turn up in the
// debug output at any point of the creation.
TEST_F(ShellDialogsTest, ASelfHostedServerShowsItsSetupTokenWithoutLoggingIt) {
    (*coreServer().state().server("s1"))["owner_id"] = userId; // its first channels go to the open community
    ASSERT_NE(showHome(), nullptr);
    // Starts before the creation, because only what is printed while the capture exists can be
    // looked through at the end.
    DebugPrintCapture printed;
    clickRow(openAddMenu(), "server_add_self_host");
    auto* form = shownWindow<CreateServerDialog>();
    ASSERT_TRUE(form);
    form->field()->setText("  Forge  ");
    QTest::mouseClick(form->findChild<QPushButton*>("create_server_ok"), Qt::LeftButton);
    QDialog* setup = shownWindow<QDialog>("server_setup_info");
    ASSERT_TRUE(setup);
    // Copied from the label while the dialog is open; it is needed after the dialog has closed, to
    // search the printed lines for it.
    const QString token = setup->findChild<QLabel*>("server_setup_token")->text();
    EXPECT_TRUE(token.startsWith("srv_")) << token.toStdString();
    QTest::mouseClick(setup->findChild<QPushButton*>("server_setup_copy"), Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), token);
    setup->findChild<QPushButton*>("server_setup_close")->click();
    // The new server is selected only after the token's dialog has been closed. Spaces were typed
    // around the name, so finding plain "Forge" shows that they were cut off.
    EXPECT_TRUE(waitUntil([&] {
        const std::optional<Server>& selected = home().state().data().selectedServer;
        return selected && selected->name == u"Forge";
    })) << "the new server is listed and selected, its name trimmed";
    // Comes last so that the lines printed while closing the dialog and reloading the list are
    // looked through as well.
    for (const QString& line : printed.lines())
        EXPECT_FALSE(line.contains(token)) << line.toStdString();
}

TEST_F(ShellDialogsTest, ClosingTheWindowOverASelfHostedServersSetupTokenEndsTheCreationQuietly) {
    (*coreServer().state().server("s1"))["owner_id"] = userId;
    ASSERT_NE(showHome(), nullptr);
    clickRow(openAddMenu(), "server_add_self_host");
    auto* form = shownWindow<CreateServerDialog>();
    ASSERT_TRUE(form);
    form->field()->setText("Forge");
    QTest::mouseClick(form->findChild<QPushButton*>("create_server_ok"), Qt::LeftButton);
    // The dialog can only show a token the server has handed out, so from here on the creation is
    // done on the server's side while its end in the app is still open.
    ASSERT_TRUE(shownWindow<QDialog>("server_setup_info"));
    // The closing home takes the token's dialog with it; the creation's end then finds the
    // shell's dialogs gone and must not reload the list through them.
    gate.reset();
    // Lets the interrupted creation run to its end with the window gone; reaching the next line
    // without a crash is part of the test.
    waitUntil([] { return false; }, 50);
    // Read from the server's own records, as there is no home left whose state could be asked.
    const Json& servers = coreServer().state().servers;
    EXPECT_TRUE(std::any_of(servers.begin(), servers.end(), [](const Json& server) {
        return server.value("name", "") == "Forge";
    })) << "the server was made before the window closed";
}
