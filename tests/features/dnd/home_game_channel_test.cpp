#include "core/constants/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/theme/theme_provider.h"
#include "features/dnd/providers/tabletop_providers.h"
#include "features/dnd/widgets/game_channel_panel.h"
#include "features/dnd/widgets/game_sidebar.h"
#include "features/dnd/widgets/initiative_bar.h"
#include "features/dnd/widgets/whisper_listener.h"
#include "features/home/widgets/home_frame.h"
#include "features/members/widgets/members_sidebar.h"
#include "shared/banners/banner_catalog.h"
#include "tests/features/home/screens/signed_in_home_fixture.h"
#include "tools/devserver/community_state.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::waitUntil;

namespace {

class HomeGameChannelTest : public belmiq::testing::SignedInHomeTest {};

} // namespace

// The user's path: a game channel chosen in the channel column opens its sidebar beside the
// chat and its initiative bar and whisper listener around it, over the app's own services.
TEST_F(HomeGameChannelTest, AGameChannelOpensItsTableInTheHomeShell) {
    ASSERT_TRUE(showHome());
    Json& channels = coreServer().community().channels.channels;
    if (!coreServer().community().channels.find("g1"))
        channels.push_back({{"id", "g1"},
                            {"server_id", "s1"},
                            {"name", "tavern"},
                            {"type", "game"},
                            {"visibility", "public"},
                            {"position", 3},
                            {"category_id", nullptr},
                            {"topic", ""}});
    (*coreServer().community().channels.find("g1"))["game_dm_user_id"] = userId;
    selectChannel("g1");
    ASSERT_TRUE(chatOf("g1"));
    auto* listener = qobject_cast<WhisperListener*>(centre().currentView());
    ASSERT_TRUE(listener);
    EXPECT_TRUE(listener->findChild<InitiativeBar*>());

    GameSidebar* sidebar = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] { return (sidebar = qobject_cast<GameSidebar*>(home().frame().sidePanel())) != nullptr; }));
    EXPECT_EQ(sidebar->objectName(), "game_g1");
    auto* panel = qobject_cast<GameChannelPanel*>(sidebar->content());
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->isDm());
    ASSERT_TRUE(waitUntil([&] { return panel->findChild<QLabel*>("game_panel_empty"); }));

    // A character made through the notifier shows in the panel of the running shell.
    Json sheet = Json::object();
    sheet["level"] = 1;
    ASSERT_TRUE(QCoro::waitFor(TabletopProviders::instance().notifier().create("g1", "Aria", sheet)));
    ASSERT_TRUE(waitUntil([&] { return panel->findChild<QLabel*>("game_panel_section_0"); }));
    EXPECT_EQ(panel->findChild<QLabel*>("game_panel_section_0")->text(), "MY CHARACTER (1)");

    // The members tab holds the server's members list, as wide as the sidebar.
    QTest::mouseClick(sidebar->findChild<QPushButton*>("game_sidebar_members"), Qt::LeftButton);
    auto* members = qobject_cast<MembersSidebar*>(sidebar->content());
    ASSERT_TRUE(members);
    EXPECT_EQ(members->objectName(), "members_s1");
    ASSERT_TRUE(waitUntil([&] { return members->shownUserIds().contains(userId); }));
    EXPECT_EQ(members->width(), sidebar->width());

    // A picture of the shell, for looking at it: set BELMIQ_SHOTS_DIR.
    // The account corner wears the user's banner there.
    if (const QString folder = qEnvironmentVariable("BELMIQ_SHOTS_DIR"); !folder.isEmpty()) {
        rememberBanner(userId, "stripes");
        for (const AppBrightnessMode mode : {AppBrightnessMode::dark, AppBrightnessMode::light})
            for (const int width : {900, 1280}) {
                ThemeProvider::instance().brightness().setMode(mode);
                applyAppTheme(buildAppTheme(AppColors::palette()));
                gate->resize(width, 800);
                waitUntil([] { return false; }, 400);
                EXPECT_TRUE(
                    gate->grab().save(QStringLiteral("%1/home_game_channel_%2_%3.png")
                                          .arg(folder, mode == AppBrightnessMode::dark ? "dark" : "light")
                                          .arg(width)));
            }
        ThemeProvider::instance().brightness().setMode(AppBrightnessMode::dark);
        clearWornBanners();
    }
}
