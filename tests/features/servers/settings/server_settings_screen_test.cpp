/*
 * Opens the server settings screen over a real window and works its tabs with mouse and keyboard.
 * Clicks and typing become requests to the fixture's servers, and the tests compare the stored
 * settings, the number of requests and the status text. Two kinds of time are in play: autosave
 * and status timers follow the ManualClock and move only through advance(), while replies arrive
 * in real time and need waitUntil or a short pause. The last two tests save pictures when a folder
 * is given and are skipped otherwise.
 */
#include "core/cache/cache_manager.h"
#include "core/constants/app_colors.h"
#include "core/models/channel_profile.h"
#include "core/models/permissions.h"
#include "core/services/channel_service.h"
#include "core/services/role_service.h"
#include "core/services/server_service.h"
#include "core/theme/app_theme.h"
#include "core/theme/theme_palette.h"
#include "core/utils/clock.h"
#include "features/servers/providers/server_providers.h"
#include "features/servers/screens/server_settings_screen.h"
#include "features/servers/widgets/community_profile_section.h"
#include "features/servers/widgets/role_assign_dialog.h"
#include "features/servers/widgets/role_list_widget.h"
#include "features/servers/widgets/role_rows_view.h"
#include "features/servers/widgets/server_general_tab.h"
#include "features/servers/widgets/server_moderation_tab.h"
#include "features/servers/widgets/server_notifications_tab.h"
#include "features/servers/widgets/server_profile_dialog.h"
#include "features/servers/widgets/server_welcome_tab.h"
#include "features/settings/widgets/settings_frame_parts.h"
#include "shared/widgets/switch_row.h"
#include "tests/support/community_fixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::CommunityTest;
using belmiq::testing::waitUntil;

namespace {

// The screen as its owner opens it over a window of a given width.
class ServerSettingsScreenTest : public CommunityTest {
protected:
    void SetUp() override {
        CommunityTest::SetUp();
        ServerService::setInstance(&service);
        ChannelService::setInstance(&channels);
        ServerProviders::setInstance(&providers);
        // With this clock in place a delay ends only when a test advances it, so tests can stop
        // just short of one.
        Clock::setInstance(&clock);
    }
    void TearDown() override {
        // The screen goes first, while the services and the clock it was opened with are still
        // set. A test may have deleted it already; the pointer is then null and this does nothing.
        delete screen;
        Clock::setInstance(nullptr);
        ServerProviders::setInstance(nullptr);
        ChannelService::setInstance(nullptr);
        ServerService::setInstance(nullptr);
        CommunityTest::TearDown();
    }

    // Shows a new screen over the window and remembers it without deleting an earlier one, so a
    // test that opens twice deletes the first itself. Server data must be set up before the call,
    // because the screen gets a copy of the record.
    ServerSettingsScreen* open(int windowWidth) {
        window.resize(windowWidth, 760);
        window.show();
        Server owned = Server::fromJson(server->state().servers[0]);
        // Only the copy is marked as owned by the user; the server's own record keeps its owner.
        owned.ownerId = userId();
        screen = new ServerSettingsScreen(
            owned, [this] { ++serverChanges; }, &window);
        screen->show();
        return screen;
    }

    ManualClock clock;
    ServerService service{ServerService::clientsOf(config)};
    RoleService roles{config};
    ChannelService channels{config};
    ServerProviders providers{service, roles};
    // Declared after the services, so it is destroyed before them.
    QWidget window;
    // A reference into the community's live settings, so each use inside a wait sees the newest
    // saved values.
    const Json& communitySettings() { return state().membership.settings; }

    // Becomes null when the screen is deleted, by a test or along with its parent window.
    QPointer<ServerSettingsScreen> screen;
    int serverChanges = 0;
};

// The page of a tab, once the tab's rail row was clicked and the page holds `child`.
template <typename Page>
Page* openTab(ServerSettingsScreen& screen, const QString& tabName, const QString& child) {
    // Gives null when the tab has no row, the page is of another type or the child does not show
    // in time; callers assert on the result.
    auto* row = screen.findChild<SettingsRailRow*>(QStringLiteral("server_settings_tab_") + tabName);
    if (!row)
        return nullptr;
    QTest::mouseClick(row, Qt::LeftButton);
    auto shown = [&]() -> Page* {
        auto* page = qobject_cast<Page*>(screen.page());
        // A page can be there before its contents are, so the visible child is what shows that it
        // is ready.
        QWidget* part = page ? page->template findChild<QWidget*>(child) : nullptr;
        return part && part->isVisible() ? page : nullptr;
    };
    waitUntil([&] { return shown() != nullptr; });
    // Asked again instead of relying on the wait, whose result is not used; after a timeout this
    // is null.
    return shown();
}

TEST_F(ServerSettingsScreenTest, From600PixelsTheTabsStandBesideThePageBelowItTheListComesFirst) {
    open(600);
    EXPECT_TRUE(screen->wideLayout());
    EXPECT_EQ(screen->selectedTab(), ServerSettingsTabId::myProfile)
        << "the first tab, which every member has";
    EXPECT_NE(qobject_cast<CommunityProfileSection*>(screen->page()), nullptr);
    // A margin of 24 on both sides leaves at most 552 of the 600 pixels.
    EXPECT_LE(screen->width(), 600 - 2 * 24);
    delete screen;

    // One pixel below the limit is enough to switch to the narrow layout.
    open(599);
    EXPECT_FALSE(screen->wideLayout());
    EXPECT_EQ(screen->width(), 599) << "the whole window";
    EXPECT_EQ(screen->page(), nullptr) << "the tab list first";
    auto* general = screen->findChild<SettingsRailRow*>(QStringLiteral("server_settings_tab_general"));
    ASSERT_NE(general, nullptr);
    ASSERT_NE(screen->findChild<SettingsRailRow*>(QStringLiteral("server_settings_tab_emojis")), nullptr);
    QTest::mouseClick(general, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return screen->showingContent(); }));
    EXPECT_NE(qobject_cast<ServerGeneralTab*>(screen->page()), nullptr);

    // Widened, the page stays what it was, now beside the tabs.
    QWidget* page = screen->page();
    window.resize(1280, 760);
    ASSERT_TRUE(waitUntil([&] { return screen->wideLayout(); }));
    // The same pointer means that the page was moved, not rebuilt, so anything typed into it would
    // survive.
    EXPECT_EQ(screen->page(), page);
}

TEST_F(ServerSettingsScreenTest, ANewStatusReplacesTheOldAndKeepsItsOwnTime) {
    open(1280);
    // The error appears at 0 and "Saved" at 2500. At 3500 "Saved" still stands, and at 4500, after
    // 2000 of its own time, it is gone. Had the error's timer been left running, it could have
    // cleared the new text early.
    screen->showStatus(QStringLiteral("Could not save"), true);
    clock.advance(2500);
    screen->showStatus(QStringLiteral("Saved"));
    EXPECT_EQ(screen->statusText(), "Saved");
    EXPECT_FALSE(screen->statusIsError());
    clock.advance(1000);
    EXPECT_EQ(screen->statusText(), "Saved") << "the error's timer went with it";
    clock.advance(1000);
    // The status text is optional; none at all is expected here, not an empty string.
    EXPECT_FALSE(screen->statusText());
}

TEST_F(ServerSettingsScreenTest, TheWelcomeTabSavesEachChoiceAtOnceAndTheTextOnceTypingStops) {
    grant(permission::administrator);
    // The channel box needs an entry to choose further down.
    addTextChannel(QStringLiteral("lobby"));
    open(1280);
    auto* tab =
        openTab<ServerWelcomeTab>(*screen, QStringLiteral("welcome"), QStringLiteral("welcome_enabled"));
    ASSERT_NE(tab, nullptr);
    // Counted after the tab has opened, so that the total at the end covers only the saves made
    // here.
    const int patches = requests("PATCH /settings");
    QTest::mouseClick(tab->findChild<SwitchRow*>(QStringLiteral("welcome_enabled"))->toggle(),
                      Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return communitySettings().value("welcome_enabled", false); }));
    // Only the switch was touched, yet the other welcome settings are stored as well, with the
    // channel still empty.
    EXPECT_EQ(communitySettings()["welcome_channel_id"], "") << "no channel chosen yet";
    EXPECT_EQ(communitySettings()["welcome_mode"], "default");

    auto* channel = tab->findChild<QComboBox*>(QStringLiteral("welcome_channel"));
    ASSERT_TRUE(waitUntil([&] { return channel->isVisible() && channel->count() > 0; }));
    EXPECT_EQ(channel->currentIndex(), -1) << "the hint shows";
    channel->setFocus();
    // From no selection, one step down picks an entry, and that alone starts a save.
    QTest::keyClick(channel, Qt::Key_Down);
    ASSERT_TRUE(waitUntil([&] { return communitySettings().value("welcome_channel_id", "") != ""; }));

    auto* message = tab->findChild<QPlainTextEdit*>(QStringLiteral("welcome_message"));
    message->setFocus();
    // Moves to the end of the default text, so that the typed words are added to it.
    QTest::keyClick(message, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(message, QStringLiteral(" Enjoy"));
    // Lets requests already under way arrive before they are counted.
    QTest::qWait(50);
    const int beforeTyping = requests("PATCH /settings");
    // The text is saved 1500 after the last key: at 1400 nothing may have been sent, and the
    // further 100 completes the delay.
    clock.advance(1400);
    // The manual clock does not move replies along; this real pause gives a request sent too early
    // time to show up.
    QTest::qWait(50);
    EXPECT_EQ(requests("PATCH /settings"), beforeTyping) << "nothing while typing";
    clock.advance(100);
    ASSERT_TRUE(waitUntil([&] { return requests("PATCH /settings") == beforeTyping + 1; }));
    ASSERT_TRUE(waitUntil([&] {
        return communitySettings().value("welcome_message", "") == "Welcome to the server, {username}! Enjoy";
    }));
    // The switch, the channel and the text make three.
    EXPECT_EQ(requests("PATCH /settings"), patches + 3) << "one save per choice and one for the text";
    EXPECT_EQ(screen->statusText(), "Welcome settings saved");
}

TEST_F(ServerSettingsScreenTest, AModerationChoiceSendsTheRateAndTheTimeoutTogether) {
    grant(permission::administrator);
    open(1280);
    auto* tab =
        openTab<ServerModerationTab>(*screen, QStringLiteral("moderation"), QStringLiteral("spam_rate"));
    ASSERT_NE(tab, nullptr);
    auto* rate = tab->findChild<QComboBox*>(QStringLiteral("spam_rate"));
    auto* timeout = tab->findChild<QComboBox*>(QStringLiteral("spam_timeout_length"));
    EXPECT_EQ(rate->currentText(), "Off");
    EXPECT_EQ(timeout->currentText(), "5 minutes");
    EXPECT_FALSE(timeout->isEnabled()) << "no timeout length while the rate is off";
    rate->setFocus();
    // One step down from "Off" selects the next rate, 5 messages a minute.
    QTest::keyClick(rate, Qt::Key_Down);
    ASSERT_TRUE(waitUntil([&] { return communitySettings().contains("spam_max_messages_per_minute"); }));
    EXPECT_EQ(communitySettings()["spam_max_messages_per_minute"], 5);
    // The timeout was not touched: its shown "5 minutes" goes along as 300 seconds.
    EXPECT_EQ(communitySettings()["spam_timeout_seconds"], 300) << "both keys with every change";
    EXPECT_TRUE(timeout->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return screen->statusText() == "Saved"; }));
}

TEST_F(ServerSettingsScreenTest, ANotificationSwitchSendsItsOneKeyAndPushOffGreysTheDetails) {
    grant(permission::administrator);
    open(1280);
    auto* tab = openTab<ServerNotificationsTab>(*screen, QStringLiteral("notifications"),
                                                QStringLiteral("push_notifications"));
    ASSERT_NE(tab, nullptr);
    auto* push = tab->findChild<SwitchRow*>(QStringLiteral("push_notifications"));
    auto* content = tab->findChild<SwitchRow*>(QStringLiteral("push_content"));
    EXPECT_TRUE(push->toggle()->isChecked()) << "missing means on";
    QTest::mouseClick(push->toggle(), Qt::LeftButton);
    // Checked straight after the click, without a wait: the details grey at once, not when the
    // reply comes.
    EXPECT_FALSE(content->rowEnabled());
    EXPECT_TRUE(content->toggle()->isChecked()) << "keeps its value, greyed";
    // The callback follows a finished save, so the stored settings can be read right after it.
    ASSERT_TRUE(waitUntil([&] { return serverChanges == 1; }));
    EXPECT_EQ(communitySettings()["push_notifications_enabled"], false);
    EXPECT_FALSE(communitySettings().contains("push_content_enabled")) << "one key per switch";
}

TEST_F(ServerSettingsScreenTest, MyProfileSavesTheTrimmedNicknameOnceTypingStops) {
    // No permissions are granted, since a member's own profile must work without them.
    grant(0);
    open(1280);
    auto* section = qobject_cast<CommunityProfileSection*>(screen->page());
    ASSERT_NE(section, nullptr);
    QLineEdit* nickname = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        // Looked up again on every try, because the field may not exist or be visible yet; the
        // last pointer found is used below.
        nickname = section->findChild<QLineEdit*>(QStringLiteral("server_nickname"));
        return nickname && nickname->isVisible();
    }));
    EXPECT_EQ(section->findChild<QWidget*>(QStringLiteral("community_adjust_avatar"))->isVisible(), false)
        << "no server avatar of one's own yet";
    nickname->setFocus();
    // The spaces are typed on purpose: the stored nickname must be "Nova" without them.
    QTest::keyClicks(nickname, QStringLiteral("  Nova  "));
    clock.advance(1500);
    ASSERT_TRUE(
        waitUntil([&] { return community.state().members[ownId()].value("nickname", "") == "Nova"; }));
    ASSERT_TRUE(waitUntil([&] { return serverChanges == 1; }));
    EXPECT_FALSE(CacheManager::instance().memberOverlays.containsKey(communityMemberOverlayKey(userId())))
        << "dropped again, so the chat fetches it afresh";
}

// With BELMIQ_SHOTS_DIR set, pictures of the general tab at two window widths in both themes.
TEST_F(ServerSettingsScreenTest, PicturesOfTheGeneralTab) {
    const QString folder = qEnvironmentVariable("BELMIQ_SHOTS_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "BELMIQ_SHOTS_DIR is not set";
    // Sample data comes before open(), which copies the server record into the screen.
    server->state().servers[0]["description"] = "Builders, tinkerers and night owls.";
    server->state().servers[0]["tags"] = Json::array({"gaming", "pixel-art", "music"});
    server->state().servers[0]["is_public"] = true;
    server->state().servers[0]["member_count"] = 42;
    server->state().servers[0]["created_at"] = "2026-03-05T10:00:00Z";
    grant(permission::administrator);
    addTextChannel(QStringLiteral("lobby"));
    state().membership.settings["welcome_enabled"] = true;
    state().membership.settings["welcome_mode"] = "name_on_image";
    state().membership.settings["welcome_image_urls"] =
        Json::array({communityUrl().toStdString() + "/none.png"});
    // The palette is shared by the whole program, so it is kept here and put back after the last
    // picture.
    const ThemePalette previous = AppColors::palette();
    // Two themes and two widths give four rounds of seven pictures: the general tab's top and end,
    // four other tabs and the profile dialog.
    for (const bool light : {false, true})
        for (const int width : {900, 1280}) {
            AppColors::setPalette(paletteFor(AppThemeType::blue, light));
            applyAppTheme(buildAppTheme(AppColors::palette()));
            open(width);
            screen->selectTab(ServerSettingsTabId::general);
            // Real time for loading and layout to settle before the picture is taken.
            QTest::qWait(300);
            // The name starts with a slash because it is appended to the folder, as in
            // "/server_settings_dark_900.png".
            const QString name =
                QStringLiteral("/server_settings_%1_%2.png").arg(light ? "light" : "dark").arg(width);
            EXPECT_TRUE(screen->grab().save(folder + name));
            // A second picture shows the end of the page, which may not fit in the window.
            for (QScrollBar* bar : screen->page()->findChildren<QScrollBar*>())
                if (bar->orientation() == Qt::Vertical)
                    bar->setValue(bar->maximum());
            QTest::qWait(100);
            // replace changes the string it is called on, so a copy is used and name stays whole
            // for the pictures below.
            EXPECT_TRUE(screen->grab().save(folder + QString(name).replace(".png", "_end.png")));
            for (const auto& [tab, key] : {std::pair{ServerSettingsTabId::myProfile, "my_profile"},
                                           std::pair{ServerSettingsTabId::welcome, "welcome"},
                                           std::pair{ServerSettingsTabId::moderation, "moderation"},
                                           std::pair{ServerSettingsTabId::notifications, "notifications"}}) {
                screen->selectTab(tab);
                QTest::qWait(400);
                // The tab's key takes the place of "server_settings", giving for example
                // "/welcome_dark_900.png".
                EXPECT_TRUE(screen->grab().save(folder + QString(name).replace("server_settings", key)));
            }
            // Removed before the profile dialog is shown over the same window and before the next
            // round opens a new screen.
            delete screen;
            ServerProfileDialog profile(Server::fromJson(server->state().servers[0]), &window);
            profile.show();
            QTest::qWait(200);
            EXPECT_TRUE(
                profile.grab().save(folder + QString(name).replace("server_settings", "server_profile")));
        }
    AppColors::setPalette(previous);
    applyAppTheme(buildAppTheme(previous));
}

// With BELMIQ_SHOTS_DIR set, pictures of the roles tab, a role's editor and the role dialog at two
// window widths in both themes.
TEST_F(ServerSettingsScreenTest, PicturesOfTheRolesTab) {
    const QString folder = qEnvironmentVariable("BELMIQ_SHOTS_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "BELMIQ_SHOTS_DIR is not set";
    // The role with neither name nor colour is there to show how the list draws one without them.
    const struct {
        const char* id;
        const char* name;
        const char* color;
        int position;
        qint64 permissions;
        bool isDefault;
    } seeded[] = {{"r-admins", "Admins", "#E74C3C", 9, 0x40, false},
                  {"r-mods", "Mods", "#3498DB", 5, 0x8 | 0x4, false},
                  {"r-plain", "", "", 2, 0, false},
                  {"r-everyone", "everyone", "", 0, 0x3, true}};
    // Seeded once, outside the rounds; a repeat would add the same ids again and the wait for
    // exactly four rows would fail.
    for (const auto& role : seeded)
        state().roles.roles.push_back({{"id", role.id},
                                       {"name", role.name},
                                       {"color", role.color},
                                       {"position", role.position},
                                       {"permissions", role.permissions},
                                       {"is_default", role.isDefault}});
    const ThemePalette previous = AppColors::palette();
    for (const bool light : {false, true})
        for (const int width : {900, 1280}) {
            AppColors::setPalette(paletteFor(AppThemeType::blue, light));
            applyAppTheme(buildAppTheme(AppColors::palette()));
            open(width);
            QTest::mouseClick(
                screen->findChild<SettingsRailRow*>(QStringLiteral("server_settings_tab_roles")),
                Qt::LeftButton);
            // The page is replaced after the click, so its type is awaited before it is used.
            ASSERT_TRUE(waitUntil([&] { return qobject_cast<RoleListWidget*>(screen->page()); }));
            auto* list = qobject_cast<RoleListWidget*>(screen->page());
            ASSERT_TRUE(waitUntil([&] { return list->rows()->roles().size() == 4; }));
            QTest::qWait(200);
            const QString suffix = QStringLiteral("_%1_%2.png").arg(light ? "light" : "dark").arg(width);
            EXPECT_TRUE(screen->grab().save(folder + "/roles" + suffix));
            // Opens the editor of a role in the middle of the list; its picture shares the suffix
            // with the other two of the round.
            QTest::mouseClick(list->rows(), Qt::LeftButton, {}, list->rows()->rowRect("r-mods").center());
            ASSERT_NE(list->editor(), nullptr);
            QTest::qWait(200);
            EXPECT_TRUE(screen->grab().save(folder + "/role_editor" + suffix));
            // The screen is the dialog's parent, so deleting the screen below deletes the dialog
            // too.
            auto* dialog = new RoleAssignDialog(providers, "someone", {"r-mods"}, screen);
            dialog->show();
            QTest::qWait(200);
            EXPECT_TRUE(dialog->grab().save(folder + "/role_assign" + suffix));
            delete screen;
        }
    // The stylesheet is built from the palette, so both are restored, the palette first.
    AppColors::setPalette(previous);
    applyAppTheme(buildAppTheme(previous));
}

} // namespace
