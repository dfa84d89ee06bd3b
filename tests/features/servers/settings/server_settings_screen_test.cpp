#include "core/constants/app_colors.h"
#include "core/services/role_service.h"
#include "core/services/server_service.h"
#include "core/theme/app_theme.h"
#include "core/theme/theme_palette.h"
#include "core/utils/clock.h"
#include "features/servers/providers/server_providers.h"
#include "features/servers/screens/server_settings_screen.h"
#include "features/servers/widgets/role_assign_dialog.h"
#include "features/servers/widgets/role_list_widget.h"
#include "features/servers/widgets/role_rows_view.h"
#include "features/servers/widgets/server_general_tab.h"
#include "features/servers/widgets/server_profile_dialog.h"
#include "features/settings/widgets/settings_frame_parts.h"
#include "tests/support/community_fixture.h"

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
        ServerProviders::setInstance(&providers);
        Clock::setInstance(&clock);
    }
    void TearDown() override {
        delete screen;
        Clock::setInstance(nullptr);
        ServerProviders::setInstance(nullptr);
        ServerService::setInstance(nullptr);
        CommunityTest::TearDown();
    }

    ServerSettingsScreen* open(int windowWidth) {
        window.resize(windowWidth, 760);
        window.show();
        Server owned = Server::fromJson(server->state().servers[0]);
        owned.ownerId = userId();
        screen = new ServerSettingsScreen(owned, {}, &window);
        screen->show();
        return screen;
    }

    ManualClock clock;
    ServerService service{ServerService::clientsOf(config)};
    RoleService roles{config};
    ServerProviders providers{service, roles};
    QWidget window;
    QPointer<ServerSettingsScreen> screen;
};

TEST_F(ServerSettingsScreenTest, From600PixelsTheTabsStandBesideThePageBelowItTheListComesFirst) {
    open(600);
    EXPECT_TRUE(screen->wideLayout());
    EXPECT_EQ(screen->selectedTab(), ServerSettingsTabId::general);
    EXPECT_NE(qobject_cast<ServerGeneralTab*>(screen->page()), nullptr);
    EXPECT_LE(screen->width(), 600 - 2 * 24);
    delete screen;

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
    EXPECT_EQ(screen->page(), page);
}

TEST_F(ServerSettingsScreenTest, ANewStatusReplacesTheOldAndKeepsItsOwnTime) {
    open(1280);
    screen->showStatus(QStringLiteral("Could not save"), true);
    clock.advance(2500);
    screen->showStatus(QStringLiteral("Saved"));
    EXPECT_EQ(screen->statusText(), "Saved");
    EXPECT_FALSE(screen->statusIsError());
    clock.advance(1000);
    EXPECT_EQ(screen->statusText(), "Saved") << "the error's timer went with it";
    clock.advance(1000);
    EXPECT_FALSE(screen->statusText());
}

// With BELMIQ_SHOTS_DIR set, pictures of the general tab at two window widths in both themes.
TEST_F(ServerSettingsScreenTest, PicturesOfTheGeneralTab) {
    const QString folder = qEnvironmentVariable("BELMIQ_SHOTS_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "BELMIQ_SHOTS_DIR is not set";
    server->state().servers[0]["description"] = "Builders, tinkerers and night owls.";
    server->state().servers[0]["tags"] = Json::array({"gaming", "pixel-art", "music"});
    server->state().servers[0]["is_public"] = true;
    server->state().servers[0]["member_count"] = 42;
    server->state().servers[0]["created_at"] = "2026-03-05T10:00:00Z";
    const ThemePalette previous = AppColors::palette();
    for (const bool light : {false, true})
        for (const int width : {900, 1280}) {
            AppColors::setPalette(paletteFor(AppThemeType::blue, light));
            applyAppTheme(buildAppTheme(AppColors::palette()));
            open(width);
            QTest::qWait(300);
            const QString name =
                QStringLiteral("/server_settings_%1_%2.png").arg(light ? "light" : "dark").arg(width);
            EXPECT_TRUE(screen->grab().save(folder + name));
            for (QScrollBar* bar : screen->page()->findChildren<QScrollBar*>())
                if (bar->orientation() == Qt::Vertical)
                    bar->setValue(bar->maximum());
            QTest::qWait(100);
            EXPECT_TRUE(screen->grab().save(folder + QString(name).replace(".png", "_end.png")));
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
            ASSERT_TRUE(waitUntil([&] { return qobject_cast<RoleListWidget*>(screen->page()); }));
            auto* list = qobject_cast<RoleListWidget*>(screen->page());
            ASSERT_TRUE(waitUntil([&] { return list->rows()->roles().size() == 4; }));
            QTest::qWait(200);
            const QString suffix = QStringLiteral("_%1_%2.png").arg(light ? "light" : "dark").arg(width);
            EXPECT_TRUE(screen->grab().save(folder + "/roles" + suffix));
            QTest::mouseClick(list->rows(), Qt::LeftButton, {}, list->rows()->rowRect("r-mods").center());
            ASSERT_NE(list->editor(), nullptr);
            QTest::qWait(200);
            EXPECT_TRUE(screen->grab().save(folder + "/role_editor" + suffix));
            auto* dialog = new RoleAssignDialog(providers, "someone", {"r-mods"}, screen);
            dialog->show();
            QTest::qWait(200);
            EXPECT_TRUE(dialog->grab().save(folder + "/role_assign" + suffix));
            delete screen;
        }
    AppColors::setPalette(previous);
    applyAppTheme(buildAppTheme(previous));
}

} // namespace
