/*
 * Walks the home screen as each of several roles and chooses every listed entry of its server,
 * channel, member, profile, settings and voice menus, collecting the ones that lead nowhere. A
 * parameterised fixture writes the role into the test server, then walk helpers list a menu's
 * entries, reopen it for each one and click it through `act`. `act` puts signal spies and a timer
 * that closes new windows around the click, so a modal dialog cannot block the walk. Chosen
 * entries go to `walked` and problems to `faults`, which the test judges at the end. The home must
 * be shown, and its member and channel rows present, before a walk starts.
 */
#include "core/models/permissions.h"
#include "features/channels/widgets/channel_list_header.h"
#include "features/channels/widgets/channel_list_view.h"
#include "features/channels/widgets/channel_menu_popup.h"
#include "features/channels/widgets/channel_rows_view.h"
#include "features/home/services/shell_dialogs.h"
#include "features/home/widgets/account_corner.h"
#include "features/home/widgets/dialogs/server_menu_dialog.h"
#include "features/home/widgets/rail/server_rail.h"
#include "features/home/widgets/rail/server_tile.h"
#include "features/members/widgets/members_sidebar.h"
#include "features/profile/widgets/user_profile_dialog.h"
#include "features/settings/screens/settings_screen.h"
#include "features/settings/widgets/settings_frame_parts.h"
#include "features/voice/services/voice_session.h"
#include "features/voice/widgets/voice_channel_content.h"
#include "features/voice/widgets/voice_channel_view.h"
#include "features/voice/widgets/voice_member_menu.h"
#include "shared/widgets/people_dialog_seams.h"
#include "shared/widgets/row_list_view.h"
#include "tests/features/home/screens/signed_in_voice_home_fixture.h"
#include "tests/features/voice/media_room_join.h"
#include "tests/support/community_fixture.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMetaMethod>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace belmiq;
using belmiq::testing::waitUntil;

namespace {

// QObject tells only its subclasses whether a signal is listened to; the walk asks as one.
struct SignalListeners : QObject {
    // `isSignalConnected` is protected in QObject. Naming it through this subclass passes the
    // access check, yet the resulting pointer is to a QObject member, so it can be called on a
    // sender of any QObject type.
    static bool heard(const QObject* sender, const QMetaMethod& signal) {
        return (sender->*(&SignalListeners::isSignalConnected))(signal);
    }
};

// Spies, while an entry acts, on the signals by which the shell's parts ask someone else to
// open a view: one that fires while nobody listens is an entry that leads nowhere.
class UnheardSignals {
public:
    // Build it just before the action, because who is listening is settled here: a signal that
    // already has a receiver gets no spy. Null senders are accepted, since a `findChild` for a
    // part not on screen yields null.
    explicit UnheardSignals(const QList<QObject*>& senders) {
        for (QObject* sender : senders) {
            if (!sender)
                continue;
            const QMetaObject* meta = sender->metaObject();
            // Starting at `methodOffset` covers the signals declared by the sender's own class and
            // leaves out inherited ones such as QObject's `destroyed`, which nobody needs to hear.
            for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
                const QMetaMethod method = meta->method(i);
                // The check has to come before the spy is made, as a spy is itself a connection
                // and would make the signal look listened to.
                if (method.methodType() != QMetaMethod::Signal || SignalListeners::heard(sender, method))
                    continue;
                _spies.push_back({QString::fromLatin1(meta->className()) + QStringLiteral("::") +
                                      QString::fromLatin1(method.name()),
                                  std::make_unique<QSignalSpy>(sender, method)});
            }
        }
    }
    // Gives "Class::signal" names for the spies that recorded at least one emission since
    // construction.
    QStringList fired() const {
        QStringList names;
        for (const auto& [name, spy] : _spies)
            if (spy->count() > 0)
                names << name;
        return names;
    }

private:
    // Each spy sits behind a pointer because a QSignalSpy can be neither copied nor moved, which a
    // growing vector would need.
    std::vector<std::pair<QString, std::unique_ptr<QSignalSpy>>> _spies;
};

// Closes whatever an entry opens, as a user who changes their mind: every window that shows
// while armed and was not there when it was armed, but for the member menu, which the walk
// opens itself. Modal dialogs are closed from inside their own event loop.
class WindowDismisser : public QObject {
public:
    WindowDismisser() {
        // Timer ticks are also delivered inside the nested event loop of a modal dialog, which is
        // how a sweep reaches a dialog while the click that opened it has not yet returned.
        _timer.setInterval(20);
        connect(&_timer, &QTimer::timeout, this, &WindowDismisser::sweep);
    }
    // Takes the visible windows as the ones to spare. A window that exists but is hidden now
    // counts as new if it shows later. The set starts empty each time, so windows spared in an
    // earlier round get no lasting exemption.
    void arm() {
        _kept.clear();
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible())
                _kept.insert(window);
        _timer.start();
    }
    // The extra sweep catches a window that appeared after the last tick. Calling this without a
    // prior `arm` still sweeps, with nothing spared but what the last `arm` kept and the member
    // menu.
    void disarm() {
        sweep();
        _timer.stop();
    }

private:
    void sweep() {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (!window->isVisible() || _kept.contains(window) || window->objectName() == u"member_menu")
                continue;
            // `reject` ends a dialog's `exec` with the rejected result, so its caller carries on
            // as after a cancel. Other windows have no such result and are just closed.
            if (auto* dialog = qobject_cast<QDialog*>(window))
                dialog->reject();
            else
                window->close();
        }
    }

    QTimer _timer;
    // Pointers are only compared here, never followed.
    QSet<QWidget*> _kept;
};

// A secondary click as the window system delivers it: at the widget's point of its window,
// which turns the press into a context-menu request too. It waits until the widget is what the
// point shows, as a user would for a fading view to settle.
void rightClick(QWidget* widget, const QPoint& at) {
    QWidget* window = widget->window();
    const QPoint point = widget->mapTo(window, at);
    // `childAt` returns the deepest child at the point, so a child of the widget counts as well as
    // the widget itself. The outcome of the wait is not looked at: after a timeout the click is
    // sent all the same.
    waitUntil([&] {
        QWidget* shown = window->childAt(point);
        return shown && (shown == widget || widget->isAncestorOf(shown));
    });
    QTest::mouseClick(window->windowHandle(), Qt::RightButton, {}, point);
}

// Whether a page shows anything: a text, a control or a list, not only empty boxes or a
// lone picture.
bool hasContent(const QWidget* page) {
    for (const QWidget* widget : page->findChildren<QWidget*>()) {
        // `isVisibleTo` asks about visibility relative to the page, so a part hidden within the
        // page is passed over whatever the state of the page's own ancestors.
        if (!widget->isVisibleTo(page))
            continue;
        // A label that holds a picture has an empty text, and one with only spaces is trimmed to
        // empty, so neither counts.
        if (const auto* label = qobject_cast<const QLabel*>(widget);
            label && !label->text().trimmed().isEmpty())
            return true;
        const bool control =
            qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QLineEdit*>(widget) ||
            qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSlider*>(widget) ||
            qobject_cast<const QAbstractItemView*>(widget) || qobject_cast<const RowListView*>(widget);
        if (control)
            return true;
    }
    return false;
}

// The dialogs of other areas that profile and member entries open: an entry shown while its
// dialog is not installed does nothing when chosen.
const QHash<QString, std::function<bool()>>& hookedEntries() {
    // The table is built once, but each function reads the seam when it is called, so a dialog
    // installed after the first use is still seen. Keys are the entry ids that the member menu and
    // the profile report; an id without a key here is simply not checked.
    static const QHash<QString, std::function<bool()>> hooks = [] {
        const PeopleDialogSeams& seams = PeopleDialogSeams::instance();
        QHash<QString, std::function<bool()>> table;
        table["roles"] = [&seams] { return bool(seams.assignRoles); };
        table["timeout"] = [&seams] { return bool(seams.timeout); };
        table["ban"] = [&seams] { return bool(seams.ban); };
        table["staff"] = [&seams] { return bool(seams.staffUserSheet); };
        table["bot_permissions"] = [&seams] { return bool(seams.botPermissions); };
        table["report"] = [&seams] { return bool(seams.report); };
        table["safety"] = [&seams] { return bool(seams.safetyNumber); };
        return table;
    }();
    return hooks;
}

// One parameter set of the walk. `SetUp` turns `owner`, `permissions` and `staff` into server
// records, while `offered` must equal a whole line of `walked`, arrow included, for example
// "column header → leave_server".
struct MenuRole {
    const char* name;
    bool owner;
    qint64 permissions;
    bool staff;
    // An entry this role is offered, as the walk writes it.
    const char* offered;
};

// What the moderator role may do without owning the server. The other roles pass 0, so whatever
// they are offered comes from ownership, staff status or plain membership.
constexpr qint64 kModeratorBits = permission::manageMembers | permission::timeoutMembers |
                                  permission::manageRoles | permission::manageChannels |
                                  permission::manageMessages | permission::muteMembers |
                                  permission::createInvite;

// The id also appears spelled out in the expected places and in the staff role's `offered` text,
// so those must change with it.
const QString kPeerId = QStringLiteral("u-wren");
const QString kBotId = QStringLiteral("b-helper");

class HomeMenusTest : public belmiq::testing::SignedInVoiceHomeTest,
                      public ::testing::WithParamInterface<MenuRole> {
protected:
    void SetUp() override {
        // The base goes first because the lines below rely on its server and on `userId`. The
        // records are written before the test calls `showHome`, so the home loads them from the
        // start.
        SignedInVoiceHomeTest::SetUp();
        // Copied before the edits below, so `TearDown` can put the list back as it was.
        keptMembers = coreServer().state().members;
        const MenuRole& role = GetParam();
        if (role.owner)
            (*coreServer().state().server("s1"))["owner_id"] = userId;
        coreServer().state().members[userId.toStdString()] =
            belmiq::testing::memberRecord(userId.toStdString(), role.permissions);
        coreServer().state().members[kPeerId.toStdString()] =
            belmiq::testing::memberRecord(kPeerId.toStdString());
        coreServer().state().profiles[kPeerId.toStdString()] = {
            {"id", kPeerId.toStdString()}, {"username", "wren"}, {"display_name", "Wren"}};
        coreServer().state().members[kBotId.toStdString()] = {{"user_id", kBotId.toStdString()},
                                                              {"nickname", "Helper"},
                                                              {"is_bot", true},
                                                              {"bot_online", true},
                                                              {"roles", Json::array()}};
        if (role.staff)
            coreServer().staff().staff.insert(userId);
        // The room lists its people as lines, each of which opens its member's menu.
        preferences.setString(QStringLiteral("voiceViewMode"), QStringLiteral("list"));
    }
    void TearDown() override {
        // Stops the timer first, in case a failed step left it armed.
        dismisser.disarm();
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible() && window != gate.get())
                window->close();
        // For roles that are not staff the id is not in the set, and removing it changes nothing.
        coreServer().staff().staff.remove(userId);
        voicePeer.disconnect();
        coreServer().community().voice.seats.remove(voicePeerId);
        SignedInVoiceHomeTest::TearDown();
        // Restoring the copy drops the user's role record, the peer, the bot and the member seated
        // by `seatVoicePeer` in one step.
        coreServer().state().members = keptMembers;
    }

    // Chooses an entry with the walk watching: whatever it opens is closed again, and what it
    // leads to is checked.
    void act(const QString& where, const QString& entry, const std::function<void()>& choose) {
        // Made before `choose`, so that it records who listens at the moment of the click. The
        // voice content may not exist yet, in which case its null is skipped.
        const UnheardSignals unheard({&home().dialogs(), gate->findChild<ChannelListView*>(),
                                      gate->findChild<MembersSidebar*>(),
                                      gate->findChild<VoiceChannelContent*>()});
        walked << where + QStringLiteral(" → ") + entry;
        // Must precede `choose`, which may not return until a modal dialog is closed.
        dismisser.arm();
        choose();
        // The condition is never true, so this spends the full 150 ms handling events. That gives
        // an entry time to open something late, with a sweep every 20 ms, about seven in all.
        waitUntil([] { return false; }, 150);
        dismisser.disarm();
        for (const QString& signal : unheard.fired())
            faults << where + QStringLiteral(" → ") + entry + QStringLiteral(": ") + signal +
                          QStringLiteral(" has no receiver");
    }
    // Called before the entry is chosen. For example "ban" is looked up in the table and recorded
    // as a fault if `seams.ban` is empty, while an id not in the table passes.
    void checkHook(const QString& where, const QString& entry) {
        const auto hook = hookedEntries().constFind(entry);
        if (hook != hookedEntries().constEnd() && !(*hook)())
            faults << where + QStringLiteral(" → ") + entry + QStringLiteral(": its dialog is not installed");
    }

    // Null when the tile or the menu does not show in time; callers assert on it.
    ServerMenuDialog* openServerMenu() {
        ServerTile* tile = nullptr;
        if (!waitUntil([&] { return (tile = gate->findChild<ServerRail*>()->tile("s1")) != nullptr; }))
            return nullptr;
        rightClick(tile, tile->tileRect().center().toPoint());
        ServerMenuDialog* menu = nullptr;
        waitUntil([&] {
            for (QWidget* window : QApplication::topLevelWidgets())
                if (auto* found = qobject_cast<ServerMenuDialog*>(window); found && found->isVisible())
                    menu = found;
            return menu != nullptr;
        });
        return menu;
    }
    // The keys are read from a first menu, then the menu is opened afresh for each, since choosing
    // an entry can close it. An ASSERT in this and the other walks leaves only that helper, so the
    // test goes on to the next walk.
    void walkServerMenu() {
        ServerMenuDialog* first = openServerMenu();
        ASSERT_TRUE(first);
        const QStringList keys = first->entryKeys();
        first->reject();
        for (const QString& key : keys) {
            // The menu deletes itself once closed.
            QPointer<ServerMenuDialog> menu = openServerMenu();
            ASSERT_TRUE(menu) << key.toStdString();
            auto* row = menu->findChild<QAbstractButton*>(key);
            if (!row) { // the notification selector acts in place
                menu->reject();
                continue;
            }
            act(QStringLiteral("server menu"), key, [row] { QTest::mouseClick(row, Qt::LeftButton); });
            // The entry may have closed or deleted the menu already. One that is still open is
            // rejected here, because `openServerMenu` would otherwise accept it as the next one.
            if (menu && menu->isVisible())
                menu->reject();
        }
    }

    ChannelListView& column() const { return *gate->findChild<ChannelListView*>(); }
    ChannelMenuPopup* openHeaderMenu() {
        QTest::mouseClick(column().header().menuButton(), Qt::LeftButton);
        waitUntil([&] { return column().openMenu() && column().openMenu()->isVisible(); });
        return column().openMenu();
    }
    // Null when the row is not laid out or no menu has opened by the end of the wait.
    // `walkChannelMenu` takes a null on its first call as a row without a menu.
    ChannelMenuPopup* openRowMenu(const QString& rowKey) {
        ChannelRowsView& rows = column().rows();
        const QRect box = rows.rowRect(rowKey);
        if (box.isEmpty())
            return nullptr;
        rightClick(rows.viewport(), box.center());
        waitUntil([&] { return column().openMenu() && column().openMenu()->isVisible(); });
        return column().openMenu();
    }
    // `open` is a function because each choice may use up the menu. Null is accepted only the
    // first time; once entries have been listed, a menu that fails to open again is a test
    // failure.
    void walkChannelMenu(const QString& where, const std::function<ChannelMenuPopup*()>& open) {
        ChannelMenuPopup* first = open();
        if (!first)
            return; // a row without a menu offers nothing
        const QStringList keys = first->entryKeys();
        first->close();
        for (const QString& key : keys) {
            ChannelMenuPopup* menu = open();
            ASSERT_TRUE(menu) << key.toStdString();
            QAbstractButton* entry = menu->entry(key);
            ASSERT_TRUE(entry) << key.toStdString();
            act(where, key, [entry] { QTest::mouseClick(entry, Qt::LeftButton); });
            // An entry may leave its menu open. Closing it keeps the next `open` from taking the
            // old menu for a new one.
            if (QPointer<ChannelMenuPopup> still = column().openMenu(); still && still->isVisible())
                still->close();
        }
    }

    MembersSidebar* members() const { return gate->findChild<MembersSidebar*>(); }
    QString memberRowOf(const QString& memberId) const {
        MembersSidebar* sidebar = members();
        if (!sidebar)
            return {};
        // The underscore is part of the match so that an id cannot match as the tail of a longer
        // one: "wren" does not match a key ending in "_u-wren", but "u-wren" does. The result is
        // empty while the sidebar or the line is missing, so callers poll.
        for (const ListRow& row : sidebar->list()->rows())
            if (row.key.endsWith(u'_' + memberId))
                return row.key;
        return {};
    }
    // Opens the member's menu by a secondary click on its line and hands the open menu to
    // `inside`, which runs while the menu waits for a choice; the entries shown.
    QStringList withMemberMenu(const QString& memberId, const std::function<void(QMenu&)>& inside) {
        QString key;
        if (!waitUntil([&] { return !(key = memberRowOf(memberId)).isEmpty(); }))
            return {};
        RowListView* list = members()->list();
        QStringList shown;
        QTimer poll;
        poll.setInterval(10);
        QElapsedTimer waited;
        waited.start();
        // The menu may hold the click below in its own event loop, so the work is done from a
        // timer that is started beforehand and ticks inside that loop.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) {
                // Gives up after two seconds without a popup. Stopping the timer is also what ends
                // the wait at the bottom, and the list of entries then stays empty.
                if (waited.elapsed() > 2000)
                    poll.stop();
                return;
            }
            // Stopped before `inside` runs, since a choice made there can run events for a while
            // and a further tick would enter this code again.
            poll.stop();
            for (QAction* action : menu->actions())
                if (action->isVisible() && !action->isSeparator())
                    shown << action->data().toString();
            inside(*menu);
            // If nothing was chosen the menu is still waiting, and closing it lets the click
            // return.
            if (menu->isVisible())
                menu->close();
        });
        poll.start();
        rightClick(list->viewport(), list->rowRect(key).center());
        waitUntil([&] { return !poll.isActive(); });
        return shown;
    }
    void walkMemberMenu(const QString& memberId) {
        const QString where = QStringLiteral("member menu of ") + memberId;
        // This first pass chooses nothing and serves only to list the entries. Each later pass
        // opens the menu again inside `act`, where the dismisser spares it by its object name.
        const QStringList entries = withMemberMenu(memberId, [](QMenu&) {});
        for (const QString& entry : entries) {
            checkHook(where, entry);
            act(where, entry, [&] {
                withMemberMenu(memberId, [&](QMenu& menu) {
                    for (QAction* action : menu.actions())
                        if (action->data().toString() == entry)
                            QTest::mouseClick(&menu, Qt::LeftButton, {},
                                              menu.actionGeometry(action).center());
                });
            });
        }
    }

    // Opens the profile by a plain click on the member's line. The wait asks for one completed
    // load as well as a visible window; if only the window arrives in time, it is returned anyway.
    UserProfileDialog* openProfile(const QString& memberId) {
        QString key;
        if (!waitUntil([&] { return !(key = memberRowOf(memberId)).isEmpty(); }))
            return nullptr;
        RowListView* list = members()->list();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->rowRect(key).center());
        UserProfileDialog* profile = nullptr;
        waitUntil([&] {
            for (QWidget* window : QApplication::topLevelWidgets())
                if (auto* found = qobject_cast<UserProfileDialog*>(window); found && found->isVisible())
                    profile = found;
            return profile && profile->loadsCompleted() >= 1;
        });
        // The staff check and the bot's row answer after the profile.
        waitUntil([] { return false; }, 150);
        return profile;
    }
    void walkProfile(const QString& memberId) {
        const QString where = QStringLiteral("profile of ") + memberId;
        QPointer<UserProfileDialog> profile = openProfile(memberId);
        ASSERT_TRUE(profile) << where.toStdString();
        // Read once, after the load and the extra pause, so that actions which depend on late
        // answers are in the list.
        const QStringList actions = profile->actionIds();
        for (const QString& id : actions) {
            checkHook(where, id);
            // The profile was visible when `act` armed the dismisser, so it is spared and normally
            // serves several actions. It is opened again only when an action has led to its
            // deletion, which the QPointer shows.
            if (!profile)
                profile = openProfile(memberId);
            ASSERT_TRUE(profile) << where.toStdString();
            auto* button = profile->findChild<QAbstractButton*>(QStringLiteral("profile_action_") + id);
            ASSERT_TRUE(button) << id.toStdString();
            act(where, id, [button] { QTest::mouseClick(button, Qt::LeftButton); });
        }
        if (profile)
            profile->reject();
        waitUntil([&] { return !profile || !profile->isVisible(); });
    }

    SettingsScreen* openSettings() {
        auto* gear = gate->findChild<AccountCorner*>()->findChild<QToolButton*>("account_settings_button");
        if (!gear)
            return nullptr;
        QTest::mouseClick(gear, Qt::LeftButton);
        SettingsScreen* screen = nullptr;
        waitUntil([&] {
            // Searches all widgets and not just top-level ones, so the screen is found even when
            // it is embedded in another window.
            for (QWidget* widget : QApplication::allWidgets())
                if (auto* found = qobject_cast<SettingsScreen*>(widget); found && found->isVisible())
                    screen = found;
            return screen != nullptr;
        });
        return screen;
    }
    // Records a fault instead of asserting, so one empty page does not keep the remaining tabs
    // from being visited. The page is asked for anew on each try, as a click may replace it.
    void expectPageShown(SettingsScreen& screen, const QString& where) {
        const bool shown = waitUntil(
            [&] { return screen.page() && screen.page()->isVisible() && hasContent(screen.page()); });
        if (!shown)
            faults << where + QStringLiteral(": an empty page");
    }
    void walkSettings() {
        QPointer<SettingsScreen> screen = openSettings();
        ASSERT_TRUE(screen);
        // Names are kept instead of pointers, and each row is looked up again before its click, so
        // the loop does not depend on the same row objects lasting throughout.
        QStringList tabs;
        for (SettingsRailRow* row : screen->findChildren<SettingsRailRow*>())
            if (row->isVisible())
                tabs << row->objectName();
        ASSERT_FALSE(tabs.isEmpty());
        for (const QString& name : tabs) {
            auto* row = screen->findChild<SettingsRailRow*>(name);
            ASSERT_TRUE(row) << name.toStdString();
            QTest::mouseClick(row, Qt::LeftButton);
            walked << QStringLiteral("settings → ") + name;
            // Without this wait the check below could pass on the page of the previous tab.
            waitUntil([&] { return screen->selectedTab() == row->tab(); });
            expectPageShown(*screen, QStringLiteral("settings → ") + name);
            // The wallet's and the rewards' way to the forge.
            for (const char* door : {"sparks_open_forge", "rewards_open_forge"}) {
                auto* button = screen->page()->findChild<QAbstractButton*>(door);
                if (!button || !button->isVisible())
                    continue;
                QTest::mouseClick(button, Qt::LeftButton);
                expectPageShown(*screen, QStringLiteral("settings → ") + name + QStringLiteral(" → ") +
                                             QString::fromLatin1(door));
            }
        }
        screen->close();
        waitUntil([&] { return !screen || !screen->isVisible(); });
    }

    // Another member in the voice channel's room (signalling only), seated as by its last ping.
    QString seatVoicePeer() {
        // The address contains `userId`, which ties the peer's account to the signed-in user of
        // this test. The room is called "channel_v9", while the seat below uses the bare channel
        // id "v9".
        const QString id = belmiq::testing::joinMediaRoom(
            coreServer(), network, voicePeer, QStringLiteral("robin.%1@example.com").arg(userId),
            QStringLiteral("channel_v9"), QStringLiteral("Robin"));
        if (id.isEmpty())
            return id;
        // Remembered so that `TearDown` can free the seat.
        voicePeerId = id;
        coreServer().state().members[id.toStdString()] = belmiq::testing::memberRecord(id.toStdString());
        coreServer().community().voice.seats.insert(
            id, {QStringLiteral("v9"),
                 {{"user_id", id.toStdString()}, {"username", "Robin"}, {"mic_enabled", true}},
                 nullptr,
                 QDateTime::currentMSecsSinceEpoch()});
        return id;
    }
    // Null until the room is open and the line is visible with its menu ready, so
    // `openVoiceMemberMenu` polls it.
    VoiceMemberItem* voiceLineOf(const QString& identity) const {
        auto* room = gate->findChild<VoiceChannelView*>();
        if (!room)
            return nullptr;
        for (VoiceMemberItem* item : room->content().items())
            // The line offers its menu once the room knows whose it is.
            if (item->facts().identity == identity && item->facts().hasMenu && item->isVisible())
                return item;
        return nullptr;
    }
    VoiceMemberMenu* openVoiceMemberMenu(const QString& identity) {
        VoiceMemberItem* line = nullptr;
        if (!waitUntil([&] { return (line = voiceLineOf(identity)) != nullptr; }))
            return nullptr;
        rightClick(line, line->rect().center());
        VoiceMemberMenu* menu = nullptr;
        waitUntil([&] {
            for (QWidget* window : QApplication::topLevelWidgets())
                if (auto* found = qobject_cast<VoiceMemberMenu*>(window); found && found->isVisible())
                    menu = found;
            return menu != nullptr;
        });
        return menu;
    }
    // Joins the voice channel by its row, as the user does, and walks the menu of the other
    // member's line in the room.
    void walkVoiceMemberMenu() {
        // The peer is seated before the user joins, so the room already has another member to
        // list.
        const QString peer = seatVoicePeer();
        ASSERT_FALSE(peer.isEmpty());
        ChannelRowsView& rows = column().rows();
        QTest::mouseClick(rows.viewport(), Qt::LeftButton, {}, rows.rowRect("v9").center());
        ASSERT_TRUE(waitUntil([] { return VoiceSession::instance().isConnected(); }, 10000));
        QPointer<VoiceMemberMenu> first = openVoiceMemberMenu(peer);
        ASSERT_TRUE(first) << "the other member's line opens a menu";
        QStringList keys;
        // The name prefix picks out the menu's own entries from any other buttons in it.
        for (QAbstractButton* button : first->findChildren<QAbstractButton*>())
            if (button->isVisible() && button->objectName().startsWith(u"voice_member_"))
                keys << button->objectName();
        first->reject();
        // The menu must be gone before the next opening, because `openVoiceMemberMenu` accepts
        // whichever visible menu it finds.
        waitUntil([&] { return !first || !first->isVisible(); });
        for (const QString& key : keys) {
            QPointer<VoiceMemberMenu> menu = openVoiceMemberMenu(peer);
            ASSERT_TRUE(menu) << key.toStdString();
            auto* button = menu->findChild<QAbstractButton*>(key);
            ASSERT_TRUE(button) << key.toStdString();
            act(QStringLiteral("voice member menu"), key,
                [button] { QTest::mouseClick(button, Qt::LeftButton); });
            if (menu && menu->isVisible())
                menu->reject();
            waitUntil([&] { return !menu || !menu->isVisible(); });
        }
        // Only a role that was offered the mute is held to it. The seat is read from the server on
        // each try, so this shows that the click had an effect beyond the window.
        if (keys.contains(u"voice_member_server_mute")) {
            EXPECT_TRUE(waitUntil([&] {
                return coreServer().community().voice.seats.value(peer).user.value("server_muted", false);
            })) << "the server mute reached the server";
        }
    }

    Json keptMembers;
    QNetworkAccessManager network;
    // Stays connected from `seatVoicePeer` until `TearDown`, which keeps the peer in the room for
    // the whole walk.
    RoomClient voicePeer{RoomClientOptions{.media = false}};
    QString voicePeerId;
    WindowDismisser dismisser;

    // "where → entry" of every entry chosen and tab opened.
    QStringList walked;
    // Gathered over all walks and reported together, so one run names every dead end it met.
    QStringList faults;
};

} // namespace

TEST_P(HomeMenusTest, EveryEntryAUserCanOpenLeadsSomewhere) {
    ASSERT_NE(showHome(), nullptr);
    // Waiting here matters because `withMemberMenu` returns no entries for a member without a
    // line, and the member menu walk would then pass with nothing done.
    ASSERT_TRUE(waitUntil([&] { return !memberRowOf(kPeerId).isEmpty() && !memberRowOf(kBotId).isEmpty(); }))
        << "the members panel lists the peer and the bot";
    // Likewise, an empty rectangle for the row would make `walkChannelMenu` treat the channel as
    // one without a menu.
    ASSERT_TRUE(waitUntil([&] { return !column().rows().rowRect("v9").isEmpty(); }));

    walkServerMenu();
    walkChannelMenu(QStringLiteral("column header"), [&] { return openHeaderMenu(); });
    for (const char* channel : {"c1", "v9"})
        walkChannelMenu(QStringLiteral("channel ") + QString::fromLatin1(channel),
                        [&, channel] { return openRowMenu(QString::fromLatin1(channel)); });
    for (const QString& memberId : {kPeerId, kBotId}) {
        walkMemberMenu(memberId);
        walkProfile(memberId);
    }
    walkSettings();
    // Runs last because it seats another member and joins the voice channel, and neither is undone
    // before `TearDown`.
    walkVoiceMemberMenu();
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();

    // The walk went through every place a user of any role opens, and met the role's own entry.
    const QString all = walked.join(u'\n');
    // Guards against walks that were skipped without failing, such as a channel whose menu never
    // opened. Here a part of a line is enough: "channel c1" matches any entry chosen in that menu.
    for (const char* place : {"server menu", "column header", "channel c1", "channel v9", "profile of u-wren",
                              "settings → settings_tab_sparks", "voice member menu"})
        EXPECT_TRUE(all.contains(QString::fromUtf8(place))) << place;
    // Unlike the check above, this compares whole lines, so the exact entry must have been chosen.
    EXPECT_TRUE(walked.contains(QString::fromUtf8(GetParam().offered))) << all.toStdString();
}

// The owner has permissions 0, so its `create_category` entry must come from ownership alone. The
// names become test name suffixes, for which GoogleTest takes only letters, digits and
// underscores, hence "staff_member".
INSTANTIATE_TEST_SUITE_P(
    Roles, HomeMenusTest,
    ::testing::Values(MenuRole{"owner", true, 0, false, "column header → create_category"},
                      MenuRole{"moderator", false, kModeratorBits, false,
                               "voice member menu → voice_member_server_mute"},
                      MenuRole{"member", false, 0, false, "column header → leave_server"},
                      MenuRole{"staff_member", false, 0, true, "profile of u-wren → staff"}),
    [](const ::testing::TestParamInfo<MenuRole>& info) { return std::string(info.param.name); });
