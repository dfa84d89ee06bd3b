/*
 * Checks that widgets of the home keep up when the brightness changes while they are on screen.
 * The test supplies a table of builders, and the shared helper does the building and comparing.
 * Builders are passed instead of finished widgets so that the helper can decide when, and under
 * which brightness, a widget is constructed.
 */
#include "core/utils/clock.h"
#include "core/utils/preferences.h"
#include "features/home/widgets/account_corner.h"
#include "features/home/widgets/centre/centre_placeholder.h"
#include "features/home/widgets/centre/discover_page.h"
#include "features/home/widgets/home_app_bar.h"
#include "features/home/widgets/home_frame.h"
#include "features/home/widgets/left_panel.h"
#include "features/home/widgets/panes/kicked_banned_pane.h"
#include "features/home/widgets/panes/server_status_panes.h"
#include "shared/widgets/empty_state.h"
#include "tests/support/theme_switch_check.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::expectPartsFollowTheBrightness;
using belmiq::testing::shownAt;

namespace {

// Adds nothing to the shared fixture; the subclass gives these tests a suite name of their own.
class HomeThemeSwitchTest : public belmiq::testing::ThemeSwitchTest {};

// What the home shows while the settings are open over it follows a brightness chosen there.
TEST_F(HomeThemeSwitchTest, PartsShownDuringASwitchLookBuiltInTheNewBrightness) {
    // An entry holds a description, a function that returns the shown widget at a fixed size, and
    // an object name that can point at one part of it.
    expectPartsFollowTheBrightness({
        {"the account corner's settings button",
         [] { return shownAt(std::make_unique<AccountCorner>(), QSize(312, 56)); },
         QStringLiteral("account_settings_button")},
        {"the app bar's menu button", [] { return shownAt(std::make_unique<HomeAppBar>(), QSize(700, 52)); },
         QStringLiteral("home_menu_button")},
        {"the syncing strip",
         [] {
             auto frame = std::make_unique<HomeFrame>(new QWidget, new QWidget);
             // Switched on before the frame is shown, because the part named in this entry is the
             // syncing strip. The two plain widgets merely fill the frame's places.
             frame->setSyncing(true);
             return shownAt(std::move(frame), QSize(1280, 800));
         },
         QStringLiteral("home_syncing_strip")},
        {"the left panel's loading pane",
         [] { return shownAt(std::unique_ptr<QWidget>(buildCheckingPane()), QSize(240, 300)); }, QString()},
        {"a status pane's texts and button",
         [] {
             auto pane = std::make_unique<NoServersPane>();
             // Gives the pane a detail text, so that the entry covers that text as well as the
             // title and the button.
             pane->setDetail(QStringLiteral("Servers you join show here"));
             return shownAt(std::move(pane), QSize(600, 400));
         },
         QString()},
        {"a failed pane's warning icon",
         [] { return shownAt(std::make_unique<ChannelsFailedPane>(false), QSize(600, 400)); }, QString()},
        {"a ban's pane and its icon",
         [] {
             // The reason "ban" selects the ban variant; a record without a reason would give the
             // kick variant and so a different icon.
             return shownAt(std::make_unique<KickedBannedPane>(RemovalRecord{{QStringLiteral("reason"), QStringLiteral("ban")}},
                                                               false),
                            QSize(600, 400));
         },
         QString()},
        {"the discover page's header",
         [] {
             return shownAt(std::make_unique<DiscoverPage>(QStringList{QStringLiteral("discover_tab_bots")}, 0, false, false),
                            QSize(900, 500));
         },
         QString()},
        {"a centre placeholder",
         [] {
             return shownAt(std::make_unique<CentrePlaceholder>(QStringLiteral("no_server"),
                                                                QStringLiteral("Pick a server")),
                            QSize(600, 400));
         },
         QString()},
        {"an empty list's message",
         [] {
             return shownAt(std::make_unique<EmptyState>(HomeIcon::person, QStringLiteral("Nobody here yet")),
                            QSize(400, 300));
         },
         QString()},
    });
}

} // namespace
