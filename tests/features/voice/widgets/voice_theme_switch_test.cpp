/*
 * Checks how widgets of the voice room and the marble world look in dark and light, and that the
 * join button keeps its height. The first test gives expectPartsFollowTheBrightness a table in
 * which an entry pairs a label with a builder and a name that some entries leave empty. The other
 * two tests set ThemeProvider themselves, build a widget and measure it. voiceRoom and
 * battleWindow do the shared building and pass their widget through shownAt, so the caller owns
 * what comes back.
 */
#include "core/constants/app_colors.h"
#include "core/theme/color_math.h"
#include "core/theme/theme_provider.h"
#include "core/utils/clock.h"
#include "core/utils/preferences.h"
#include "features/voice/widgets/marble_world/marble_action_picker.h"
#include "features/voice/widgets/marble_world/marble_actions.h"
#include "features/voice/widgets/marble_world/marble_battle_feed.h"
#include "features/voice/widgets/marble_world/marble_hud.h"
#include "features/voice/widgets/marble_world/marble_world_battle_window.h"
#include "features/voice/widgets/marble_world/marble_world_results_card.h"
#include "features/voice/widgets/marble_world/marble_world_widgets.h"
#include "features/voice/widgets/marble_world/world_map_transform.h"
#include "features/voice/widgets/voice_channel_view.h"
#include "tests/support/theme_switch_check.h"

#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace belmiq;
using belmiq::testing::expectPartsFollowTheBrightness;
using belmiq::testing::shownAt;
using belmiq::testing::ThemedPart;

namespace {

// One battle between a player and a neutral city, always the shown one.
class OneBattleFeed : public MarbleBattleFeed {
public:
    // Index 0 of the attacker matches the player that battlePlayer knows. The defender's -1 gets a
    // null pointer there, which is how this feed stands for a side without a player.
    OneBattleFeed() {
        WorldBattle battle;
        battle.battleId = 7;
        battle.seed = 3;
        // The start time is fixed and in UTC, as the seed is fixed, so the battle's data does not
        // depend on the day or the machine's time zone.
        battle.startedAt = QDateTime(QDate(2026, 3, 1), QTime(10, 0), Qt::UTC);
        battle.duration = std::chrono::seconds(25);
        battle.attacker = {0, 12, std::nullopt, std::nullopt};
        battle.defender = {-1, 9, std::nullopt, std::nullopt};
        m_battle = std::make_unique<WorldLiveBattle>(battle);
        m_player.i = 0;
        m_player.name = QStringLiteral("Ada");
        m_player.color = 0xFF4FC3F7;
    }
    // The feed keeps ownership, so the pointer is good for as long as the feed lives.
    WorldLiveBattle* shownBattle() const override { return m_battle.get(); }
    // The queue pill test asserts that its label is visible with this count.
    int battlesQueued() const override { return 2; }
    const WorldPlayer* battlePlayer(qint64 index) const override { return index == 0 ? &m_player : nullptr; }

private:
    std::unique_ptr<WorldLiveBattle> m_battle;
    WorldPlayer m_player;
};

// The voice room's parts, shown in its list mode.
class VoiceThemeSwitchTest : public belmiq::testing::ThemeSwitchTest {
protected:
    // The base set-up goes first, so the list mode is written on top of it and is in place before
    // a test builds a view.
    void SetUp() override {
        ThemeSwitchTest::SetUp();
        prefs.setString(QStringLiteral("voiceViewMode"), QStringLiteral("list"));
    }
};

// Starts from a connected room and runs change last, so a caller states just what differs, such as
// isConnected = false for the join screen. The view gets its inputs once, after the change. An
// empty function would throw std::bad_function_call here.
std::unique_ptr<QWidget> voiceRoom(std::function<void(VoiceChannelInputs&)> change) {
    VoiceChannelInputs in;
    in.channel = {{"id", "v1"}, {"name", "lounge"}, {"type", "voice"}};
    in.isConnected = true;
    in.localIdentity = QStringLiteral("me");
    in.currentUserId = QStringLiteral("me");
    in.onJoin = [] {};
    change(in);
    auto view = std::make_unique<VoiceChannelView>();
    view->setInputs(in);
    return shownAt(std::move(view), QSize(1280, 700));
}

// The feed is passed by reference, so callers declare it before the window and it is destroyed
// after it.
std::unique_ptr<QWidget> battleWindow(const MarbleBattleFeed& feed) {
    // The raw pointer is kept because ownership moves on as a QWidget, while place belongs to the
    // derived type. This relies on shownAt handing back the same widget.
    auto* window = new MarbleWorldBattleWindow(feed);
    auto shown = shownAt(std::unique_ptr<QWidget>(window), QSize(440, 300));
    window->place(QRect(0, 0, 900, 600), std::nullopt);
    // Lets events that place has posted run before the caller looks at the window.
    QCoreApplication::processEvents();
    return shown;
}

// A part that stays on screen while the brightness changes looks as it does when built in the new
// brightness, and not as it did before.
TEST_F(VoiceThemeSwitchTest, PartsShownDuringASwitchLookBuiltInTheNewBrightness) {
    // The builders capture the feed and the picker by reference and run inside the call at the end
    // of the test, while both still exist.
    OneBattleFeed feed;
    MarbleActionPicker picker(MarbleActionRules{});
    const std::vector<ThemedPart> parts = {
        {"the join screen's glyph, name, people and button",
         [] {
             return voiceRoom([](VoiceChannelInputs& in) {
                 in.isConnected = false;
                 in.presence = QList<Json>{{{"user_id", "u2"}, {"username", "ann"}}};
             });
         },
         QStringLiteral("voice_join_screen")},
        {"the room header's glyph, name and line", [] { return voiceRoom([](VoiceChannelInputs&) {}); },
         QStringLiteral("voice_room_header")},
        {"the audio band's tint",
         [] { return voiceRoom([](VoiceChannelInputs& in) { in.audioPlaybackBlocked = true; }); },
         QStringLiteral("voice_banner_audio_blocked")},
        {"the view mode picker", [] { return voiceRoom([](VoiceChannelInputs&) {}); },
         QStringLiteral("voice_view_mode")},
        {"the screen share options button",
         [] {
             return voiceRoom([](VoiceChannelInputs& in) {
                 in.screenSharing = true;
                 in.onToggleScreenShare = [] {};
                 in.onChangeScreenShareQuality = [] {};
             });
         },
         QStringLiteral("screen_share_menu")},
        {"the battle window's header", [&feed] { return battleWindow(feed); },
         QStringLiteral("marble_world_battle_header")},
        {"the marble orders while mustering",
         [&picker] {
             // The picker is shared by repeated builds of this part. The test of its step keeps a
             // later build from pressing again once it is already mustering.
             if (picker.step() != MarbleActionStep::muster)
                 picker.pressMuster();
             return shownAt(std::make_unique<MarbleActionBar>(picker, false), QSize(640, 48));
         },
         QString()},
        {"a heads-up icon button",
         [] {
             // The button goes into a plain holder, which gives shownAt a widget to own; the
             // button itself is not kept here.
             auto holder = std::make_unique<QWidget>();
             marbleHudIconButton(holder.get(), QStringLiteral("rules"), MarbleGlyph::help,
                                 QStringLiteral("Rules"), &AppColors::textSecondary, [] {});
             return shownAt(std::move(holder), QSize(36, 36));
         },
         QStringLiteral("rules")},
        {"the map's zoom buttons",
         [] {
             auto zoom = std::make_unique<WorldZoomButtons>(
                 "world", [] {}, [] {}, [] {}, std::nullopt);
             // The size is read before the move. Inside the call below, the order of the arguments
             // is not fixed, so it could be read through a pointer that is already empty.
             const QSize size = zoom->size();
             return shownAt(std::move(zoom), size);
         },
         QString()},
        {"a round's result card",
         [] {
             RoundResult result;
             result.clanName = QStringLiteral("Owls");
             result.won = true;
             result.points = 3;
             result.prize = 100;
             result.rewards.usurper = true;
             return shownAt(std::make_unique<RoundResultCard>(result), QSize(380, 560));
         },
         QString()},
        {"the world's error banner",
         [] {
             auto banner = std::make_unique<MarbleErrorBanner>([] {});
             banner->setMessage(QStringLiteral("That city is not yours"));
             return shownAt(std::move(banner), QSize(320, 40));
         },
         QString()},
    };
    expectPartsFollowTheBrightness(parts);
}

// The contrast of the label's text against its fill as the window shows them: the fill read
// beside the text, the text as the pixel that stands out from it most.
double textContrast(QWidget* window, QLabel* label) {
    // The window is grabbed rather than the label alone, so the picture also holds what is painted
    // behind a translucent label.
    const QImage picture = window->grab(QRect(label->mapTo(window, QPoint(0, 0)), label->size())).toImage();
    // Two pixels in from the left edge at half height is taken as fill. The label needs some
    // padding there, or a text pixel would be read as the fill.
    const QColor fill = picture.pixelColor(2, picture.height() / 2);
    // Two equal colours have a ratio of 1, so a label whose text cannot be told from its fill ends
    // at 1 and misses the 4.5 asked for below.
    double most = 1;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            most = std::max(most, contrastRatio(picture.pixelColor(x, y), fill));
    return most;
}

TEST_F(VoiceThemeSwitchTest, TheBattleQueuePillReadsInBothBrightnesses) {
    OneBattleFeed feed;
    for (AppBrightnessMode mode : {AppBrightnessMode::dark, AppBrightnessMode::light}) {
        SCOPED_TRACE(mode == AppBrightnessMode::light ? "light" : "dark");
        // The mode is set before the window is built, so this looks at a fresh window in each
        // brightness and not at a live switch.
        ThemeProvider::instance().restore(AppThemeConfig::builtIn(AppThemeType::black), mode);
        const auto window = battleWindow(feed);
        auto* queue = window->findChild<QLabel*>("marble_world_battle_queue");
        ASSERT_TRUE(queue && queue->isVisible());
        EXPECT_GE(textContrast(window.get(), queue), 4.5);
    }
    // The provider is a shared instance, so the loop's last mode, light, is put back to dark.
    ThemeProvider::instance().restore(AppThemeConfig::builtIn(AppThemeType::black), AppBrightnessMode::dark);
}

// The app style gives every button a smaller least height; the join button keeps its own.
TEST_F(VoiceThemeSwitchTest, TheJoinButtonStandsFullHeightUnderTheAppStyle) {
    ThemeProvider::instance().restore(AppThemeConfig::builtIn(AppThemeType::black), AppBrightnessMode::dark);
    const auto room = voiceRoom([](VoiceChannelInputs& in) { in.isConnected = false; });
    auto* join = room->findChild<QPushButton*>("join_voice_button");
    ASSERT_TRUE(join && join->isVisible());
    // This compares the height after layout, not the least height, so a layout that squeezed the
    // button would fail too.
    EXPECT_EQ(join->height(), 44);
}

} // namespace
