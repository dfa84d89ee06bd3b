/*
 * Shows the clan banner panel for a server written straight into the devserver's state, then taps
 * its parts and compares the panel with the devserver's wallets and rewards. SetUp makes a fresh
 * user, a server that user owns and a wallet of 300; a test adjusts these before it calls show(),
 * because the panel reads them when it loads. After a tap the panel rebuilds its body, so widgets
 * are looked up again by name instead of being kept. The cases are a free colour, a banner beyond
 * the wallet, a purchase, and a member without the owner's rights.
 */
#include "core/api/token_manager.h"
#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_theme.h"
#include "core/theme/theme_palette.h"
#include "features/servers/widgets/clan_banner_panel.h"
#include "shared/banners/banner_view.h"
#include "shared/utils/cosmetic_caches.h"
#include "tests/core/services/process_core_fixture.h"
#include "tests/support/wait.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::waitUntil;

namespace {

class ClanBannerPanelTest : public belmiq::testing::ProcessCoreTest {
protected:
    void SetUp() override {
        ProcessCoreTest::SetUp();
        // The banners the answers name are read against the catalogue, as in the app.
        CosmeticCaches::install(TokenManager::instance());
        l10n::setCurrentLanguage("en");
        // The counter is raised here and used again for the server id, so user and server share a
        // number: with accounts at 1 the server is clan-hall-1.
        user = signIn(QStringLiteral("clanbanner%1@example.com").arg(++accounts)).toStdString();
        serverId = "clan-hall-" + std::to_string(accounts);
        // Appended last, which is what community() relies on.
        coreServer().state().servers.push_back({{"id", serverId}, {"name", "Hall"}, {"owner_id", user}});
        coreServer().sparks().wallets[serverId] = {{"balance", 300}};
    }
    void TearDown() override {
        // The panel goes before the cosmetic hooks are cleared, so no live panel is left drawing
        // banners without them.
        panel.reset();
        CosmeticCacheHooks::setInstance(nullptr);
        ProcessCoreTest::TearDown();
    }
    // Refers to the last server in the list, so it names the test's own one as long as no other is
    // appended. The reference should not be kept across an append.
    Json& community() { return coreServer().state().servers.back(); }
    ClanBannerPanel& show() {
        // Replaces and deletes any panel shown before, so references from an earlier call are no
        // longer valid.
        panel = std::make_unique<ClanBannerPanel>(QString::fromStdString(serverId));
        panel->resize(640, 700);
        panel->show();
        // Ends on success as well as on failure, so a failed load does not use up the whole wait;
        // callers assert state() to tell the two apart.
        waitUntil([&] { return panel->state().has_value() || panel->loadFailed(); });
        return *panel;
    }
    template <typename T = QWidget> T* find(const QString& name) {
        // The panel's old body lingers until the loop deletes it; only shown parts count.
        for (T* widget : panel->findChildren<T*>(name))
            if (widget->isVisibleTo(panel.get()))
                return widget;
        return nullptr;
    }
    void tap(const QString& name) {
        // Clicks the middle of the widget as a user would. A name that is not shown fails here,
        // and the return leaves this helper alone while the test goes on.
        QWidget* target = find(name);
        ASSERT_TRUE(target) << name.toStdString();
        QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
    }

    // Static, so it keeps counting across the tests of the process, and no test meets the account,
    // server or wallet of another.
    static inline int accounts = 0;
    std::string user;
    std::string serverId;
    std::unique_ptr<ClanBannerPanel> panel;
};

TEST_F(ClanBannerPanelTest, AClanTagBringsAFreePlainColourThatFliesOnceTaken) {
    // The tag has to be in place before show(): it is what entitles the clan to a free colour.
    community()["clan_tag"] = "OWL";
    ClanBannerPanel& shown = show();
    ASSERT_TRUE(shown.state());
    ASSERT_TRUE(find<QLabel>("clan_banner_balance"));
    EXPECT_EQ(find<QLabel>("clan_banner_balance")->text(), "300");
    EXPECT_FALSE(find("clan_banner_needs_tag"));
    EXPECT_TRUE(find("clan_banner_none"));
    // Plain colours are free here, so the shop leaves them out.
    EXPECT_TRUE(find("clan_free_blue"));
    EXPECT_FALSE(find("clan_shop_red"));
    EXPECT_TRUE(find("clan_shop_aurora"));
    auto* claim = find<QPushButton>("clan_banner_claim");
    ASSERT_TRUE(claim);
    EXPECT_EQ(claim->text(), "Pick a colour");
    // Nothing is picked yet, so there is no colour to claim.
    EXPECT_FALSE(claim->isEnabled());

    tap("clan_free_blue");
    ASSERT_TRUE(waitUntil([&] {
        // Looked up anew at every try, because picking a colour can replace the button that claim
        // points to.
        return find<QPushButton>("clan_banner_claim") && find<QPushButton>("clan_banner_claim")->isEnabled();
    }));
    EXPECT_EQ(find<QPushButton>("clan_banner_claim")->text(), "Take Blue");
    tap("clan_banner_claim");
    ASSERT_TRUE(waitUntil([&] { return find("clan_owned_blue") != nullptr; }));
    EXPECT_TRUE(find("clan_banner_active"));
    EXPECT_FALSE(find("clan_free_red")) << "the free colour was used";
    EXPECT_TRUE(find("clan_shop_red")) << "plain colours are for sale once the free one is taken";

    // Tapping the flying banner takes it down.
    tap("clan_owned_blue");
    // Waiting for the busy state to end as well keeps the check below from reading a state whose
    // request is still under way.
    ASSERT_TRUE(waitUntil([&] { return !shown.isBusy() && find("clan_banner_none") != nullptr; }));
    EXPECT_EQ(shown.state()->active, std::nullopt);
}

TEST_F(ClanBannerPanelTest, WithoutATagTheOwnerIsToldToSetOneAndAPriceyBannerAsksForSparks) {
    // Replaces the 300 from SetUp before the panel loads, leaving too little for the banner tapped
    // below.
    coreServer().sparks().wallets[serverId] = {{"balance", 100}};
    ClanBannerPanel& shown = show();
    ASSERT_TRUE(shown.state());
    EXPECT_TRUE(find("clan_banner_needs_tag"));
    EXPECT_FALSE(find("clan_banner_claim"));
    tap("clan_shop_aurora");
    ASSERT_TRUE(waitUntil([&] { return !shown.lastNotice().isEmpty(); }));
    EXPECT_EQ(shown.lastNotice(),
              "The server wallet has 100 Sparks. Members can add more in the Sparks tab.");
    // Searched without the visibility filter of find(), so a dialog that was created but hidden
    // would count too.
    EXPECT_FALSE(panel->findChild<QWidget*>("clan_banner_dialog")) << "no dialog for a banner out of reach";
}

TEST_F(ClanBannerPanelTest, BuyingAsksFirstAndPaysFromTheServerWallet) {
    ClanBannerPanel& shown = show();
    tap("clan_shop_red");
    QPushButton* confirm = nullptr;
    // Tapping a banner for sale opens a question first; the payment is made by the click on this
    // button.
    ASSERT_TRUE(waitUntil(
        [&] { return (confirm = panel->findChild<QPushButton*>("clan_banner_confirm")) != nullptr; }));
    EXPECT_EQ(confirm->text(), "Buy for 200");
    confirm->click();
    ASSERT_TRUE(waitUntil([&] { return find("clan_owned_red") != nullptr; }));
    ASSERT_TRUE(find<QLabel>("clan_banner_balance"));
    // 300 in the wallet less the price of 200 leaves 100, checked on the panel here and in the
    // devserver's own wallet next.
    EXPECT_EQ(find<QLabel>("clan_banner_balance")->text(), "100");
    EXPECT_EQ(coreServer().sparks().wallets[serverId]["balance"], 100);
    EXPECT_EQ(shown.lastNotice(), "Your clan flies Red.");
}

TEST_F(ClanBannerPanelTest, AMemberSeesTheBannersButCannotChangeThem) {
    // The server keeps its record but belongs to someone else, so the signed-in user is no longer
    // its owner.
    community()["owner_id"] = "someone-else";
    community()["clan_tag"] = "OWL";
    // Gives the clan a banner it already flies, since this user could not take or buy one.
    coreServer().rewards().servers[serverId] = {{"owned", {"green"}}, {"active", "green"}};
    ClanBannerPanel& shown = show();
    ASSERT_TRUE(shown.state());
    EXPECT_TRUE(find("clan_banner_active"));
    EXPECT_TRUE(find("clan_owned_green"));
    EXPECT_FALSE(find("clan_free_blue"));
    EXPECT_FALSE(find("clan_shop_aurora"));
    tap("clan_owned_green");
    // Nothing is expected to happen, so there is no condition to wait for; the pause gives a
    // wrongly sent change time to reach the devserver before the check.
    QTest::qWait(200);
    EXPECT_FALSE(shown.isBusy());
    EXPECT_EQ(coreServer().rewards().servers[serverId]["active"], "green");
}

// With BELMIQ_SHOTS_DIR set, pictures of the owner's panel in both themes, as narrow and as wide
// as the general tab lays it out.
TEST_F(ClanBannerPanelTest, PicturesOfThePanel) {
    const QString folder = qEnvironmentVariable("BELMIQ_SHOTS_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "BELMIQ_SHOTS_DIR is not set";
    community()["clan_tag"] = "OWL";
    // Two owned banners, one of them flying, so the pictures show both looks.
    coreServer().rewards().servers[serverId] = {{"owned", {"teal", "stripes"}}, {"active", "stripes"}};
    const ThemePalette previous = AppColors::palette();
    for (const bool light : {false, true})
        for (const int width : {640, 840}) {
            AppColors::setPalette(paletteFor(AppThemeType::blue, light));
            applyAppTheme(buildAppTheme(AppColors::palette()));
            // A new panel is made for every picture, so that it is built with the palette just
            // set.
            show();
            // A widget whose layout does not tie height to width reports -1, in which case 640 is
            // used as a starting height.
            panel->resize(width, panel->heightForWidth(width) > 0 ? panel->heightForWidth(width) : 640);
            QTest::qWait(400);
            // adjustSize may change the width as well, so the width is set again afterwards
            // together with the height the content asks for.
            panel->adjustSize();
            panel->resize(width, panel->sizeHint().height());
            QTest::qWait(200);
            // Two themes at two widths give four files, such as clan_banner_panel_dark_640.png.
            EXPECT_TRUE(panel->grab().save(QStringLiteral("%1/clan_banner_panel_%2_%3.png")
                                               .arg(folder, light ? "light" : "dark")
                                               .arg(width)));
        }
    // Restored for the tests that follow, since palette and theme belong to the whole process.
    AppColors::setPalette(previous);
    applyAppTheme(buildAppTheme(previous));
}

} // namespace
