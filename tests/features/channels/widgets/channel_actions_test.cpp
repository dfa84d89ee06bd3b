/*
 * Drives the channel column and its dialogs with synthetic mouse and menu events against a
 * community server object, then reads that server's stored state to see what arrived.
 * ChannelActionsTest is the common base: it fills the store, sets the user's rights and offers
 * helpers that open menus, pick entries and wait for reloads. The create, edit, drag and
 * permission suites derive from it and add their own steps. A test that waits for a reload notes
 * the count of completed loads first, since the wait is for a higher count. Rights are changed on
 * the server too, so refusals come from there and not from a stub.
 */
#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_theme.h"
#include "core/theme/theme_palette.h"
#include "core/utils/clock.h"
#include "core/utils/transient_notice.h"
#include "features/channels/widgets/channel_actions.h"
#include "features/channels/widgets/channel_choice_row.h"
#include "features/channels/widgets/channel_list_header.h"
#include "features/channels/widgets/channel_menu_popup.h"
#include "features/channels/widgets/channel_permissions_dialog.h"
#include "features/channels/widgets/channel_prompts.h"
#include "features/channels/widgets/channel_row_delegate.h"
#include "features/channels/widgets/create_channel_dialog.h"
#include "features/channels/widgets/edit_channel_dialog.h"
#include "features/channels/widgets/threads_panel.h"
#include "shared/widgets/cached_image.h"
#include "shared/widgets/confirm_dialog.h"
#include "tests/features/channels/widgets/channel_column_fixture.h"
#include "tests/support/case_name.h"
#include "tests/support/community_fixture.h"
#include "tests/support/theme_switch_check.h"
#include "tests/support/user_input.h"
#include "tools/devserver/member_permissions.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace belmiq {
namespace {

using testing::awaitTask;
using testing::shownDialog;
using testing::textChannel;
using testing::voiceChannel;
using testing::waitUntil;

// Finds the button by object name anywhere below `parent` and clicks it. A missing name fails the
// test but returns from this helper alone, so the caller goes on.
void click(QWidget* parent, const QString& name) {
    auto* button = parent->findChild<QAbstractButton*>(name);
    ASSERT_TRUE(button) << name.toStdString();
    // A radio button takes clicks on its mark and its text only.
    const bool radio = qobject_cast<QRadioButton*>(button) != nullptr;
    // A radio button stretched over a wide dialog has its centre to the right of its text, where a
    // click does nothing. The point 8 pixels from the left edge at half height is on the mark.
    QTest::mouseClick(button, Qt::LeftButton, {}, radio ? QPoint(8, button->height() / 2) : button->rect().center());
}

// The column of a user who manages channels (or not), over a server with two categories.
class ChannelActionsTest : public testing::ChannelColumnTest {
protected:
    // The store is filled before a column starts, so its first load already shows it: c1 and c2
    // outside every category, k1 "talk" with the text channel k1a and the voice channel k1b, and
    // k2 "media" with k2a. Positions count from 0 within each group, which the move and drag tests
    // rely on.
    void SetUp() override {
        ChannelColumnTest::SetUp();
        RoleService::setInstance(&roles);
        community(0).community().channels.channels =
            Json::array({textChannel("c1", "general", 0), textChannel("c2", "rules", 1), textChannel("k1a", "news", 0, "k1"),
                         voiceChannel("k1b", "lounge", 1, "k1"), textChannel("k2a", "art", 0, "k2")});
        community(0).community().channels.categories = Json::array(
            {{{"id", "k1"}, {"name", "talk"}, {"position", 0}}, {{"id", "k2"}, {"name", "media"}, {"position", 1}}});
    }

    // `roles` is a member of the fixture, so the global pointer has to be cleared before this
    // object goes, or it would outlast the service it names.
    void TearDown() override {
        RoleService::setInstance(nullptr);
        ChannelColumnTest::TearDown();
    }

    // Replaces the user's member record on the server with one that holds the right to manage
    // channels, or no right at all. The refusal tests call this on a column that is already shown
    // and act at once, while its menus still offer what the earlier rights allowed.
    void manage(bool may) {
        community(0).state().members[ownId()] =
            testing::memberRecord(ownId(), may ? devserver::grant::manageChannels : qint64(0));
        providers.members().invalidateAll(); // the column reads the rights from the members
    }
    // Sets the rights first and shows the column afterwards, so the first menus already follow
    // them. inputsFor names somebody else as the server's owner, so what the user may do comes
    // from the member record and not from ownership. Returns once the row of c1 is there, so a
    // test that uses this needs that channel in the store.
    ChannelListView& showManaged(bool may = true, std::optional<Channel> selected = std::nullopt) {
        manage(may);
        ChannelListInputs inputs = inputsFor("s1");
        inputs.server.name = QStringLiteral("Harbour");
        inputs.selectedChannel = std::move(selected);
        ChannelListView& shown = showColumn(std::move(inputs));
        EXPECT_TRUE(waitUntil([&] { return row("c1") != nullptr; }));
        return shown;
    }
    // The menu the right click opened, or null when it opened none.
    ChannelMenuPopup* rightClick(const QString& key) {
        // An earlier menu is closed and waited for, because otherwise the pointer returned at the
        // end could be that old menu when this click opens none.
        if (view->openMenu())
            view->openMenu()->close();
        EXPECT_TRUE(waitUntil([&] { return !view->openMenu(); }));
        const QPoint at = view->rows().rowRect(key).center();
        // A right click simulated by QTest on a widget brings no context menu event, so the event
        // is built here with both the local and the global point. sendEvent returns after the
        // handler has run, which is why the menu can be read straight away.
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->rows().viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(view->rows().viewport(), &event);
        return view->openMenu();
    }
    // Chooses a menu entry of the row's menu.
    void choose(const QString& key, const QString& entry) {
        // Like click, this ends itself but not the caller when the menu or the entry is absent.
        // The failure text lists the entries the menu does have.
        ChannelMenuPopup* menu = rightClick(key);
        ASSERT_TRUE(menu) << key.toStdString();
        ASSERT_TRUE(menu->entry(entry)) << entry.toStdString() << " in " << menu->entryKeys().join(',').toStdString();
        QTest::mouseClick(menu->entry(entry), Qt::LeftButton);
    }
    // Gives a copy of the server's record, or a null Json when the id is gone, so a test can ask
    // is_null() after a deletion. A copy taken earlier does not follow later writes; call again to
    // see them.
    Json stored(const QString& id) {
        for (const Json& channel : community(0).community().channels.channels)
            if (channel.value("id", "") == id.toStdString())
                return channel;
        return nullptr;
    }
    Json storedCategory(const QString& id) {
        for (const Json& category : community(0).community().channels.categories)
            if (category.value("id", "") == id.toStdString())
                return category;
        return nullptr;
    }
    // Waits for the reload that follows an action.
    bool reloaded(int before) {
        // Waits for two things in order: a load finished beyond `before`, then no request left
        // under way, so the fetches that come after a load cannot run into the next step. `before`
        // must be read ahead of the reload; a count taken after it would wait for a load that
        // never comes.
        return waitUntil([&] { return column->loadsCompleted() > before; }) &&
               waitUntil([&] { return config.communityApi()->requestsInFlight() == 0; });
    }
};

TEST_F(ChannelActionsTest, MenusOfferTheActionsByTheRightToManageChannels) {
    // The game channel takes position 1 in k2, after k2a. It is thus the last of its siblings, and
    // its menu is expected to offer move_up but not move_down.
    Json table = textChannel("g1", "table", 1, "k2");
    table["type"] = "game";
    community(0).community().channels.channels.push_back(table);
    struct Case {
        bool manages;
        QStringList general, rules, lounge, game, talk, server;
    };
    // The move entries depend on the place among the siblings: c1 and the category k1 are first
    // and get move_down alone, while c2, k1b and g1 are last and get move_up alone. A plain member
    // keeps reading, thread and voice entries, and has no menu at all on a game channel or a
    // category.
    const Case cases[] = {
        {true,
         {"channel_menu_read_toggle", "create_thread", "edit_name", "permissions", "move_down",
          "move_to_category", "delete_channel"},
         {"channel_menu_read_toggle", "create_thread", "edit_name", "permissions", "move_up",
          "move_to_category", "delete_channel"},
         {"channel_menu_read_toggle", "channel_menu_open_voice_chat", "people_invite_voice", "edit_name",
          "permissions", "move_up", "move_to_category", "delete_channel"},
         {"edit_name", "permissions", "move_up", "move_to_category", "delete_channel"},
         {"edit_name", "create_channel", "move_down", "delete_category"},
         {"create_category", "leave_server"}},
        {false,
         {"channel_menu_read_toggle", "create_thread"},
         {"channel_menu_read_toggle", "create_thread"},
         {"channel_menu_read_toggle", "channel_menu_open_voice_chat", "people_invite_voice"},
         {},
         {},
         {"leave_server"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.manages ? "manager" : "member");
        showManaged(c.manages);
        ASSERT_TRUE(rightClick("c1"));
        EXPECT_EQ(view->openMenu()->entryKeys(), c.general);
        EXPECT_EQ(rightClick("c2")->entryKeys(), c.rules);
        EXPECT_EQ(rightClick("k1b")->entryKeys(), c.lounge);
        // A member's right click here opens nothing and gives null, which counts as an empty list
        // of entries.
        ChannelMenuPopup* game = rightClick("g1");
        EXPECT_EQ(game ? game->entryKeys() : QStringList(), c.game);
        EXPECT_FALSE(game && game->modeStop(NotificationMode::all))
            << "no notification choice for a game channel";
        ChannelMenuPopup* talk = rightClick("section:k1");
        EXPECT_EQ(talk ? talk->entryKeys() : QStringList(), c.talk);
        QTest::mouseClick(view->header().menuButton(), Qt::LeftButton);
        EXPECT_EQ(view->openMenu()->entryKeys(), c.server);
        // The key "section:" without an id is the header above the channels that belong to no
        // category.
        const ChannelRowDelegate::Buttons header =
            view->rows().delegate().buttonsOf(*row("section:"), view->rows().rowRect("section:"));
        EXPECT_EQ(header.plus.has_value(), c.manages) << "the plus button of a header";
        view->openMenu()->close();
        // showManaged builds a new view and column for the next round, so both are dropped here,
        // the view before the column it shows.
        view.reset();
        column.reset();
    }
}

// What the column offers to managers only, the server refuses to everybody else.
TEST_F(ChannelActionsTest, TheServerRefusesChannelWritesWithoutTheRight) {
    // The requests go straight to the server as another user with no rights, past the menus that
    // would not offer these actions.
    testing::PeerUser member(*communities[0], *server, QStringLiteral("brook@example.com"));
    member.becomeMember(0);
    struct Write {
        const char* method;
        const char* path;
        Json body;
    };
    const Write writes[] = {
        {"POST", "/channels", {{"name", "x"}, {"type", "text"}}},
        {"PATCH", "/channels/c1", {{"name", "x"}}},
        {"PATCH", "/channels/c1", {{"position", 4}}},
        {"DELETE", "/channels/c1", nullptr},
        {"POST", "/categories", {{"name", "x"}}},
        {"PATCH", "/categories/k1", {{"position", 3}}},
        {"DELETE", "/categories/k1", nullptr},
    };
    for (const Write& write : writes) {
        SCOPED_TRACE(std::string(write.method) + " " + write.path);
        EXPECT_EQ(member.request(write.method, write.path, write.body).first, 403);
    }
    // The status alone would not prove that nothing was written, so the store is checked too: c1
    // keeps its name after the PATCH attempts and k1 still exists after the DELETE.
    EXPECT_EQ(stored("c1")["name"], "general");
    EXPECT_TRUE(storedCategory("k1").is_object());
}

// A manager's change that the server refuses stores none of its fields.
TEST_F(ChannelActionsTest, TheServerRefusesAPlaceBeforeTheFirstAndAnOverlongTopicWhole) {
    testing::PeerUser manager(*communities[0], *server, QStringLiteral("brook@example.com"));
    manager.becomeMember(devserver::grant::manageChannels);
    struct Write {
        const char* path;
        Json body;
        int status;
    };
    // The first three writes pair a valid new name with one bad field, so storing field by field
    // would leave "renamed" behind. The values sit at the edges: position -1 and 1025 characters
    // are refused, position 0 and 1024 characters are accepted. The accepted write comes last and
    // carries no name, which keeps the name check below meaningful.
    const Write writes[] = {
        {"/channels/c1", {{"name", "renamed"}, {"position", -1}}, 400},
        {"/channels/c1", {{"name", "renamed"}, {"topic", std::string(1025, 't')}}, 400},
        {"/categories/k1", {{"name", "renamed"}, {"position", -1}}, 400},
        {"/channels/c1", {{"topic", std::string(1024, 't')}, {"position", 0}}, 200},
    };
    for (const Write& write : writes) {
        // A topic of a thousand characters would swamp the failure output, so the trace shows the
        // first 60 characters of the body.
        SCOPED_TRACE(std::string(write.path) + " " + write.body.dump().substr(0, 60));
        EXPECT_EQ(manager.request("PATCH", write.path, write.body).first, write.status);
    }
    EXPECT_EQ(stored("c1")["name"], "general");
    // A length of 1024 shows that the last write was stored in full, neither refused nor cut.
    EXPECT_EQ(stored("c1")["topic"].get<std::string>().size(), 1024u);
    EXPECT_EQ(storedCategory("k1")["name"], "talk");
    EXPECT_EQ(storedCategory("k1")["position"], 0);
}

TEST_F(ChannelActionsTest, CategoriesAreCreatedRenamedAndDeletedAsTyped) {
    showManaged();
    QTest::mouseClick(view->header().menuButton(), Qt::LeftButton);
    QTest::mouseClick(view->openMenu()->entry("create_category"), Qt::LeftButton);
    auto create = shownDialog<NameDialog>("new_category_dialog");
    ASSERT_TRUE(create);
    // The spaces around the name test where trimming happens: the stored name is expected as
    // "voice rooms".
    create->findChild<QLineEdit*>("new_category_field")->setText(QStringLiteral("  voice rooms "));
    int loads = column->loadsCompleted();
    click(create, "new_category_confirm");
    ASSERT_TRUE(reloaded(loads));
    ASSERT_EQ(community(0).community().channels.categories.size(), 3u);
    EXPECT_EQ(community(0).community().channels.categories[2]["name"], "voice rooms")
        << "sent as typed; the server trims";
    // The server chose the new category's id, so the row's key is put together from the stored
    // record. The row may appear a little after the load is counted, hence the wait.
    EXPECT_TRUE(waitUntil([&] { return row("section:" + QString::fromStdString(
                                                 community(0).community().channels.categories[2]["id"])) != nullptr; }));

    // The same name or an empty one sends nothing.
    for (const QString& typed : {QStringLiteral("talk"), QString()}) {
        choose("section:k1", "edit_name");
        auto rename = shownDialog<NameDialog>("edit_category_dialog");
        ASSERT_TRUE(rename);
        EXPECT_EQ(rename->text(), "talk");
        rename->findChild<QLineEdit*>("edit_category_field")->setText(typed);
        click(rename, "edit_category_confirm");
        // No request means no reload to wait for. The pointer from shownDialog turns null when the
        // dialog is gone, and that marks the end of the round.
        EXPECT_TRUE(waitUntil([&] { return !rename; }));
    }
    choose("section:k1", "edit_name");
    auto rename = shownDialog<NameDialog>("edit_category_dialog");
    rename->findChild<QLineEdit*>("edit_category_field")->setText(QStringLiteral("chat"));
    loads = column->loadsCompleted();
    click(rename, "edit_category_confirm");
    ASSERT_TRUE(reloaded(loads));
    EXPECT_EQ(storedCategory("k1")["name"], "chat");
    // The header shows the name in capitals, while the store holds "chat" as typed.
    EXPECT_EQ(row("section:k1")->title, "CHAT");

    choose("section:k2", "delete_category");
    auto confirm = shownDialog<ConfirmDialog>("delete_category_dialog");
    ASSERT_TRUE(confirm);
    // The question names the category, so the user can see which one is about to go.
    EXPECT_TRUE(confirm->findChild<QLabel*>("delete_category_body")->text().contains("media"));
    loads = column->loadsCompleted();
    click(confirm, "delete_category_confirm");
    ASSERT_TRUE(reloaded(loads));
    EXPECT_TRUE(storedCategory("k2").is_null());
    EXPECT_EQ(row("k2a")->channel.categoryId, std::nullopt) << "its channels stay, outside every category";
}

TEST_F(ChannelActionsTest, DeletingTheOpenChannelSelectsTheFirstOtherOne) {
    Channel open;
    // The id is enough to mark c1 as the open channel; the other fields of the selection stay at
    // their defaults.
    open.id = QStringLiteral("c1");
    showManaged(true, open);
    QSignalSpy selected(view.get(), &ChannelListView::channelSelected);
    choose("c1", "delete_channel");
    auto confirm = shownDialog<ConfirmDialog>("delete_channel_dialog");
    ASSERT_TRUE(confirm);
    click(confirm, "delete_channel_confirm");
    // The reload is awaited through its effect, the missing row, and the store is read after that.
    ASSERT_TRUE(waitUntil([&] { return row("c1") == nullptr; }));
    EXPECT_TRUE(stored("c1").is_null());
    ASSERT_GE(selected.count(), 1);
    // The replacement is taken from the column's channel list and not from the rows as drawn,
    // where c2 would come next.
    EXPECT_EQ(selected.first().first().value<Channel>().id, "k1a") << "the first other one of the column's list";

    // Refused by the server: a notice, nothing changes.
    TransientNoticeHost notices(view.get());
    // The right is withdrawn on the server while the column is open, so the menu still has
    // delete_channel and it is the server that says no.
    manage(false);
    choose("c2", "delete_channel");
    click(shownDialog<ConfirmDialog>("delete_channel_dialog"), "delete_channel_confirm");
    EXPECT_TRUE(waitUntil([&] { return notices.isShowing(); }));
    EXPECT_EQ(notices.text(), l10n::tr(QStringLiteral("action_failed")));
    EXPECT_TRUE(stored("c2").is_object());
}

TEST_F(ChannelActionsTest, MovesWriteThePlacesAmongTheSiblings) {
    // c1 stands at 5 and c2 at 9. Moving c2 up must give 0 and 1, the places within the group; an
    // exchange of the old values would give 5 and 9.
    community(0).community().channels.channels[0]["position"] = 5; // a gap: places are written, not old values
    community(0).community().channels.channels[1]["position"] = 9;
    showManaged();
    int loads = column->loadsCompleted();
    choose("c2", "move_up");
    ASSERT_TRUE(reloaded(loads));
    EXPECT_EQ(stored("c2")["position"], 0);
    EXPECT_EQ(stored("c1")["position"], 1);
    // Index 0 is the header "section:", so the first channel is at index 1.
    EXPECT_EQ(rows()[1].key, "c2");

    loads = column->loadsCompleted();
    choose("k1a", "move_to_category");
    auto picker = shownDialog<CategoryPickerDialog>("select_category_dialog");
    ASSERT_TRUE(picker);
    // The picker's own entry for "no category" is used here, and the server is expected to store a
    // null for it.
    click(picker, "select_category_none");
    ASSERT_TRUE(reloaded(loads));
    EXPECT_TRUE(stored("k1a")["category_id"].is_null()) << "the empty id takes it out of its category";
    EXPECT_EQ(row("k1a")->channel.categoryId, std::nullopt);

    loads = column->loadsCompleted();
    // k2 goes above k1, and both records are rewritten: k2 from 1 to 0 and k1 from 0 to 1.
    choose("section:k2", "move_up");
    ASSERT_TRUE(reloaded(loads));
    EXPECT_EQ(storedCategory("k2")["position"], 0);
    EXPECT_EQ(storedCategory("k1")["position"], 1);
}

TEST_F(ChannelActionsTest, ACreatedThreadOpensAndABlankNameCreatesNothing) {
    // The user has no right to manage channels here; starting a thread does not need it.
    showManaged(false);
    QSignalSpy selected(view.get(), &ChannelListView::channelSelected);
    // The blank name goes first, so a thread wrongly made from it would show up as an extra
    // selection or an extra record. The second text also checks the trimming, from "  plans " to
    // "plans".
    for (const QString& typed : {QStringLiteral("   "), QStringLiteral("  plans ")}) {
        choose("c1", "create_thread");
        auto ask = shownDialog<NameDialog>("create_thread_dialog");
        ASSERT_TRUE(ask);
        ask->findChild<QLineEdit*>("create_thread_field")->setText(typed);
        click(ask, "create_thread_confirm");
        ASSERT_TRUE(waitUntil([&] { return !ask; }));
    }
    ASSERT_TRUE(waitUntil([&] { return selected.count() == 1; }));
    const Channel thread = selected.first().first().value<Channel>();
    EXPECT_EQ(thread.name, "plans");
    EXPECT_EQ(thread.parentChannelId, "c1");
    // Counts the threads below c1 in the store, where each match adds 1. One signal alone would
    // not rule out a second thread that was created but not opened.
    int threads = 0;
    for (const Json& channel : community(0).community().channels.channels)
        threads += channel.value("parent_channel_id", "") == "c1";
    EXPECT_EQ(threads, 1);
}

// The threads panel stays open while the brightness is changed in the settings.
TEST_F(ChannelActionsTest, TheThreadsPanelsCardsFollowABrightnessSwitch) {
    Json& list = community(0).community().channels.channels;
    // One pinned and one unpinned thread, so the panel has a card of each sort while the
    // brightness changes.
    for (const auto& [id, pinned] : {std::pair{"t1", true}, std::pair{"t2", false}})
        list.push_back({{"id", id}, {"name", id}, {"type", "text"}, {"parent_channel_id", "c1"}, {"is_pinned", pinned}});
    // The helper gets a function that builds the panel rather than a finished panel.
    testing::expectPartsFollowTheBrightness({{"the threads panel's header and cards",
                                              [this] {
                                                  // The raw pointer is kept for the wait below, while
                                                  // the unique_ptr handed to shownAt and returned at
                                                  // the end owns the panel. Without the wait the panel
                                                  // could be handed over before its cards exist, and
                                                  // just the header would be checked.
                                                  auto* panel = new ThreadsPanel(channels, *tokens, 0);
                                                  auto shown = testing::shownAt(std::unique_ptr<QWidget>(panel),
                                                                                {ThreadsPanel::kWidth, 500});
                                                  EXPECT_TRUE(waitUntil([&] { return panel->card("t2"); }));
                                                  return shown;
                                              },
                                              QString()}});
}

TEST_F(ChannelActionsTest, AHeldThreadCardOpensItsMenuAtThePanelsCorner) {
    Json& list = community(0).community().channels.channels;
    // t1 was started by somebody else and t2 by the user. The panel gets 0 as rights, so having
    // started the thread is what remains to allow a menu.
    for (const auto& [id, creator] : {std::pair{"t1", std::string("someone")}, std::pair{"t2", ownId()}})
        list.push_back({{"id", id},
                        {"name", id},
                        {"type", "text"},
                        {"parent_channel_id", "c1"},
                        {"is_pinned", false},
                        {"thread_creator_id", creator}});
    QWidget window;
    window.resize(900, 600);
    ThreadsPanel panel(channels, *tokens, 0, &window);
    panel.move(window.width() - ThreadsPanel::kWidth, 0);
    window.show();
    ASSERT_TRUE(waitUntil([&] { return !panel.isLoading() && panel.card("t2"); }));
    QSignalSpy opened(&panel, &ThreadsPanel::threadSelected);
    // Time moves by hand only while a card is held: nothing else runs meanwhile.
    ManualClock held;
    // Presses a card, advances the clock to one millisecond short of the long press and notes
    // whether a menu is already there, then advances the last millisecond and takes the menu. The
    // real clock is back before this returns, because the waits of other steps need time to pass
    // by itself. The result pairs "too early" with the menu, which is null when none opened.
    const auto holdDown = [&](const char* id) {
        Clock::setInstance(&held);
        QWidget* card = panel.card(id);
        QTest::mousePress(card, Qt::LeftButton, {}, card->rect().center());
        held.advance(ThreadsPanel::kLongPressMs - 1);
        const bool early = panel.openMenu() != nullptr;
        held.advance(1);
        // QPointer turns null by itself if the menu is deleted before the caller looks at it.
        QPointer<QMenu> shown = panel.openMenu();
        QTest::mouseRelease(card, Qt::LeftButton, {}, card->rect().center());
        Clock::setInstance(nullptr);
        return std::pair{early, shown};
    };
    // Nothing opens for t1, so its release still counts as a click and selects the thread. That is
    // the one selection counted at the end of the test; the release on t2 follows an open menu and
    // adds none.
    EXPECT_FALSE(holdDown("t1").second) << "not on a thread the user may not manage";
    const auto [early, menu] = holdDown("t2");
    EXPECT_FALSE(early);
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->pos().y(), panel.mapToGlobal(QPoint(0, 0)).y()) << "at the panel's top, not at the card";
    EXPECT_EQ(menu->actionGeometry(menu->findChild<QAction*>("pin")).height(),
              ThreadsPanel::kMenuEntryHeight);
    EXPECT_EQ(opened.count(), 1) << "the press on their thread was a click; the held one was not";
    menu->close();
}

// One way of filling in the dialog and what the server should hold afterwards. storedCategory is
// compared with the record's category_id, so a null there means outside every category.
struct CreateCase {
    std::string name;
    QString typed;
    QString type;
    QString visibility;
    int categoryIndex; // in the drop-down; 0 is "no_category"
    std::optional<std::string> storedName; // none: refused in the dialog
    Json storedCategory;
};

// WithParamInterface adds the parameter without a second ::testing::Test base, which TestWithParam
// would bring in next to the fixture's own.
class CreateChannelDialogTest : public ChannelActionsTest, public ::testing::WithParamInterface<CreateCase> {};

TEST_P(CreateChannelDialogTest, TheDialogChecksTheNameAndSendsWhatWasChosen) {
    const CreateCase& c = GetParam();
    showManaged();
    const size_t before = community(0).community().channels.channels.size();
    // The plus of a header is a rectangle the delegate computes and not a child widget, so the
    // click goes to the viewport at that rectangle's centre.
    QTest::mouseClick(view->rows().viewport(), Qt::LeftButton, {},
                      view->rows().delegate().buttonsOf(*row("section:"), view->rows().rowRect("section:")).plus->center());
    auto dialog = shownDialog<CreateChannelDialog>("create_channel_dialog");
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->findChild<ChannelChoiceTile*>("channel_type_game")->choice().beta);
    EXPECT_FALSE(dialog->findChild<ChannelChoiceTile*>("channel_type_voice")->choice().beta);
    auto* category = dialog->findChild<QComboBox*>("create_channel_category");
    ASSERT_TRUE(category);
    // "No category" plus the two categories of the store.
    EXPECT_EQ(category->count(), 3);
    // The last category is chosen first and then the one of the case. With index 0 this shows that
    // going back to "no category" drops the earlier choice instead of sending k2.
    category->setCurrentIndex(2);
    category->setCurrentIndex(c.categoryIndex);
    click(dialog, "channel_type_" + c.type);
    click(dialog, "channel_visibility_" + c.visibility);
    auto* name = dialog->findChild<QLineEdit*>("create_channel_name");
    name->setText(c.typed);
    click(dialog, "create_channel_submit");
    auto* error = dialog->findChild<QLabel*>("create_channel_name_error");
    // Cases without a stored name end in this branch: the dialog stays open with its message, one
    // typed letter hides the message, and cancelling leaves the number of channels as it was.
    if (!c.storedName) {
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_TRUE(error->isVisible());
        EXPECT_EQ(error->text(), l10n::tr(QStringLiteral("channel_name_required")));
        QTest::keyClicks(name, "x");
        EXPECT_FALSE(error->isVisible()) << "typing clears the message";
        click(dialog, "create_channel_cancel");
        EXPECT_EQ(community(0).community().channels.channels.size(), before);
        return;
    }
    const int loads = column->loadsCompleted();
    ASSERT_TRUE(reloaded(loads));
    ASSERT_EQ(community(0).community().channels.channels.size(), before + 1);
    const Json created = community(0).community().channels.channels.back();
    EXPECT_EQ(created["name"], *c.storedName);
    EXPECT_EQ(created["type"], c.type.toStdString());
    EXPECT_EQ(created["visibility"], c.visibility.toStdString());
    EXPECT_EQ(created["category_id"], c.storedCategory);
}

// "  plans  " is stored as "plans", while a name of spaces alone counts as empty and never leaves
// the dialog. Index 1 of the drop-down is k1, and index 0 gives a null category.
INSTANTIATE_TEST_SUITE_P(
    Table, CreateChannelDialogTest,
    ::testing::Values(CreateCase{"empty", "", "text", "public", 0, std::nullopt, nullptr},
                      CreateCase{"spaces only", "   ", "voice", "public", 0, std::nullopt, nullptr},
                      CreateCase{"trimmed text", "  plans  ", "text", "public", 0, "plans", nullptr},
                      CreateCase{"voice in a category", "stage", "voice", "private", 1, "stage", "k1"},
                      CreateCase{"game hidden, no category after one", "table", "game", "hidden", 0, "table", nullptr}),
    testing::NamedCase());

// `sent` tells whether saving should reach the server. When it is false, the stored values equal
// the ones the channel had before.
struct EditCase {
    std::string name;
    QString typedName;
    QString typedTopic;
    QString visibility;
    bool sent;
    std::string storedName;
    std::string storedTopic;
    std::string storedVisibility;
};

class EditChannelDialogTest : public ChannelActionsTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(EditChannelDialogTest, OnlyTheChangedFieldsAreSent) {
    const EditCase& c = GetParam();
    // The topic is set before the column loads, so the dialog opens with "hello" and can tell an
    // untouched topic from an edited one.
    community(0).community().channels.channels[0]["topic"] = "hello";
    showManaged();
    const Json before = stored("c1");
    choose("c1", "edit_name");
    auto dialog = shownDialog<EditChannelDialog>("edit_channel_dialog");
    ASSERT_TRUE(dialog);
    dialog->findChild<QLineEdit*>("edit_channel_name")->setText(c.typedName);
    dialog->findChild<QPlainTextEdit*>("edit_channel_topic")->setPlainText(c.typedTopic);
    click(dialog, "edit_channel_visibility_" + c.visibility);
    const int loads = column->loadsCompleted();
    click(dialog, "edit_channel_save");
    // A sent change ends in a reload of the column. Without one, the closing of the dialog is the
    // sole sign that saving is over.
    if (c.sent)
        ASSERT_TRUE(reloaded(loads));
    else
        ASSERT_TRUE(waitUntil([&] { return !dialog; }));
    EXPECT_EQ(column->loadsCompleted() > loads, c.sent) << "a reload follows a sent change only";
    EXPECT_EQ(stored("c1")["name"], c.storedName);
    EXPECT_EQ(stored("c1")["topic"], c.storedTopic);
    EXPECT_EQ(stored("c1")["visibility"], c.storedVisibility);
}

// An emptied name counts as unchanged, because a channel must have one, but an emptied topic is a
// real edit and is stored as "". In the limit case 1030 letters are put in and kTopicMaxLength of
// them arrive.
INSTANTIATE_TEST_SUITE_P(
    Table, EditChannelDialogTest,
    ::testing::Values(EditCase{"nothing changed", "general", "hello", "public", false, "general", "hello", "public"},
                      EditCase{"emptied name is unchanged", "", "hello", "public", false, "general", "hello", "public"},
                      EditCase{"topic emptied", "general", "", "public", true, "general", "", "public"},
                      EditCase{"topic cut at its limit", "general", QString(1030, u'a'), "public", true, "general",
                               std::string(EditChannelDialog::kTopicMaxLength, 'a'), "public"},
                      EditCase{"name and visibility", "lobby", "hello", "hidden", true, "lobby", "hello", "hidden"}),
    testing::NamedCase());

// Drags rows of the column with the mouse, as a manager does.
class ChannelDragTest : public ChannelActionsTest {
protected:
    // Presses on `from`, moves straight up or down to the top or bottom quarter of `to`, releases.
    void drag(const QString& from, const QString& to, bool lowerHalf) {
        // The x stays that of the start, since a sideways move would not begin a drag. The end
        // lies a quarter into the row: for a target from y 100 with height 32 the upper point is
        // 108 and the lower one 131 - 8 = 123. Both rows must be visible, or the helper fails and
        // returns.
        QWidget* viewport = view->rows().viewport();
        const QRect source = view->rows().rowRect(from);
        const QRect target = view->rows().rowRect(to);
        ASSERT_FALSE(source.isEmpty() || target.isEmpty()) << from.toStdString() << " to " << to.toStdString();
        const QPoint start = source.center();
        const QPoint end(start.x(), lowerHalf ? target.bottom() - target.height() / 4 : target.top() + target.height() / 4);
        QTest::mousePress(viewport, Qt::LeftButton, {}, start);
        const int steps = 4;
        // The way is split into four moves, so the drag can begin on an early one and follow the
        // pointer on the rest. The last step, i equal to steps, lands exactly on the end point.
        for (int i = 1; i <= steps; ++i)
            QTest::mouseMove(viewport, start + (end - start) * i / steps);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, end);
    }
    // Headers and channels in the order shown. The rows of people in voice channels are left out,
    // as they come and go without any change of order.
    QStringList channelOrder() const {
        QStringList keys;
        for (const ChannelListRow& each : rows())
            if (each.kind != ChannelListRow::Kind::voiceMember && each.kind != ChannelListRow::Kind::moreMembers)
                keys << each.key;
        return keys;
    }
    // Maps each id to its category and position. Categories share the map with the channels and
    // get a null category, so one comparison covers both kinds of move.
    std::map<std::string, std::pair<Json, int>> storedPlaces() {
        std::map<std::string, std::pair<Json, int>> places;
        for (const Json& channel : community(0).community().channels.channels)
            places[channel["id"].get<std::string>()] = {channel["category_id"], channel["position"].get<int>()};
        for (const Json& category : community(0).community().channels.categories)
            places[category["id"].get<std::string>()] = {nullptr, category["position"].get<int>()};
        return places;
    }
};

// One drop: the row taken, the row it is released on and which half of it, then the rows expected
// on screen and the stored places.
struct DragCase {
    std::string name;
    QString from, to;
    bool lowerHalf;
    QStringList shown;
    std::map<std::string, std::pair<Json, int>> changed; // stored places that differ afterwards
};

class ChannelDropTest : public ChannelDragTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(ChannelDropTest, ADropShowsAtOnceAndStoresThePlaces) {
    const DragCase& c = GetParam();
    showManaged();
    // The expectation is the whole store before the drop with the listed changes laid over it. A
    // place that changes without being listed therefore fails the test as well.
    auto expected = storedPlaces();
    for (const auto& [id, place] : c.changed)
        expected[id] = place;
    drag(c.from, c.to, c.lowerHalf);
    // Read right after the release, without a wait, so it is the column's own order and not one
    // loaded from the server.
    EXPECT_EQ(channelOrder(), c.shown) << "the new order shows before the server answers";
    EXPECT_FALSE(view->rows().drag()) << "the drag ended";
    EXPECT_TRUE(waitUntil([&] { return config.communityApi()->requestsInFlight() == 0; }));
    EXPECT_EQ(storedPlaces(), expected);
    // Read back: a reload shows what the server stored.
    awaitTask(column->load());
    EXPECT_EQ(channelOrder(), c.shown);
}

// Traced for "into another category after its row": k1a is dropped on the lower half of k2a and
// becomes k2 position 1, k1b closes up from 1 to 0, and k2a keeps 0 and is not listed. Dropping c2
// on the lower half of c1 asks for the place it already has, so nothing is stored. A drop on a
// header goes to the front of that group and pushes the others down by one.
INSTANTIATE_TEST_SUITE_P(
    Table, ChannelDropTest,
    ::testing::Values(
        DragCase{"before the row above",
                 "c2", "c1", false,
                 {"section:", "c2", "c1", "section:k1", "k1a", "k1b", "section:k2", "k2a"},
                 {{"c2", {nullptr, 0}}, {"c1", {nullptr, 1}}}},
        DragCase{"lower half of the row above is where it is",
                 "c2", "c1", true,
                 {"section:", "c1", "c2", "section:k1", "k1a", "k1b", "section:k2", "k2a"},
                 {}},
        DragCase{"into another category after its row",
                 "k1a", "k2a", true,
                 {"section:", "c1", "c2", "section:k1", "k1b", "section:k2", "k2a", "k1a"},
                 {{"k1a", {"k2", 1}}, {"k1b", {"k1", 0}}}},
        DragCase{"onto a category header goes first there",
                 "c1", "section:k2", false,
                 {"section:", "c2", "section:k1", "k1a", "k1b", "section:k2", "c1", "k2a"},
                 {{"c1", {"k2", 0}}, {"k2a", {"k2", 1}}, {"c2", {nullptr, 0}}}},
        DragCase{"onto the channels header leaves the category",
                 "k2a", "section:", true,
                 {"section:", "k2a", "c1", "c2", "section:k1", "k1a", "k1b", "section:k2"},
                 {{"k2a", {nullptr, 0}}, {"c1", {nullptr, 1}}, {"c2", {nullptr, 2}}}},
        DragCase{"a category before another",
                 "section:k2", "section:k1", false,
                 {"section:", "c1", "c2", "section:k2", "k2a", "section:k1", "k1a", "k1b"},
                 {{"k2", {nullptr, 0}}, {"k1", {nullptr, 1}}}},
        DragCase{"a channel on itself is refused",
                 "c1", "c1", true,
                 {"section:", "c1", "c2", "section:k1", "k1a", "k1b", "section:k2", "k2a"},
                 {}}),
    testing::NamedCase());

TEST_F(ChannelDragTest, ADragShowsWhereItLandsAndOnlyAVerticalMoveStartsIt) {
    showManaged();
    QWidget* viewport = view->rows().viewport();
    const QPoint c2 = view->rows().rowRect("c2").center();
    QTest::mousePress(viewport, Qt::LeftButton, {}, c2);
    // 30 pixels across against 2 down marks the press as sideways. The next move goes 20 up and
    // must still start nothing, so the first judgement holds until the release.
    QTest::mouseMove(viewport, c2 + QPoint(30, 2));
    QTest::mouseMove(viewport, c2 + QPoint(30, -20));
    EXPECT_FALSE(view->rows().drag()) << "a sideways move starts no drag";
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, c2 + QPoint(30, -20));

    const QRect c1 = view->rows().rowRect("c1");
    QTest::mousePress(viewport, Qt::LeftButton, {}, c2);
    // Ten pixels straight up begin the drag; the next move takes it over c1. The hint then follows
    // the pointer: a bar above in the upper half, a bar below in the lower half and a highlight on
    // a category header.
    QTest::mouseMove(viewport, c2 - QPoint(0, 10));
    QTest::mouseMove(viewport, QPoint(c2.x(), c1.top() + 4));
    ASSERT_TRUE(view->rows().drag());
    ASSERT_TRUE(view->rows().dropHint());
    EXPECT_EQ(view->rows().dropHint()->targetKey, "c1");
    EXPECT_EQ(view->rows().dropHint()->look, ChannelRowDrop::Look::barAbove);
    const QImage picture = viewport->grab().toImage();
    // The bar lies outside the row it belongs to, one pixel above its top, so the colour is read
    // there and not inside c1.
    EXPECT_EQ(picture.pixelColor(c1.center().x(), c1.top() - 1), AppColors::primary()) << "the bar above the row";
    QTest::mouseMove(viewport, QPoint(c2.x(), c1.bottom() - 4));
    EXPECT_EQ(view->rows().dropHint()->look, ChannelRowDrop::Look::barBelow);
    QTest::mouseMove(viewport, view->rows().rowRect("section:k1").center());
    EXPECT_EQ(view->rows().dropHint()->look, ChannelRowDrop::Look::highlight);
    // Back on its own row the drag goes on but has no target, and a release there just ends it.
    QTest::mouseMove(viewport, c2);
    EXPECT_FALSE(view->rows().dropHint()) << "not on itself";
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, c2);
    EXPECT_FALSE(view->rows().drag());
}

TEST_F(ChannelDragTest, AFailedStoreRestoresTheOrderAndSaysWhy) {
    // Channels and categories are stored by different requests and have a notice of their own, so
    // each goes through the whole round with a new column.
    for (const auto& [from, to, reason] : {std::tuple{"c2", "c1", "channel_reorder_failed"},
                                           std::tuple{"section:k2", "section:k1", "category_reorder_failed"}}) {
        SCOPED_TRACE(reason);
        showManaged();
        auto* notices = new TransientNoticeHost(view.get());
        const QStringList before = channelOrder();
        const int loads = column->loadsCompleted();
        // Each order the column shows before its reload ends.
        QList<QStringList> shown;
        // The view is the context object, so the connection ends when the view is reset at the
        // bottom of the round, before the locals captured by reference go out of scope. Orders
        // seen once the reload has finished are left out by the check of the count.
        QObject::connect(column.get(), &ChannelListController::changed, view.get(), [&] {
            if (column->loadsCompleted() == loads)
                shown << channelOrder();
        });
        // Withdrawn after the column was shown: it still lets the user drag, and the refusal comes
        // with the answer to the write.
        manage(false); // the server now refuses
        drag(from, to, false);
        EXPECT_TRUE(waitUntil([&] { return notices->isShowing(); }));
        EXPECT_EQ(notices->text(), l10n::tr(QString::fromLatin1(reason)));
        ASSERT_TRUE(reloaded(loads));
        // Exactly two changes are allowed before the reload, the drop and its undoing. A third
        // would mean the user sees the rows jump once more than needed.
        ASSERT_EQ(shown.size(), 2);
        EXPECT_NE(shown[0], before) << "the drop showed at once";
        EXPECT_EQ(shown[1], before) << "and the failure put the old order back before the reload";
        EXPECT_EQ(channelOrder(), before);
        view.reset();
        column.reset();
    }
}

TEST_F(ChannelDragTest, MembersDragNothing) {
    showManaged(false);
    drag("c2", "c1", false);
    EXPECT_FALSE(view->rows().drag());
    // Skips the header at index 0 and takes the two channels below it.
    EXPECT_EQ(channelOrder().mid(1, 2), (QStringList{"c1", "c2"}));
}

// One edit of role r2's override on c1. `held` is a pair, allow first and deny second, and `act`
// works the open dialog as a user would.
struct OverrideCase {
    std::string name;
    QString visibility;
    Json held; // the role's override before, or null
    std::function<void(ChannelPermissionsDialog&)> act;
    Json stored; // {allow, deny} afterwards, or null when it was deleted
};

// Presses a permission row's toggle button of the selected role.
void toggle(ChannelPermissionsDialog& dialog, qint64 bit, const char* state) {
    click(&dialog, QStringLiteral("permission_%1_%2").arg(bit).arg(QLatin1String(state)));
}

// Finds the role by the id kept in the item's user data and sets its check mark, which the list
// reports just as it reports a tick by the user. An id that is not in the list changes nothing.
void tick(ChannelPermissionsDialog& dialog, const QString& roleId, bool on) {
    auto* list = dialog.findChild<QListWidget*>("channel_permissions_roles");
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->data(Qt::UserRole).toString() == roleId)
            list->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

class ChannelOverrideTest : public ChannelActionsTest, public ::testing::WithParamInterface<OverrideCase> {
protected:
    // The roles are in the store before a dialog opens. r1 has a bit of its own and r2 has none,
    // which the hints next to the permission names depend on.
    void SetUp() override {
        ChannelActionsTest::SetUp();
        community(0).community().roles.roles =
            Json::array({{{"id", "r1"}, {"name", "Mods"}, {"position", 2}, {"permissions", 0x40}},
                         {{"id", "r2"}, {"name", "Guests"}, {"position", 1}, {"permissions", 0}}});
    }
    // Shows a column for a user with the given rights, picks "permissions" from the channel's menu
    // and returns once the dialog has finished loading and lists both roles. Without that wait a
    // following selectRole could come before the role is there.
    ChannelPermissionsDialog* openPermissions(const QString& channelId, qint64 rights = devserver::grant::all) {
        community(0).state().members[ownId()] = testing::memberRecord(ownId(), rights);
        providers.members().invalidateAll();
        ChannelListInputs inputs = inputsFor("s1");
        showColumn(std::move(inputs));
        EXPECT_TRUE(waitUntil([&] { return row(channelId) != nullptr; }));
        choose(channelId, "permissions");
        auto dialog = shownDialog<ChannelPermissionsDialog>("channel_permissions_dialog");
        EXPECT_TRUE(dialog && waitUntil([&] {
            return !dialog->isLoading() && dialog->findChild<QListWidget*>("channel_permissions_roles")->count() == 2;
        }));
        return dialog;
    }
    // Reduces the record to its allow and deny bits, so the comparison does not depend on ids the
    // server gave. Null means there is no override for that target.
    Json storedOverride(const char* channelId, const char* targetId) {
        for (const Json& each : community(0).community().roles.overrides.value(channelId, Json::array()))
            if (each["target_id"] == targetId)
                return {{"allow", each["allow"]}, {"deny", each["deny"]}};
        return nullptr;
    }
};

TEST_P(ChannelOverrideTest, AnEditChangesOnlyTheBitsTheUserTouched) {
    const OverrideCase& c = GetParam();
    community(0).community().channels.channels[0]["visibility"] = c.visibility.toStdString();
    // Cases with a null `held` start without any override, so the first edit has to create one.
    if (!c.held.is_null())
        community(0).community().roles.overrides["c1"] = Json::array(
            {{{"id", "ov-1"}, {"channel_id", "c1"}, {"target_type", "role"}, {"target_id", "r2"}, {"allow", c.held[0]},
              {"deny", c.held[1]}}});
    ChannelPermissionsDialog* dialog = openPermissions("c1");
    ASSERT_TRUE(dialog);
    // A public channel has no tabs, while a private or hidden one does, as it also needs a page
    // for who may see it.
    EXPECT_EQ(dialog->findChild<QTabWidget*>("channel_permissions_tabs") != nullptr, c.visibility != "public");
    c.act(*dialog);
    // The edits are written while the dialog is open, so the store is read when the last request
    // is done.
    EXPECT_TRUE(waitUntil([&] { return config.communityApi()->requestsInFlight() == 0; }));
    EXPECT_EQ(storedOverride("c1", "r2"), c.stored);
    const int loads = column->loadsCompleted();
    click(dialog, "channel_permissions_close");
    EXPECT_TRUE(reloaded(loads)) << "the column reloads once the dialog closes";
}

// Bits move one at a time. Denying 0x2 on allow 0x2003 leaves 0x2001 and puts 0x2 into deny.
// Inheriting 0x2 and 0x4 from allow 0x3 and deny 0x4 leaves 0x1 and 0. Ticking a role sets 0x1, so
// 0x2000 becomes 0x2001; unticking takes it out again, and an override left with 0 on both sides
// is deleted.
INSTANTIATE_TEST_SUITE_P(
    Table, ChannelOverrideTest,
    ::testing::Values(
        OverrideCase{"deny moves the bit and keeps the others", "public", Json::array({0x2003, 0}),
                     [](ChannelPermissionsDialog& d) {
                         d.selectRole("r2");
                         toggle(d, 2, "deny");
                     },
                     {{"allow", 0x2001}, {"deny", 0x2}}},
        OverrideCase{"inherit clears the bit from both and still writes", "public", Json::array({0x3, 0x4}),
                     [](ChannelPermissionsDialog& d) {
                         d.selectRole("r2");
                         toggle(d, 2, "inherit");
                         toggle(d, 4, "inherit");
                     },
                     {{"allow", 0x1}, {"deny", 0}}},
        OverrideCase{"a new override from nothing", "public", nullptr,
                     [](ChannelPermissionsDialog& d) {
                         d.selectRole("r2");
                         toggle(d, 8192, "allow");
                     },
                     {{"allow", 8192}, {"deny", 0}}},
        OverrideCase{"granting sight keeps the other bits", "private", Json::array({0x2000, 0x2}),
                     [](ChannelPermissionsDialog& d) { tick(d, "r2", true); },
                     {{"allow", 0x2001}, {"deny", 0x2}}},
        OverrideCase{"taking sight away keeps the other bits", "hidden", Json::array({0x2001, 0}),
                     [](ChannelPermissionsDialog& d) { tick(d, "r2", false); },
                     {{"allow", 0x2000}, {"deny", 0}}},
        OverrideCase{"taking sight away from a sight-only override deletes it", "private", Json::array({0x1, 0}),
                     [](ChannelPermissionsDialog& d) { tick(d, "r2", false); }, nullptr},
        OverrideCase{"a toggle after a grant keeps the sight", "private", nullptr,
                     [](ChannelPermissionsDialog& d) {
                         d.selectRole("r2");
                         toggle(d, 2, "allow");
                         // Each wait lets the dialog take in the previous result before the next
                         // edit builds on it. Allow goes from 0x2 to 0x3 with the tick, and the
                         // last toggle must keep that 0x3 while it puts 8192 into deny.
                         EXPECT_TRUE(waitUntil([&] { return !d.overrides().isEmpty(); }));
                         tick(d, "r2", true);
                         EXPECT_TRUE(waitUntil([&] { return d.overrides().value(0).allow == 0x3; }));
                         toggle(d, 8192, "deny");
                     },
                     {{"allow", 0x3}, {"deny", 8192}}}),
    testing::NamedCase());

TEST_F(ChannelOverrideTest, TheEditorListsTheRowsOfTheChannelsKindAndTheRolesHints) {
    struct Kind {
        const char* channel;
        int rows;
    };
    // A text channel has 5 permission rows and a voice channel 11; a game channel's 7 are checked
    // from the table alone at the end.
    for (const Kind& kind : {Kind{"c1", 5}, Kind{"k1b", 11}}) {
        SCOPED_TRACE(kind.channel);
        ChannelPermissionsDialog* dialog = openPermissions(kind.channel);
        ASSERT_TRUE(dialog);
        dialog->selectRole("r1");
        int rows = 0;
        // Looks up a widget for each permission of the kind and counts those that exist, so a
        // permission without its row lowers the sum.
        for (const ChannelPermissionInfo& info : channelPermissionRows(kind.channel == std::string("c1") ? "text" : "voice"))
            rows += dialog->findChild<QWidget*>(QStringLiteral("permission_%1").arg(info.bit)) != nullptr;
        EXPECT_EQ(rows, kind.rows);
        auto* name = dialog->findChild<QLabel*>("permission_2_name");
        ASSERT_TRUE(name);
        EXPECT_TRUE(name->text().contains(l10n::tr(QStringLiteral("allowed")))) << "an administrator role allows all";
        dialog->selectRole("r2");
        EXPECT_FALSE(dialog->findChild<QLabel*>("permission_2_name")->text().contains(u'('))
            << "no hint for a role without bits";
        click(dialog, "channel_permissions_close");
        view.reset();
        column.reset();
    }
    EXPECT_EQ(channelPermissionRows("game").size(), 7);
}

TEST_F(ChannelOverrideTest, AMemberIsLetIntoARestrictedChannel) {
    community(0).community().channels.channels[0]["visibility"] = "private";
    // The guest joins before the dialog opens, so that its member list can contain them.
    testing::PeerUser guest(*communities[0], *server, QStringLiteral("brook@example.com"));
    guest.becomeMember(0);
    ChannelPermissionsDialog* dialog = openPermissions("c1");
    ASSERT_TRUE(dialog);
    auto* members = dialog->findChild<QListWidget*>("channel_permissions_members");
    ASSERT_TRUE(members);
    QListWidgetItem* item = nullptr;
    // The list of members fills in later than the roles, so the search is repeated until the
    // guest's item turns up, and the item found is kept for the steps below.
    ASSERT_TRUE(waitUntil([&] {
        for (int i = 0; i < members->count(); ++i)
            if (members->item(i)->data(Qt::UserRole).toString() == guest.userId())
                item = members->item(i);
        return item != nullptr;
    }));
    EXPECT_FALSE(item->icon().isNull()) << "an avatar before the name";
    // A finished picture makes the list renew its icons, which alters the items much as a tick
    // does. The test waits for any request this might cause and then expects no override.
    emit ImageStore::instance().imageReady(QStringLiteral("an avatar"));
    EXPECT_TRUE(waitUntil([&] { return config.communityApi()->requestsInFlight() == 0; }));
    EXPECT_TRUE(storedOverride("c1", guest.userId().toStdString().c_str()).is_null())
        << "a repainted avatar is no tick";
    item->setCheckState(Qt::Checked);
    EXPECT_TRUE(waitUntil([&] {
        return storedOverride("c1", guest.userId().toStdString().c_str()) == Json{{"allow", 1}, {"deny", 0}};
    }));
}

// Whoever may make a channel private may say who still sees it, but grant no more than they hold.
TEST_F(ChannelOverrideTest, AChannelsManagerSetsItsOverridesWithinTheirOwnBits) {
    community(0).community().channels.channels[0]["visibility"] = "private";
    ChannelPermissionsDialog* dialog = openPermissions("c1", devserver::grant::manageChannels);
    ASSERT_TRUE(dialog);
    // Bit 1, the sight of the channel, may be given by someone who holds no more than the right to
    // manage channels.
    tick(*dialog, "r2", true);
    EXPECT_TRUE(waitUntil([&] { return storedOverride("c1", "r2") == Json{{"allow", 1}, {"deny", 0}}; }));
    dialog->selectRole("r2");
    toggle(*dialog, 4, "allow"); // Manage Messages: not the manager's to give
    // The refused toggle leaves nothing to wait for in the store, so the end of the requests is
    // awaited and the override must still be the one from the tick.
    EXPECT_TRUE(waitUntil([&] { return config.communityApi()->requestsInFlight() == 0; }));
    EXPECT_EQ(storedOverride("c1", "r2"), (Json{{"allow", 1}, {"deny", 0}}));
    click(dialog, "channel_permissions_close");

    // A member without rights may neither read the list of overrides nor delete one, and the
    // override of r2 is still there afterwards.
    testing::PeerUser member(*communities[0], *server, QStringLiteral("brook@example.com"));
    member.becomeMember(0);
    EXPECT_EQ(member.request("GET", "/channels/c1/overrides").first, 403);
    EXPECT_EQ(member.request("DELETE", "/channels/c1/overrides/r2").first, 403);
    EXPECT_TRUE(storedOverride("c1", "r2").is_object());
}

TEST_F(ChannelOverrideTest, ANarrowDialogShowsTheRolesOrOneRolesEditor) {
    ChannelPermissionsDialog* dialog = openPermissions("c1");
    ASSERT_TRUE(dialog);
    // The dialog's own minimum size would stop it from shrinking to 380, so it is lifted first.
    dialog->setMinimumSize(0, 0);
    dialog->resize(380, 500);
    auto* roles = dialog->findChild<QListWidget*>("channel_permissions_roles");
    QWidget* editor = dialog->findChild<QWidget*>("channel_permissions_editor");
    EXPECT_TRUE(waitUntil([&] { return roles->isVisible() && !editor->isVisible(); }));
    // In the narrow form, choosing a role replaces the list with that role's editor, and the back
    // button returns to the list and clears the choice. At 600 pixels both fit side by side.
    dialog->selectRole("r1");
    EXPECT_FALSE(roles->isVisible());
    EXPECT_TRUE(editor->isVisible());
    EXPECT_TRUE(dialog->findChild<QWidget*>("permission_2")) << "the role's rows";
    click(dialog, "channel_permissions_back");
    EXPECT_TRUE(roles->isVisible());
    EXPECT_FALSE(dialog->selectedRoleId());
    dialog->resize(600, 500);
    dialog->selectRole("r2");
    EXPECT_TRUE(waitUntil([&] { return roles->isVisible() && editor->isVisible(); }))
        << "two panes when wide";
    click(dialog, "channel_permissions_close");
}

// Pictures of the dialogs and of a drag under way, for looking at them: set BELMIQ_SHOTS_DIR.
TEST_F(ChannelOverrideTest, PicturesOfTheDialogsAndADrag) {
    const QString folder = qEnvironmentVariable("BELMIQ_SHOTS_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "BELMIQ_SHOTS_DIR is not set";
    // The assertion ends just this lambda, so a dialog that did not open costs its own picture and
    // the test goes on to the next one.
    const auto save = [&](QWidget* widget, const char* name) {
        ASSERT_TRUE(widget);
        QTest::qWait(250); // the tiles' colour fades
        EXPECT_TRUE(widget->grab().save(folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png")));
    };
    // The light look on request; the palette is put back for the cases after this one.
    const ThemePalette before = AppColors::palette();
    // Chosen before any widget of this test is built, so all of them start in the requested look.
    if (qEnvironmentVariableIsSet("BELMIQ_SHOTS_LIGHT"))
        AppColors::setPalette(paletteFor(AppThemeType::blue, true));
    // The guard runs on every way out of the test and puts back both the palette and the theme
    // built from it, as these belong to the whole application.
    const auto restore = qScopeGuard([&] {
        AppColors::setPalette(before);
        applyAppTheme(buildAppTheme(before));
    });
    applyAppTheme(buildAppTheme(AppColors::palette()));
    // A restricted channel gives the dialog its tabs, and the page at index 1 is opened for the
    // second picture.
    community(0).community().channels.channels[1]["visibility"] = "private";
    testing::PeerUser guest(*communities[0], *server, QStringLiteral("brook@example.com"));
    guest.becomeMember(0);
    ChannelPermissionsDialog* permissions = openPermissions("c2");
    // In a window of the app's size, as the dialogs size themselves by the window.
    QWidget window;
    window.resize(1100, 720);
    // The view becomes a child of a window on the stack, though the fixture's `view` still owns
    // it. It has to be taken out again before the window is destroyed, which would otherwise
    // delete it a second time; the last line of the test does this.
    view->setParent(&window);
    window.show();
    permissions->selectRole("r2");
    save(permissions, "permissions");
    permissions->findChild<QTabWidget*>("channel_permissions_tabs")->setCurrentIndex(1);
    auto* members = permissions->findChild<QListWidget*>("channel_permissions_members");
    EXPECT_TRUE(waitUntil([&] { return members->count() >= 2; }));
    save(permissions, "permissions_members");
    click(permissions, "channel_permissions_close");

    choose("c1", "edit_name");
    auto edit = shownDialog<EditChannelDialog>("edit_channel_dialog");
    save(edit, "edit_channel");
    click(edit, "edit_channel_cancel");

    QTest::mouseClick(view->rows().viewport(), Qt::LeftButton, {},
                      view->rows().delegate().buttonsOf(*row("section:"), view->rows().rowRect("section:")).plus->center());
    auto create = shownDialog<CreateChannelDialog>("create_channel_dialog");
    // Submitted with an empty name on purpose, so the picture shows the message under the field.
    click(create, "create_channel_submit");
    save(create, "create_channel");
    click(create, "create_channel_cancel");

    choose("k1a", "move_to_category");
    auto picker = shownDialog<CategoryPickerDialog>("select_category_dialog");
    save(picker, "select_category");
    picker->reject();

    choose("section:k1", "edit_name");
    auto rename = shownDialog<NameDialog>("edit_category_dialog");
    save(rename, "edit_category");
    click(rename, "edit_category_cancel");

    choose("c2", "delete_channel");
    auto confirm = shownDialog<ConfirmDialog>("delete_channel_dialog");
    save(confirm, "delete_channel");
    click(confirm, "delete_channel_cancel");

    Json& list = community(0).community().channels.channels;
    // Makes a thread below c1 whose last activity lies the given number of hours back, as UTC text
    // in ISO form. The third one uses 24 * 70 hours, which is 70 days.
    const auto thread = [](const char* id, const char* name, bool pinned, bool archived, int hoursAgo) {
        return Json{
            {"id", id},
            {"name", name},
            {"type", "text"},
            {"parent_channel_id", "c1"},
            {"is_pinned", pinned},
            {"is_archived", archived},
            {"thread_creator_id", "someone"},
            {"last_activity_at",
             QDateTime::currentDateTimeUtc().addSecs(-hoursAgo * 3600).toString(Qt::ISODate).toStdString()}};
    };
    list.push_back(thread("t1", "Release plans", true, false, 2));
    list.push_back(thread("t2", "Logo ideas", false, false, 30));
    list.push_back(thread("t3", "Old migration notes", false, true, 24 * 70));
    // Declared after the window, so it is destroyed first and the window does not try to delete a
    // panel that lives on the stack.
    ThreadsPanel threads(this->channels, *tokens, devserver::grant::all, &window);
    threads.setGeometry(window.width() - ThreadsPanel::kWidth, 0, ThreadsPanel::kWidth, window.height());
    threads.show();
    EXPECT_TRUE(waitUntil([&] { return !threads.isLoading(); }));
    save(&threads, "threads_panel");

    QWidget* viewport = view->rows().viewport();
    const QPoint from = view->rows().rowRect("k1a").center();
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    // Twelve pixels down start the drag, and the second move brings it to the lower half of k2a,
    // so the picture has a drop hint in it.
    QTest::mouseMove(viewport, from + QPoint(0, 12));
    QTest::mouseMove(viewport, view->rows().rowRect("k2a").center() + QPoint(0, 8));
    save(view.get(), "drag");
    // Released over the row it began on, which is no target, so the picture leaves the stored
    // order as it was.
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, from);
    view->setParent(nullptr);
}

} // namespace
} // namespace belmiq
