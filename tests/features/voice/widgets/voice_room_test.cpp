/*
 * Drives the voice room's widgets, and the plain functions behind them, with hand-built state and
 * reads back what they show. The first cases check pure decisions such as looks, labels,
 * thresholds and badges. Later ones put a VoiceChannelView on a VoiceChannelInputs value, which a
 * case edits and passes to setInputs again before it sends mouse events and reads callback
 * counters. Where time matters, a ManualClock is installed before the widgets exist and removed
 * after they are gone. The world game fixtures talk to a devserver shared by the process, so they
 * wait for requests to settle.
 */
#include "core/api/api_client.h"
#include "core/api/api_config.h"
#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/services/read_state_service.h"
#include "core/theme/theme_palette.h"
#include "core/utils/clock.h"
#include "core/utils/preferences.h"
#include "features/voice/games/marble_world/client/marble_world_controller.h"
#include "features/voice/widgets/conquest/voice_marble_view.h"
#include "features/voice/widgets/dm_call_panel.h"
#include "features/voice/widgets/marble_world/voice_marble_world_view.h"
#include "features/voice/widgets/speaking_hold.h"
#include "features/voice/widgets/voice_action_row.h"
#include "features/voice/widgets/voice_bubble_chart.h"
#include "features/voice/widgets/voice_channel_content.h"
#include "features/voice/widgets/voice_channel_view.h"
#include "features/voice/widgets/voice_chat_toggle.h"
#include "features/voice/widgets/voice_member_badges.h"
#include "features/voice/widgets/voice_member_menu.h"
#include "features/voice/widgets/voice_room_looks.h"
#include "features/voice/widgets/voice_view_mode.h"
#include "features/voice/widgets/voice_wave_view.h"
#include "shared/widgets/confirm_dialog.h"
#include "tests/core/services/process_core_fixture.h"
#include "tests/support/wait.h"

#include <QAction>
#include <QApplication>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <cmath>
#include <gtest/gtest.h>
#include <tuple>
#include <variant>

using namespace belmiq;
using belmiq::testing::waitUntil;

namespace {

using l10n::tr;

// The action row's looks for the user's own state: which fill, tooltip and whether it acts.
TEST(VoiceRoomLooksTest, MicrophoneAndDeafenFollowTheUsersStateAndRights) {
    // Each row pairs the facts with the three parts of the look under test; what is only printed
    // when an expectation fails.
    struct Case {
        const char* what;
        VoiceControlFacts facts;
        VoiceFill micFill;
        const char* micTooltip;
        bool micEnabled;
    };
    // Starts from default facts and lets a case change only what it names. The first row, with its
    // empty change, therefore also fixes the defaults: microphone on, Speak right held, no
    // push-to-talk.
    const auto facts = [](auto change) {
        VoiceControlFacts f;
        change(f);
        return f;
    };
    // The fill and the enabled flag are separate decisions. A server mute and a server deafen
    // share the warning fill and the tooltip, yet only the mute disables the button. A missing
    // Speak right disables it with or without push-to-talk, but with push-to-talk on the tooltip
    // stays push_to_talk instead of naming the permission.
    const Case cases[] = {
        {"open and on", facts([](auto&) {}), VoiceFill::neutral, "mute", true},
        {"muted by the user", facts([](auto& f) { f.micEnabled = false; }), VoiceFill::danger, "unmute",
         true},
        {"server-muted", facts([](auto& f) { f.serverMuted = true; }), VoiceFill::warning,
         "voice_server_muted_tooltip", false},
        {"server-deafened only keeps the button", facts([](auto& f) { f.serverDeafened = true; }),
         VoiceFill::warning, "voice_server_muted_tooltip", true},
        {"no Speak right", facts([](auto& f) { f.canSpeak = false; }), VoiceFill::disabled,
         "no_speak_permission", false},
        {"push-to-talk without the right", facts([](auto& f) {
             f.pttEnabled = true;
             f.canSpeak = false;
         }),
         VoiceFill::disabled, "push_to_talk", false},
        {"push-to-talk key held", facts([](auto& f) {
             f.pttEnabled = true;
             f.pttActive = true;
         }),
         VoiceFill::accent, "push_to_talk", true},
        {"push-to-talk muted", facts([](auto& f) {
             f.pttEnabled = true;
             f.pttMuted = true;
         }),
         VoiceFill::danger, "unmute", true},
    };
    for (const Case& c : cases) {
        const VoiceControlLook mic = microphoneLook(c.facts);
        EXPECT_EQ(mic.fill, c.micFill) << c.what;
        EXPECT_EQ(mic.tooltipKey, QString::fromLatin1(c.micTooltip)) << c.what;
        EXPECT_EQ(mic.enabled, c.micEnabled) << c.what;
    }

    // transmitting has three states here: false while push-to-talk waits for the key, true while
    // the key is held, and empty once muted. pttActive is still true at the last step, so the mute
    // has to win over a held key.
    VoiceControlFacts ptt;
    ptt.pttEnabled = true;
    EXPECT_EQ(microphoneLook(ptt).transmitting, std::optional<bool>(false)) << "red dot while the key is up";
    ptt.pttActive = true;
    EXPECT_EQ(microphoneLook(ptt).transmitting, std::optional<bool>(true));
    ptt.pttMuted = true;
    EXPECT_EQ(microphoneLook(ptt).transmitting, std::nullopt) << "the dot goes once muted";
    EXPECT_EQ(microphoneLook(ptt).glyph, VoiceGlyph::micOff);

    // One facts object gathers its flags step by step. When the server's deafen is added, deafened
    // is still set, so the warning look must win over the danger look of the user's own deafen,
    // and the button stops acting.
    VoiceControlFacts deaf;
    EXPECT_EQ(deafenLook(deaf).tooltipKey, QStringLiteral("mute_all_sound"));
    deaf.deafened = true;
    EXPECT_EQ(deafenLook(deaf).fill, VoiceFill::danger);
    EXPECT_EQ(deafenLook(deaf).tooltipKey, QStringLiteral("unmute_all_sound"));
    deaf.serverDeafened = true;
    EXPECT_EQ(deafenLook(deaf).fill, VoiceFill::warning);
    EXPECT_EQ(deafenLook(deaf).tooltipKey, QStringLiteral("voice_server_deafened_tooltip"));
    EXPECT_FALSE(deafenLook(deaf).enabled);
    EXPECT_TRUE(deafenLook(deaf).whiteIcon);
}

TEST(VoiceRoomLooksTest, CameraAndShareNeedTheirRights) {
    VoiceControlFacts f;
    EXPECT_EQ(cameraLook(f).tooltipKey, QStringLiteral("voice_camera_turn_on"));
    EXPECT_EQ(cameraLook(f).glyph, VoiceGlyph::cameraOff);
    f.cameraEnabled = true;
    f.screenSharing = true;
    EXPECT_EQ(cameraLook(f).fill, VoiceFill::accent);
    EXPECT_EQ(cameraLook(f).tooltipKey, QStringLiteral("voice_camera_turn_off"));
    EXPECT_EQ(screenShareLook(f).tooltipKey, QStringLiteral("screen_share_stop"));
    EXPECT_EQ(screenShareLook(f).glyph, VoiceGlyph::stopShare);
    // Camera and share are still running when the rights go. A missing right is therefore looked
    // at before the running state: the accent fill and the turn-off and stop tooltips give way to
    // the permission ones.
    f.canUseCamera = false;
    f.canStream = false;
    EXPECT_EQ(cameraLook(f).fill, VoiceFill::disabled);
    EXPECT_EQ(cameraLook(f).tooltipKey, QStringLiteral("no_camera_permission"));
    EXPECT_FALSE(cameraLook(f).enabled);
    EXPECT_EQ(screenShareLook(f).tooltipKey, QStringLiteral("no_stream_permission"));
    EXPECT_TRUE(screenShareLook(f).greyIcon);
}

// Builds presence entries with ids counted from 1 in list order. A null name still uses up an id
// but leaves out the username key: ann, null, bob gives ann id 1, a nameless entry id 2 and bob id
// 3.
QList<Json> presenceOf(std::initializer_list<const char*> names) {
    QList<Json> presence;
    int id = 0;
    for (const char* name : names) {
        Json entry = {{"user_id", QString::number(++id).toStdString()}};
        if (name)
            entry["username"] = name;
        presence << entry;
    }
    return presence;
}

TEST(VoiceRoomLooksTest, JoinScreenTextsNameWhoIsInTheRoom) {
    // Attempts 0 and 1 both give the plain label; the count only appears with the second attempt,
    // here as 2 of 3.
    EXPECT_EQ(voiceConnectingLabel(0, 3), tr("connecting"));
    EXPECT_EQ(voiceConnectingLabel(1, 3), tr("connecting"));
    EXPECT_EQ(voiceConnectingLabel(2, 3), l10n::trArgs(QStringLiteral("connecting_attempt"),
                                                       {{QStringLiteral("attempt"), QStringLiteral("2")},
                                                        {QStringLiteral("total"), QStringLiteral("3")}}));

    // Eight entries, six of them named. The nameless ones are dropped before the limit of five
    // applies, so ed still makes the list and only flo turns into the closing words. Exactly five
    // names, as in the next check, get no such ending.
    EXPECT_EQ(voicePresenceSubtitle(presenceOf({"ann", nullptr, "bob", "cy", nullptr, "di", "ed", "flo"})),
              QStringLiteral("ann, bob, cy, di, ed ") + tr("voice_channel_and_more"));
    EXPECT_EQ(voicePresenceSubtitle(presenceOf({"ann", "bob", "cy", "di", "ed"})),
              QStringLiteral("ann, bob, cy, di, ed"));
    // A room whose entries all lack a name and a presence that is missing altogether give the same
    // text.
    EXPECT_EQ(voicePresenceSubtitle(presenceOf({nullptr, nullptr})), tr("voice_channel_empty"));
    EXPECT_EQ(voicePresenceSubtitle(std::nullopt), tr("voice_channel_empty"));

    // presenceOf counts from 1, so id 2 is bob in the first list and nobody in the second.
    EXPECT_TRUE(voiceUserInPresence(presenceOf({"ann", "bob"}), QStringLiteral("2")));
    EXPECT_FALSE(voiceUserInPresence(presenceOf({"ann"}), QStringLiteral("2")));
    EXPECT_FALSE(voiceUserInPresence(QList<Json>{Json::object()}, QString()))
        << "an entry without an id is nobody";
}

TEST(VoiceRoomLooksTest, SpeakingAndLevelThresholds) {
    RoomParticipant p;
    // The threshold is exclusive: 0.01 still counts as silence, with a level of 0, and 0.011 is
    // speech.
    p.audioLevel = 0.01;
    EXPECT_FALSE(rawSpeaking(p, false, false));
    EXPECT_DOUBLE_EQ(speechLevel(p, false), 0);
    p.audioLevel = 0.011;
    EXPECT_TRUE(rawSpeaking(p, false, false));
    // With the audio level at 0 only the flags can decide. The first one marks the local
    // participant and the second the local voice activity, which must not make somebody else
    // speak.
    p.audioLevel = 0;
    EXPECT_TRUE(rawSpeaking(p, true, true)) << "the local voice activity counts";
    EXPECT_FALSE(rawSpeaking(p, false, true)) << "only for the local participant";
    // The last argument marks the member as speaking whatever the measured level, which gives a
    // floor of 0.35. Above it the expected values follow three times the level, capped at 1: 0.2
    // gives 0.6, written out as the double product, and 0.5 would give 1.5 and so ends at 1.
    EXPECT_DOUBLE_EQ(speechLevel(p, false, true), 0.35);
    p.audioLevel = 0.2;
    EXPECT_DOUBLE_EQ(speechLevel(p, false, true), 0.6000000000000001);
    p.audioLevel = 0.5;
    EXPECT_DOUBLE_EQ(speechLevel(p, false, true), 1);
}

TEST(VoiceChatBadgeTest, MentionsComeFirstAndNothingShowsWithTheChat) {
    struct Case {
        bool chatShown;
        int unread, mentions;
        std::optional<QString> text;
        bool mention;
    };
    // Mentions replace the unread count instead of adding to it: 150 unread with 2 mentions reads
    // 2. A large count is shortened, so 120 mentions read 99+. With the chat on screen there is no
    // badge, even with both counts above zero.
    for (const Case& c :
         {Case{true, 3, 2, std::nullopt, false}, Case{false, 0, 0, std::nullopt, false},
          Case{false, 3, 0, QStringLiteral("3"), false}, Case{false, 150, 2, QStringLiteral("2"), true},
          Case{false, 0, 120, QStringLiteral("99+"), true}}) {
        const std::optional<VoiceChatBadge> badge = VoiceChatBadge::of(c.chatShown, c.unread, c.mentions);
        // The two optionals must agree before the block below reads c.text, which is only filled
        // where a badge is expected.
        ASSERT_EQ(badge.has_value(), c.text.has_value()) << c.unread << "/" << c.mentions;
        if (badge) {
            EXPECT_EQ(badge->text(), *c.text);
            EXPECT_EQ(badge->mention, c.mention);
            EXPECT_EQ(badge->fill(), c.mention ? AppColors::danger() : AppColors::secondary());
        }
    }
}

// The toggle counts what waits in its own channel's chat, live, and hides the count once the chat shows.
TEST(VoiceChatBadgeTest, TheToggleFollowsTheChannelsReadState) {
    ApiConfig config;
    ReadStateService reads(config);
    // The toggle is bound to channel v1 and starts with the chat hidden, the state in which a
    // badge can show.
    VoiceChatToggle toggle(QStringLiteral("v1"), false, nullptr, &reads);
    QList<bool> changes;
    QObject::connect(&toggle, &VoiceChatToggle::changed, [&](bool chat) { changes << chat; });
    toggle.show();
    EXPECT_EQ(toggle.badge(), std::nullopt);
    for (int i = 0; i < 3; ++i)
        reads.incrementUnread(QStringLiteral("v1"));
    // An unread message in another channel must not count, so the badge has to settle at 3 and not
    // at 4.
    reads.incrementUnread(QStringLiteral("other"));
    EXPECT_TRUE(waitUntil([&] { return toggle.badge() == VoiceChatBadge{3, false}; }));
    // One mention takes over from the three unread: the badge becomes 1 with the mention flag set.
    reads.incrementMention(QStringLiteral("v1"));
    EXPECT_TRUE(waitUntil([&] { return toggle.badge() == VoiceChatBadge{1, true}; }));
    // Segment 1 is the chat side. The click reports true a single time and drops the badge,
    // although the test clears nothing in the read state itself.
    QTest::mouseClick(&toggle, Qt::LeftButton, {}, toggle.segmentRect(1).center());
    EXPECT_EQ(changes, QList<bool>{true});
    EXPECT_EQ(toggle.badge(), std::nullopt);
}

// Installs a manual clock, so a hold runs down only when a case advances it. The clock is a member
// of the fixture and so still exists when TearDown takes it out of the global slot.
class SpeakingHoldTest : public ::testing::Test {
protected:
    void SetUp() override { Clock::setInstance(&clock); }
    void TearDown() override { Clock::setInstance(nullptr); }
    ManualClock clock;
};

TEST_F(SpeakingHoldTest, HoldsSpeechThroughShortPausesAndEndsOnceAfterTheHold) {
    // The argument is the state shown at the start, so the first report of speech is a change and
    // is signalled without the clock moving.
    SpeakingHold hold(false);
    QList<bool> seen;
    QObject::connect(&hold, &SpeakingHold::shownChanged, [&](bool on) { seen << on; });
    hold.report(true);
    EXPECT_EQ(seen, QList<bool>{true}) << "on at once";
    // The silence starts here. 200 ms and 100 ms make 300, which is under the 350 ms hold, and the
    // new speech cancels the pending end, so the 1000 ms that follow bring no change.
    hold.report(false);
    clock.advance(200);
    hold.report(false); // a further silent report does not restart the hold
    clock.advance(100);
    hold.report(true);
    clock.advance(1000);
    EXPECT_EQ(seen, QList<bool>{true}) << "a pause under the hold shows nothing";
    // The second pause is measured to the millisecond. After 349 ms another silent report leaves
    // the deadline where it was, and the 350th millisecond ends the speech. If that report
    // restarted the hold, the single millisecond that follows would not be enough.
    hold.report(false);
    clock.advance(349);
    hold.report(false);
    EXPECT_TRUE(hold.shown());
    clock.advance(1);
    EXPECT_EQ(seen, (QList<bool>{true, false}));
    clock.advance(1000);
    EXPECT_EQ(seen.size(), 2);
}

TEST_F(SpeakingHoldTest, RemovalCancelsTheRelease) {
    // Starts as speaking, so the silent report begins a hold whose release is still to come.
    // Destroying the object now must take the pending callback with it, or advancing the clock
    // would call into a deleted object.
    auto hold = std::make_unique<SpeakingHold>(true);
    int changes = 0;
    QObject::connect(hold.get(), &SpeakingHold::shownChanged, [&] { ++changes; });
    hold->report(false);
    hold.reset();
    clock.advance(1000);
    EXPECT_EQ(changes, 0);
}

class VoiceViewModeTest : public ::testing::Test {
protected:
    // dir stands before prefs because the preferences path is built from it and members are
    // initialised in the order of declaration. It is also destroyed after prefs. Each case gets
    // its own empty folder and so begins without saved settings.
    QTemporaryDir dir;
    Preferences prefs{dir.filePath(QStringLiteral("preferences.json"))};
};

TEST_F(VoiceViewModeTest, TheSavedModeWinsThenTheOlderBubbleSetting) {
    EXPECT_EQ(voice_view_mode::fromPrefs(prefs), VoiceViewMode::bubbles) << "a new installation";
    // With the capital letter the name matches no mode, so the saved value is passed over and the
    // older boolean decides: false means the list. Once a valid name is saved below, the boolean
    // no longer matters, though it is still false.
    prefs.setString(QStringLiteral("voiceViewMode"), QStringLiteral("Waves"));
    prefs.setBool(QStringLiteral("voiceBubbleView"), false);
    EXPECT_EQ(voice_view_mode::fromPrefs(prefs), VoiceViewMode::list) << "names are case-sensitive";
    prefs.setString(QStringLiteral("voiceViewMode"), QStringLiteral("marbles"));
    EXPECT_EQ(voice_view_mode::fromPrefs(prefs), VoiceViewMode::marbles);
    voice_view_mode::save(VoiceViewMode::marbleWorld, prefs);
    EXPECT_EQ(prefs.getString(QStringLiteral("voiceViewMode")), QStringLiteral("marbleWorld"));
    EXPECT_EQ(prefs.getBool(QStringLiteral("voiceBubbleView")), false) << "the legacy key is left alone";
}

TEST_F(VoiceViewModeTest, RepeatedRequestsAreHeardEachTime) {
    QList<std::optional<VoiceViewMode>> seen;
    // The requests object is shared by the whole process and outlives the case. Tying the
    // connection to context ends it with the case, and since context is declared after seen, it
    // goes before the list that the callback writes to.
    QObject context;
    QObject::connect(&voice_view_mode::Requests::instance(), &voice_view_mode::Requests::changed, &context,
                     [&](std::optional<VoiceViewMode> mode) { seen << mode; });
    // Setting the same mode twice would be no change and would go unheard, so a repeated request
    // passes through none first. The list is world, none, world from a clean start and none,
    // world, none, world when a request was left over; its last three entries are the same either
    // way.
    voice_view_mode::requestMarbleWorld(prefs);
    voice_view_mode::requestMarbleWorld(prefs);
    const std::optional<VoiceViewMode> none;
    const std::optional<VoiceViewMode> world = VoiceViewMode::marbleWorld;
    // The first detour through none is only heard when a request was left from before.
    EXPECT_EQ(seen.mid(seen.size() - 3), (QList<std::optional<VoiceViewMode>>{world, none, world}));
    EXPECT_EQ(prefs.getString(QStringLiteral("voiceViewMode")), QStringLiteral("marbleWorld"));
}

class VoiceMemberMenuTest : public ::testing::Test {
protected:
    // The delay before a new menu accepts the pointer runs on this clock.
    void SetUp() override { Clock::setInstance(&clock); }
    void TearDown() override { Clock::setInstance(nullptr); }
    ManualClock clock;
};

TEST_F(VoiceMemberMenuTest, VolumeIsClampedResetAndIgnoresThePointerAtFirst) {
    QList<double> volumes;
    VoiceMemberMenuInputs in;
    in.memberName = QStringLiteral("ann");
    // Lies above the top of the range and is brought down to 2.0, which reads 200% with the slider
    // at its maximum. The end of the case passes 3.0 again to see that a repeated input is
    // recognised.
    in.memberVolume = 3.0;
    in.onVolumeChanged = [&](double v) { volumes << v; };
    VoiceMemberMenu menu(in);
    menu.show();
    auto* slider = menu.findChild<QSlider*>("voice_member_volume");
    auto* label = menu.findChild<QLabel*>("voice_member_volume_label");
    ASSERT_TRUE(slider && label);
    EXPECT_EQ(label->text(), QStringLiteral("200%"));
    EXPECT_EQ(slider->value(), slider->maximum());
    EXPECT_TRUE(slider->testAttribute(Qt::WA_TransparentForMouseEvents))
        << "the opening click cannot move it";
    clock.advance(VoiceMemberMenu::kInputReadyMs);
    EXPECT_TRUE(menu.inputReady());
    EXPECT_FALSE(slider->testAttribute(Qt::WA_TransparentForMouseEvents));
    // One slider step is 0.05 of the volume, so 10 gives 0.5 and 11 gives 0.55. The clock does not
    // move between the two, so a delayed or merged report would leave the list short.
    slider->setValue(10);
    slider->setValue(11);
    EXPECT_EQ(volumes, (QList<double>{0.5, 0.55})) << "every step, not debounced";
    QTest::mouseClick(menu.findChild<QPushButton*>("voice_member_reset_volume"), Qt::LeftButton);
    EXPECT_EQ(label->text(), QStringLiteral("100%"));
    EXPECT_EQ(volumes.last(), 1.0);
    // The input has been 3.0 from the start, so passing it again is no news and must not undo the
    // reset. 0.25 does differ from the last input and therefore replaces the user's 100%.
    menu.setMemberVolume(3.0);
    EXPECT_EQ(label->text(), QStringLiteral("100%")) << "the same input again keeps what the user set";
    menu.setMemberVolume(0.25);
    EXPECT_EQ(label->text(), QStringLiteral("25%"));
}

TEST_F(VoiceMemberMenuTest, SectionsFollowTheRightsAndModerationActsOnce) {
    {
        // Only the watch callback is set. The menu builds its sections from what it is given, so
        // there is neither a volume slider nor a moderation heading.
        VoiceMemberMenuInputs watchOnly;
        watchOnly.onWatch = [] {};
        VoiceMemberMenu menu(watchOnly);
        EXPECT_TRUE(menu.findChild<QPushButton*>("voice_member_watch"));
        EXPECT_FALSE(menu.findChild<QSlider*>());
        EXPECT_FALSE(menu.findChild<QLabel*>("voice_member_moderation"));
    }
    std::optional<bool> muted;
    VoiceMemberMenuInputs in;
    in.memberName = QStringLiteral("bob");
    in.canMute = true;
    in.canDeafen = true;
    in.isServerMuted = true;
    in.onServerMute = [&](bool on) { muted = on; };
    // The opened menu is deleted after it closes, so the raw pointer is good only until the click
    // that closes it. The QPointer turns null at the deletion, which is what the wait at the end
    // looks for.
    auto* menu = VoiceMemberMenu::open(nullptr, in);
    QPointer<VoiceMemberMenu> alive(menu);
    auto* mute = menu->findChild<QPushButton*>("voice_member_server_mute");
    ASSERT_TRUE(mute);
    EXPECT_EQ(mute->text(), tr("voice_server_unmute"));
    EXPECT_EQ(menu->findChild<QPushButton*>("voice_member_server_deafen")->text(), tr("voice_server_deafen"));
    // The member is server-muted already, so the button offers the unmute and the click passes on
    // the new state, false, rather than the current one.
    QTest::mouseClick(mute, Qt::LeftButton);
    EXPECT_EQ(muted, std::optional<bool>(false));
    EXPECT_TRUE(waitUntil([&] { return alive.isNull(); })) << "the menu closes";
}

TEST_F(VoiceMemberMenuTest, CancellingTheDisconnectKeepsTheMenuConfirmingClosesBoth) {
    int disconnects = 0;
    VoiceMemberMenuInputs in;
    in.memberName = QStringLiteral("cy");
    in.canDisconnect = true;
    in.onDisconnect = [&] { ++disconnects; };
    auto* menu = VoiceMemberMenu::open(nullptr, in);
    QPointer<VoiceMemberMenu> alive(menu);
    // Finds the confirmation by object name among the application's top-level windows. Hidden ones
    // are passed over, because a closed dialog can exist a little longer than it is visible.
    const auto confirmDialog = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QStringLiteral("voice_disconnect_member_dialog") && w->isVisible())
                return w;
        // The cast gives both return statements the type QWidget*; a lambda with a deduced return
        // type does not compile when they differ.
        return static_cast<QWidget*>(nullptr);
    };
    QTest::mouseClick(menu->findChild<QPushButton*>("voice_member_disconnect"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return confirmDialog(); }));
    // Cancelling must reach no callback and leave the menu open, and only because of that is the
    // menu pointer still good for the second click on the disconnect entry.
    QTest::mouseClick(confirmDialog()->findChild<QPushButton*>("voice_disconnect_member_cancel"),
                      Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !confirmDialog(); }));
    EXPECT_EQ(disconnects, 0);
    EXPECT_TRUE(alive && alive->isVisible());
    QTest::mouseClick(menu->findChild<QPushButton*>("voice_member_disconnect"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return confirmDialog(); }));
    // Confirming closes the menu as well as the dialog, so menu must not be touched after this.
    // The count of 1 covers both rounds, the cancelled and the confirmed one.
    QTest::mouseClick(confirmDialog()->findChild<QPushButton*>("voice_disconnect_member_confirm"),
                      Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return alive.isNull(); }));
    EXPECT_EQ(disconnects, 1);
}

// Makes a participant with a single microphone track. With micOn false the track is still
// published, only muted. Its sid is built from the identity, so different members get different
// sids.
RoomParticipant participantOf(const QString& identity, const QString& name, bool micOn = true) {
    RoomParticipant p;
    p.identity = identity;
    p.name = name;
    RoomTrackPublication mic;
    mic.sid = identity + QStringLiteral("-mic");
    mic.source = RoomTrackSource::microphone;
    mic.isAudio = true;
    mic.muted = !micOn;
    p.tracks << mic;
    return p;
}

// The room as a voice channel view shows it: the user and two others in a live room.
class VoiceChannelViewTest : public ::testing::Test {
protected:
    // Clock and preferences are installed before a case makes its view. The mode is saved as list
    // because a room without a saved mode opens as bubbles, where there are no rows for the cases
    // to look at.
    void SetUp() override {
        Clock::setInstance(&clock);
        Preferences::setInstance(&prefs);
        prefs.setString(QStringLiteral("voiceViewMode"), QStringLiteral("list"));
        in.channel = {{"id", "v1"}, {"name", "lounge"}, {"type", "voice"}};
        in.isConnected = true;
        in.localIdentity = QStringLiteral("me");
        in.currentUserId = QStringLiteral("me");
        in.participants = {participantOf("me", "Me"), participantOf("u2", "Ann", false),
                           participantOf("u3", "Bob")};
        // Only the two others are mapped to user ids; the user is known by localIdentity and
        // currentUserId instead.
        in.identityToUserId = QHash<QString, QString>{{"u2", "u2"}, {"u3", "u3"}};
        in.onToggleMic = [this] { ++micToggles; };
        in.onLeave = [this] { ++leaves; };
        in.onJoin = [this] { ++joins; };
        in.onToggleCamera = [] {};
        in.onToggleScreenShare = [] {};
        // Keeps all three arguments in one tuple, so a case can check in one comparison that the
        // user id and the participant belong to the same member.
        in.onUserVolumeChanged = [this](const QString& userId, double volume, const RoomParticipant& p) {
            volumeCalls << std::tuple(userId, volume, p.identity);
        };
    }
    void TearDown() override {
        // The view goes first, while the clock and the preferences it worked with are still
        // installed.
        view.reset();
        Preferences::setInstance(nullptr);
        Clock::setInstance(nullptr);
    }
    // Builds a fresh view from the current inputs and replaces an earlier one, so pointers into
    // the old view are no longer good. The inputs go in before the view is shown, and the event
    // loop runs once so that the layout is done before a case measures or clicks. A case that
    // changes in afterwards passes it to setInputs again.
    VoiceChannelView& show(int width = 1280) {
        view = std::make_unique<VoiceChannelView>();
        view->resize(width, 700);
        view->setInputs(in);
        view->show();
        QCoreApplication::processEvents();
        return *view;
    }
    // Looks up a row or tile by room identity and returns null when the content has none, as in
    // the bubble mode. The item belongs to the view.
    VoiceMemberItem* item(const QString& identity) const {
        for (VoiceMemberItem* i : view->content().items())
            if (i->facts().identity == identity)
                return i;
        return nullptr;
    }

    ManualClock clock;
    QTemporaryDir dir;
    Preferences prefs{dir.filePath(QStringLiteral("preferences.json"))};
    VoiceChannelInputs in;
    std::unique_ptr<VoiceChannelView> view;
    int micToggles = 0, leaves = 0, joins = 0;
    QList<std::tuple<QString, double, QString>> volumeCalls;
};

TEST_F(VoiceChannelViewTest, ChipAndBannersFollowTheSessionState) {
    in.isConnected = false;
    in.isConnecting = true;
    in.connectAttempt = 2;
    show();
    EXPECT_EQ(view->statusChipText(), voiceConnectingLabel(2, 3));
    EXPECT_TRUE(view->bannersShown().isEmpty()) << "with the header the connecting state is only the chip";
    // isConnecting is still true here, so the chip has to rank reconnecting above connecting. The
    // audio and quality problems are set at the same time but held back until the connection
    // stands again.
    in.isReconnecting = true;
    in.audioPlaybackBlocked = true;
    in.connectionQualities = QHash<QString, RoomConnectionQuality>{{"me", RoomConnectionQuality::poor}};
    view->setInputs(in);
    EXPECT_EQ(view->statusChipText(), tr("reconnecting"));
    EXPECT_EQ(view->bannersShown(), QStringList{QStringLiteral("reconnecting")})
        << "the other banners wait for the reconnect";
    in.isReconnecting = false;
    in.isConnecting = false;
    in.isConnected = true;
    view->setInputs(in);
    EXPECT_EQ(view->statusChipText(), tr("connected"));
    EXPECT_EQ(view->bannersShown(),
              (QStringList{QStringLiteral("audio_blocked"), QStringLiteral("poor_connection")}));
    int resumes = 0;
    // The callback travels with the inputs, so it takes another setInputs before a click on the
    // banner can reach it.
    in.onResumeAudio = [&] { ++resumes; };
    view->setInputs(in);
    QTest::mouseClick(view->findChild<QWidget*>("voice_banner_audio_blocked"), Qt::LeftButton);
    EXPECT_EQ(resumes, 1) << "tapping the band resumes the audio";

    // A narrow window has no header: the connecting state shows as a banner.
    in.isConnected = false;
    in.isConnecting = true;
    // The audio and quality causes are cleared so that connecting is the only banner left to
    // expect. At 1280 px the connecting state gave a chip and no banner; at 700 px it is the other
    // way round.
    in.audioPlaybackBlocked = false;
    in.connectionQualities.reset();
    view->resize(700, 700);
    view->setInputs(in);
    EXPECT_EQ(view->statusChipText(), QString());
    EXPECT_EQ(view->bannersShown(), QStringList{QStringLiteral("connecting")});
}

TEST_F(VoiceChannelViewTest, JoinScreenWarnsWhenTheAccountIsInTheRoomFromElsewhere) {
    in.isConnected = false;
    // The user's own id is in the presence while isConnected is false, so the account must be in
    // the room through another session. The warning does not block joining: the button stays
    // enabled and the click counts.
    in.presence =
        QList<Json>{{{"user_id", "me"}, {"username", "me"}}, {{"user_id", "u2"}, {"username", "ann"}}};
    show();
    EXPECT_FALSE(view->showsRoom());
    EXPECT_TRUE(view->backdropRunning());
    EXPECT_EQ(view->findChild<QLabel*>("voice_join_subtitle")->text(), QStringLiteral("me, ann"));
    EXPECT_TRUE(view->findChild<QWidget*>("voice_already_connected")->isVisible());
    auto* join = view->findChild<QPushButton*>("join_voice_button");
    ASSERT_TRUE(join->isVisible() && join->isEnabled());
    QTest::mouseClick(join, Qt::LeftButton);
    EXPECT_EQ(joins, 1);
    // Pictures are taken only when the environment variable names a folder; the expectations do
    // not depend on them.
    if (const QByteArray shots = qgetenv("BELMIQ_SHOTS_DIR"); !shots.isEmpty())
        view->grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/voice_join_screen.png"));
    view->hide();
    EXPECT_FALSE(view->backdropRunning()) << "no animation while hidden";
    view->show();
    EXPECT_TRUE(view->backdropRunning());
}

TEST_F(VoiceChannelViewTest, ListRowsShowEveryoneAndOnlyOthersOpenAMenu) {
    show();
    ASSERT_EQ(view->content().mode(), VoiceViewMode::list);
    const QList<VoiceMemberItem*> rows = view->content().items();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0]->facts().title, QStringLiteral("Me ") + tr("you_suffix"));
    EXPECT_EQ(rows[1]->facts().title, QStringLiteral("Ann"));
    EXPECT_FALSE(rows[1]->facts().micOn);
    EXPECT_TRUE(rows[2]->facts().micOn);

    // The user's own row reacts to nothing; another member's opens on a right click, and on a
    // long press on a wide window, a tap doing nothing there.
    QTest::mouseClick(rows[0], Qt::RightButton);
    EXPECT_FALSE(view->content().openMenu());
    // mouseClick presses and releases at once, so the clock passes the long-press time with no
    // button down and nothing opens. The press that follows is held while the clock moves, and the
    // menu must open before the release.
    QTest::mouseClick(rows[1], Qt::LeftButton);
    clock.advance(VoiceMemberItem::kLongPressMs);
    EXPECT_FALSE(view->content().openMenu());
    QTest::mousePress(rows[1], Qt::LeftButton);
    clock.advance(VoiceMemberItem::kLongPressMs);
    ASSERT_TRUE(view->content().openMenu());
    QTest::mouseRelease(rows[1], Qt::LeftButton);
    VoiceMemberMenu* menu = view->content().openMenu();
    EXPECT_EQ(menu->windowTitle(), QStringLiteral("Ann"));
    EXPECT_FALSE(menu->findChild<QLabel*>("voice_member_moderation")) << "no rights, no moderation";
    clock.advance(VoiceMemberMenu::kInputReadyMs);
    // 30 steps of 0.05 make 1.5. The callback gets the user id and the participant, and in this
    // fixture both are u2.
    menu->findChild<QSlider*>("voice_member_volume")->setValue(30);
    ASSERT_EQ(volumeCalls.size(), 1);
    EXPECT_EQ(volumeCalls[0], std::tuple(QStringLiteral("u2"), 1.5, QStringLiteral("u2")));
    menu->close();

    // A server-muted member's microphone tells why, even while it shows on.
    in.presenceServerMuted = VoiceFlagMap{{"u3", true}};
    view->setInputs(in);
    VoiceMemberItem* bob = item(QStringLiteral("u3"));
    ASSERT_TRUE(bob);
    EXPECT_TRUE(bob->facts().micOn);
    EXPECT_TRUE(bob->facts().serverMuted);
    // Sent by hand in place of a resting pointer. The point lies 22 px in from the right edge and
    // 4 px above the middle, so at a height of 60 it would be at y 26; it has to hit the
    // microphone sign to get this tooltip.
    QHelpEvent tip(QEvent::ToolTip, QPoint(bob->width() - 22, (bob->height() - 8) / 2),
                   bob->mapToGlobal(QPoint()));
    QApplication::sendEvent(bob, &tip);
    EXPECT_TRUE(waitUntil([] { return QToolTip::text() == tr("voice_server_muted_tooltip"); }));
    if (const QByteArray shots = qgetenv("BELMIQ_SHOTS_DIR"); !shots.isEmpty()) {
        // The palette is global to the process, so it is set again after the picture; otherwise
        // later cases would draw in the light colours.
        AppColors::setPalette(paletteFor(AppThemeType::black, true));
        in.participants[2].speaking = true;
        show();
        view->grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/voice_room_light.png"));
        AppColors::setPalette(paletteFor(AppThemeType::black));
    }
}

TEST_F(VoiceChannelViewTest, SpeakingRowsHoldAndPushToTalkForcesTheUsersOwn) {
    show();
    EXPECT_FALSE(item(QStringLiteral("me"))->speaking());
    // No audio level is set. The user's row speaks through the held key alone, and Bob's through
    // his speaking flag.
    in.pttActive = true;
    in.participants[2].speaking = true;
    view->setInputs(in);
    EXPECT_TRUE(item(QStringLiteral("me"))->speaking()) << "the held key counts as speaking";
    EXPECT_TRUE(item(QStringLiteral("u3"))->speaking());
    EXPECT_TRUE(item(QStringLiteral("u3"))->pulsing());
    EXPECT_FALSE(item(QStringLiteral("u2"))->pulsing()) << "a silent member's avatar stays still";
    view->showMinimized();
    EXPECT_FALSE(item(QStringLiteral("u3"))->pulsing()) << "a minimised window wakes for no frames";
    view->showNormal();
    EXPECT_TRUE(item(QStringLiteral("u3"))->pulsing());
    // The flag drops at once but the row holds it for kHoldMs. One millisecond before the end Bob
    // still speaks; with the last one the speaking state and the pulse stop together.
    in.participants[2].speaking = false;
    view->setInputs(in);
    clock.advance(SpeakingHold::kHoldMs - 1);
    EXPECT_TRUE(item(QStringLiteral("u3"))->speaking());
    clock.advance(1);
    EXPECT_FALSE(item(QStringLiteral("u3"))->speaking());
    EXPECT_FALSE(item(QStringLiteral("u3"))->pulsing());
}

TEST_F(VoiceChannelViewTest, APhoneSizedKingdomGameHoldsTheModePickerAndHearsPushToTalk) {
    prefs.setString(QStringLiteral("voiceViewMode"), QStringLiteral("marbles"));
    in.pttActive = true;
    // No audio level is set on anyone. The user speaks through the held key and Bob through this
    // presence flag, which leaves Ann as the silent member to compare with.
    in.presencePttActive = VoiceFlagMap{{QStringLiteral("u3"), true}};
    show(420);
    auto* kingdom = view->content().findChild<VoiceMarbleView*>();
    ASSERT_TRUE(kingdom && kingdom->isVisible());
    ASSERT_TRUE(kingdom->phone());
    // A picker that is not in use stays in the widget tree and is only hidden, so the search
    // filters by visibility to learn which one the user can reach.
    const auto shownPickers = [&] {
        QList<QToolButton*> shown;
        for (QToolButton* picker : view->findChildren<QToolButton*>(QStringLiteral("voice_view_mode")))
            if (picker->isVisible())
                shown << picker;
        return shown;
    };
    auto* compact = qobject_cast<QToolButton*>(kingdom->controls());
    ASSERT_TRUE(compact);
    EXPECT_TRUE(kingdom->findChild<QWidget*>(QStringLiteral("marble_top_bar"))->isAncestorOf(compact));
    EXPECT_EQ(shownPickers(), QList<QToolButton*>{compact}) << "the room's top bar gives way to the game's";
    EXPECT_EQ(compact->size(), QSize(36, 36));
    if (const QByteArray shots = qgetenv("BELMIQ_SHOTS_DIR"); !shots.isEmpty()) {
        clock.advance(3000);
        view->grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/voice_room_kingdom_phone.png"));
    }

    // The held key and a member's push-to-talk presence count as speaking, whatever the room's levels.
    clock.advance(100);
    // 0.35 is the floor that speechLevel gives a member who counts as speaking without a measured
    // level.
    EXPECT_GE(kingdom->levelOf("me"), 0.35);
    EXPECT_GE(kingdom->levelOf("u3"), 0.35);
    EXPECT_EQ(kingdom->levelOf("u2"), 0.0);

    // The compact picker switches the mode; the room's own picker comes back with the list.
    QAction* list = compact->menu()->findChild<QAction*>(QStringLiteral("voice_view_mode:list"));
    ASSERT_TRUE(list);
    // The game gives the picker up with the mode, but the game widget itself is kept, so it can
    // still be asked for its controls here and after the mode comes back.
    list->trigger();
    EXPECT_EQ(view->content().mode(), VoiceViewMode::list);
    EXPECT_FALSE(kingdom->controls());
    ASSERT_EQ(shownPickers().size(), 1);
    EXPECT_NE(shownPickers()[0], compact);

    // A wide window keeps the room's picker over the game.
    view->resize(1280, 700);
    // The mode is marbles again, so it is the width alone that now decides who holds the picker.
    view->content().setMode(VoiceViewMode::marbles);
    QCoreApplication::processEvents();
    EXPECT_FALSE(kingdom->phone());
    EXPECT_FALSE(kingdom->controls());
    ASSERT_EQ(shownPickers().size(), 1);
    EXPECT_NE(shownPickers()[0], compact);
    view->resize(420, 700);
    // Resizing takes effect in the layout only after the event loop has run. The check then
    // compares pointers: the game must hold the same button as before, not a new one.
    QCoreApplication::processEvents();
    EXPECT_EQ(kingdom->controls(), compact) << "narrowing the window hands the picker over again";
}

// The world game in a voice room, read through the app's own core client from the process's
// devserver: the user and Ann are in the room, and Ann plays the world game for the clan of "s1".
class VoiceRoomWorldGameTest : public belmiq::testing::ProcessCoreTest {
protected:
    // The order matters: signing in needs what the base fixture sets up, and Ann's server, clan
    // tag and profile are in the demo state before she joins the game, since she plays for that
    // clan.
    void SetUp() override {
        ProcessCoreTest::SetUp();
        const QString me = signIn(QStringLiteral("world.room@example.com"));
        devserver::DemoState& demo = coreServer().state();
        demo.servers = Json::array({{{"id", "s1"}, {"name", "Ada's"}, {"clan_tag", "ADA"}}});
        demo.profiles["u2"]["clan_server_id"] = "s1";
        coreServer().world().settle();
        // The server outlives a single case, so Ann may have joined in an earlier one, and only
        // that refusal is accepted. Another refusal is a fatal failure in SetUp, after which
        // googletest does not run the case.
        const auto joined = coreServer().world().game().join(QStringLiteral("u2"));
        if (const auto* refused = std::get_if<devserver::MarbleWorldGame::Refusal>(&joined)) {
            ASSERT_EQ(refused->error, "joined") << "Ann plays from the suite's first case on";
        }
        preferences.setString(QStringLiteral("voiceViewMode"), QStringLiteral("marbleWorld"));
        in.channel = {{"id", "v1"}, {"name", "lounge"}, {"type", "voice"}};
        in.isConnected = true;
        in.localIdentity = me;
        in.currentUserId = me;
        in.participants = {participantOf(me, "Me"), participantOf("u2", "Ann")};
        in.identityToUserId = QHash<QString, QString>{{"u2", "u2"}};
        in.onOpenStream = [this](const RoomParticipant& p) { watched << p.identity; };
    }
    void TearDown() override {
        // The view is destroyed first so that it starts no further requests. Those already in
        // flight are given time to end before the base fixture is torn down.
        view.reset();
        waitUntil([] { return ApiConfig::instance().coreApi()->requestsInFlight() == 0; });
        ProcessCoreTest::TearDown();
    }
    // The room at that width once its world game has loaded the map; none without the game.
    VoiceMarbleWorldView* show(int width) {
        view = std::make_unique<VoiceChannelView>();
        view->resize(width, 760);
        view->setInputs(in);
        view->show();
        auto* world = view->content().findChild<VoiceMarbleWorldView*>();
        // Returns null both when the saved mode brought up no world game and when its map did not
        // arrive in time, so callers assert on the result. The second wait lets the requests still
        // in flight finish, and the event loop then applies what they brought.
        if (!world || !waitUntil([&] { return world->world().loaded() && world->world().map(); }))
            return nullptr;
        waitUntil([] { return ApiConfig::instance().coreApi()->requestsInFlight() == 0; });
        QCoreApplication::processEvents();
        return world;
    }
    QList<QToolButton*> shownPickers() const {
        QList<QToolButton*> shown;
        for (QToolButton* picker : view->findChildren<QToolButton*>(QStringLiteral("voice_view_mode")))
            if (picker->isVisible())
                shown << picker;
        return shown;
    }
    // Chooses a mode through the picker's own menu, finding the action by its object name, for
    // example voice_view_mode:list. The helper returns void because ASSERT_TRUE can only be used
    // in such a function.
    void pick(QToolButton* picker, const char* mode) {
        QAction* action = picker->menu()->findChild<QAction*>(QStringLiteral("voice_view_mode:") + mode);
        ASSERT_TRUE(action);
        action->trigger();
        QCoreApplication::processEvents();
    }

    VoiceChannelInputs in;
    std::unique_ptr<VoiceChannelView> view;
    QStringList watched;
};

TEST_F(VoiceRoomWorldGameTest, APhoneSizedWorldGameHoldsTheModePickerInItsTopBar) {
    VoiceMarbleWorldView* shown = show(420);
    ASSERT_TRUE(shown);
    ASSERT_FALSE(shown->wideLayout());
    auto* compact = qobject_cast<QToolButton*>(shown->trailing());
    ASSERT_TRUE(compact);
    QWidget* topBar = shown->findChild<QWidget*>(QStringLiteral("marble_world_top_bar"));
    ASSERT_TRUE(topBar->isAncestorOf(compact));
    EXPECT_EQ(shownPickers(), QList<QToolButton*>{compact}) << "the room's top bar gives way to the game's";
    EXPECT_EQ(compact->size(), QSize(36, 36));
    EXPECT_EQ(compact->toolTip(), tr("marble_world_view"));
    // After the rules button, inside the bar.
    QWidget* rules = topBar->findChild<QWidget*>(QStringLiteral("marble_world_rules"));
    // The picker's rectangle in the bar's own coordinates, whatever widgets lie between the two.
    // Its left edge must be beyond the right edge of the rules button and its right edge within
    // the bar's width.
    const QRect held(compact->mapTo(topBar, QPoint()), compact->size());
    EXPECT_GT(held.left(), rules->mapTo(topBar, QPoint(rules->width(), 0)).x());
    EXPECT_LE(held.right(), topBar->width());
    if (const QByteArray shots = qgetenv("BELMIQ_SHOTS_DIR"); !shots.isEmpty())
        view->grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/voice_room_world_phone.png"));

    // The picker goes over to the kingdom game with the mode, and comes back with a new world
    // game: the one left ended with its mode.
    pick(compact, "marbles");
    auto* kingdom = view->content().findChild<VoiceMarbleView*>();
    ASSERT_TRUE(kingdom && kingdom->phone());
    EXPECT_EQ(kingdom->controls(), compact);
    EXPECT_FALSE(view->content().findChild<VoiceMarbleWorldView*>());
    EXPECT_EQ(shownPickers(), QList<QToolButton*>{compact});
    pick(compact, "marbleWorld");
    // The earlier world game is gone with its mode, so shown has to be looked up again before it
    // is used. The kingdom game, by contrast, is still there and merely holds no picker any more.
    shown = view->content().findChild<VoiceMarbleWorldView*>();
    ASSERT_TRUE(shown);
    VoiceMarbleWorldView& world = *shown;
    EXPECT_EQ(world.trailing(), compact);
    EXPECT_FALSE(kingdom->controls());
    EXPECT_TRUE(world.findChild<QWidget*>(QStringLiteral("marble_world_top_bar"))->isAncestorOf(compact));

    // A share brings the room's top bar back, with its chip and its own picker.
    RoomTrackPublication share;
    // Appended behind Ann's microphone as her last track, so that removeLast below takes away just
    // the share. The game must give the picker up while the share lasts and get the same button
    // back afterwards.
    share.sid = QStringLiteral("u2-share");
    share.source = RoomTrackSource::screenShare;
    in.participants[1].tracks << share;
    view->setInputs(in);
    QCoreApplication::processEvents();
    EXPECT_FALSE(world.trailing());
    ASSERT_EQ(shownPickers().size(), 1);
    EXPECT_NE(shownPickers()[0], compact);
    in.participants[1].tracks.removeLast();
    view->setInputs(in);
    QCoreApplication::processEvents();
    EXPECT_EQ(world.trailing(), compact);

    // The wide form leaves the picker to the room.
    view->resize(1280, 760);
    // Lets the new width reach the layout before the game is asked which form it has.
    QCoreApplication::processEvents();
    EXPECT_TRUE(world.wideLayout());
    EXPECT_FALSE(world.trailing());
    ASSERT_EQ(shownPickers().size(), 1);
    EXPECT_NE(shownPickers()[0], compact);
}

// The same room on a clock the case moves by hand.
class VoiceRoomWorldGameClockTest : public VoiceRoomWorldGameTest {
protected:
    // The manual clock goes in only after the base has signed in and joined. TearDown reverses the
    // order: the view is gone and its requests are waited for before the clock is taken out of the
    // global slot.
    void SetUp() override {
        VoiceRoomWorldGameTest::SetUp();
        Clock::setInstance(&clock);
    }
    void TearDown() override {
        VoiceRoomWorldGameTest::TearDown();
        Clock::setInstance(nullptr);
    }
    ManualClock clock;
};

// Another mode ends the world game: its watch heartbeat stops with it.
TEST_F(VoiceRoomWorldGameClockTest, AnotherModeEndsTheWorldGamesWatch) {
    // Counts the watch requests the server has received. The server is shared by the cases of the
    // process, so the test compares with counts taken on the way instead of fixed numbers.
    const auto watches = [] {
        return coreServer().world().requestCount(QStringLiteral("POST /marble-world/watch"));
    };
    ASSERT_TRUE(show(1280));
    const int opened = watches();
    clock.advance(30000);
    ASSERT_TRUE(waitUntil([&] { return watches() > opened; })) << "every 30 s while it shows";

    pick(shownPickers().value(0), "list");
    EXPECT_FALSE(view->content().findChild<VoiceMarbleWorldView*>());
    const int left = watches();
    // A game that was still watching would send three more heartbeats in these 90 seconds. After
    // each period the requests in flight get time to end, so that a late one is not missed in the
    // count.
    for (int beat = 0; beat < 3; ++beat) {
        clock.advance(30000);
        waitUntil([] { return ApiConfig::instance().coreApi()->requestsInFlight() == 0; });
    }
    // The condition is never met, so this waits out its whole time for a request that might still
    // be on its way.
    waitUntil([] { return false; }, 200);
    EXPECT_EQ(watches(), left) << "no heartbeat after the switch";
    ASSERT_EQ(shownPickers().size(), 1) << "the room keeps its picker";
}

TEST_F(VoiceRoomWorldGameTest, AWorldPlayerInTheRoomOpensTheirStreamAndMenu) {
    RoomTrackPublication share;
    // With a share, a left click on Ann's face means watching and so must not open the menu; the
    // right click still does. The stream callback gets the room's participant, not the game's
    // player.
    share.sid = QStringLiteral("u2-share");
    share.source = RoomTrackSource::screenShare;
    in.participants[1].tracks << share;
    VoiceMarbleWorldView* shown = show(1280);
    ASSERT_TRUE(shown);
    VoiceMarbleWorldView& world = *shown;
    ASSERT_TRUE(world.wideLayout());
    auto* ann = world.findChild<QWidget*>(QStringLiteral("global_u2"));
    ASSERT_TRUE(ann) << "Ann's face among the world's players carries the room's gestures";
    EXPECT_EQ(ann->toolTip(), tr("watch_stream"));
    QTest::mouseClick(ann, Qt::LeftButton, {}, ann->rect().center());
    EXPECT_EQ(watched, QStringList{"u2"}) << "the room's participant, found by the player's user id";
    EXPECT_FALSE(view->content().openMenu());
    QTest::mouseClick(ann, Qt::RightButton, {}, ann->rect().center());
    ASSERT_TRUE(view->content().openMenu());
}

TEST_F(VoiceChannelViewTest, CamerasTurnTheListIntoATileGrid) {
    // Replaces everyone by n members with a camera, the first of them the user, and returns the
    // tile rectangles in item order. The event loop must run before the geometry is read, or the
    // rectangles would be those from before the layout.
    const auto grid = [&](int n) {
        in.participants.clear();
        for (int i = 0; i < n; ++i) {
            RoomParticipant p =
                participantOf(i == 0 ? QStringLiteral("me") : QStringLiteral("p%1").arg(i), "P");
            RoomTrackPublication camera;
            camera.source = RoomTrackSource::camera;
            p.tracks << camera;
            in.participants << p;
        }
        in.cameraEnabled = true;
        view->setInputs(in);
        QCoreApplication::processEvents();
        QList<QRect> tiles;
        for (VoiceMemberItem* tile : view->content().items()) {
            EXPECT_EQ(tile->shape(), VoiceMemberItem::Shape::tile);
            tiles << tile->geometry();
        }
        return tiles;
    };
    show();
    struct Case {
        int n, columns, rows;
    };
    // The columns grow to three, after which rows are added: 5 tiles make 3 by 2 with one place
    // free, and 10 make 3 by 4 with a single tile in the last row.
    for (const Case& c : {Case{1, 1, 1}, Case{2, 2, 1}, Case{4, 2, 2}, Case{5, 3, 2}, Case{10, 3, 4}}) {
        const QList<QRect> tiles = grid(c.n);
        const QSize area = view->content().findChild<QWidget*>("voice_tile_grid")->size();
        ASSERT_EQ(tiles.size(), c.n);
        EXPECT_NEAR(tiles[0].width(), area.width() / c.columns, 2) << c.n;
        EXPECT_NEAR(tiles[0].height(), area.height() / c.rows, 2) << c.n;
        // Gets the last tile's row from its top edge by integer division. With tiles 300 px high,
        // a top of 299 divided by 298 is 1, the second row; dividing by the full 300 would give 0,
        // so the 2 px absorb rounding. max keeps the divisor above zero.
        EXPECT_EQ(tiles[c.n - 1].top() / std::max(1, tiles[0].height() - 2), c.rows - 1) << c.n;
    }
    // The radius steps up just above 160: a tile of exactly 160 still has the small avatar.
    EXPECT_EQ(VoiceMemberItem::tileAvatarRadius(160), 32);
    EXPECT_EQ(VoiceMemberItem::tileAvatarRadius(161), 48);
    if (const QByteArray shots = qgetenv("BELMIQ_SHOTS_DIR"); !shots.isEmpty())
        view->grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/voice_room_tiles.png"));
}

TEST_F(VoiceChannelViewTest, ActionRowCallsTheSessionAndTheViewModeIsSaved) {
    in.serverMuted = true;
    show();
    auto* mic = view->findChild<VoiceActionButton*>("voice_room_mic");
    ASSERT_TRUE(mic);
    EXPECT_FALSE(mic->isEnabled()) << "a moderator's mute";
    EXPECT_EQ(mic->toolTip(), tr("voice_server_muted_tooltip"));
    in.serverMuted = false;
    // The button is updated in place, so mic is still the one on screen and now accepts the click.
    view->setInputs(in);
    QTest::mouseClick(mic, Qt::LeftButton);
    EXPECT_EQ(micToggles, 1);
    // The name may be carried by more than one button, so the click goes to the one that is
    // visible.
    VoiceActionButton* leave = nullptr;
    for (auto* button : view->findChildren<VoiceActionButton*>("voice_room_leave"))
        if (button->isVisible())
            leave = button;
    ASSERT_TRUE(leave);
    QTest::mouseClick(leave, Qt::LeftButton);
    EXPECT_EQ(leaves, 1);

    // A mode set on the content is written to the preferences, unlike one that arrives through
    // Requests further down, where the saved value stays waves.
    view->content().setMode(VoiceViewMode::waves);
    EXPECT_EQ(prefs.getString(QStringLiteral("voiceViewMode")), QStringLiteral("waves"));
    EXPECT_TRUE(view->content().findChild<QWidget*>("voice_body_waves"));
    // The picker shows the mode's sign with its name as the tooltip; each choice has its sign.
    QToolButton* picker = nullptr;
    for (QToolButton* button : view->content().findChildren<QToolButton*>(QStringLiteral("voice_view_mode")))
        if (button->isVisible())
            picker = button;
    ASSERT_TRUE(picker);
    EXPECT_TRUE(picker->text().isEmpty());
    EXPECT_FALSE(picker->icon().isNull());
    EXPECT_EQ(picker->toolTip(), tr("wave_view"));
    // One action for each mode: list, bubbles, waves, marbles and marbleWorld. A further mode has
    // to raise this number.
    ASSERT_EQ(picker->menu()->actions().size(), 5);
    for (QAction* action : picker->menu()->actions())
        EXPECT_FALSE(action->icon().isNull()) << action->text().toStdString();
    // A request from elsewhere switches the open room without saving it; the same mode again changes nothing.
    voice_view_mode::Requests::instance().set(VoiceViewMode::marbles);
    EXPECT_EQ(view->content().mode(), VoiceViewMode::marbles);
    EXPECT_EQ(prefs.getString(QStringLiteral("voiceViewMode")), QStringLiteral("waves"));
    const QWidget* kingdom = view->content().findChild<QWidget*>("voice_marble_view");
    ASSERT_TRUE(kingdom) << "the marbles mode is the kingdom game";
    EXPECT_TRUE(kingdom->isVisible());
    for (const char* member : {"marble_me", "marble_u2", "marble_u3"})
        EXPECT_TRUE(kingdom->findChild<QWidget*>(member)) << "the room's people are the game's roster: " << member;
    EXPECT_TRUE(view->content().findChild<QWidget*>("voice_body_marbles"));
    // Clearing the request leaves the room in its mode, and it leaves the shared object without a
    // request for the cases that come later.
    voice_view_mode::Requests::instance().set(std::nullopt);
    EXPECT_EQ(view->content().mode(), VoiceViewMode::marbles);
    if (const QByteArray shots = qgetenv("BELMIQ_SHOTS_DIR"); !shots.isEmpty()) {
        // Back to the list before the pictures, which are taken in two palettes at two widths,
        // four in all.
        view->content().setMode(VoiceViewMode::list);
        for (const bool light : {false, true}) {
            AppColors::setPalette(paletteFor(AppThemeType::black, light));
            for (const int width : {1280, 900}) {
                view->resize(width, 700);
                view->setInputs(in);
                QCoreApplication::processEvents();
                view->grab().save(QString::fromLocal8Bit(shots) +
                                  QStringLiteral("/voice_room_list_%1_%2.png").arg(light ? "light" : "dark").arg(width));
            }
        }
        AppColors::setPalette(paletteFor(AppThemeType::black));
    }
}

// How many pixels of an image are close to a colour.
int pixelsNear(const QImage& image, QRgb colour) {
    // A pixel counts when red, green and blue each differ by less than 24; alpha is ignored. For
    // red 239 a pixel with red 216 still counts and one with 215 does not. The margin lets blended
    // edges count, so callers only ask whether there are any such pixels.
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb px = image.pixel(x, y);
            if (std::abs(qRed(px) - qRed(colour)) < 24 && std::abs(qGreen(px) - qGreen(colour)) < 24 &&
                std::abs(qBlue(px) - qBlue(colour)) < 24)
                ++count;
        }
    return count;
}

TEST_F(VoiceChannelViewTest, RowsAndTilesCarryTheSignalBarsTheLowVolumeMarkAndTheWatchLine) {
    // Only Bob has an entry. A member without one has unknown quality, and the empty badge box
    // says that nothing is drawn for them.
    in.connectionQualities = QHash<QString, RoomConnectionQuality>{{"u3", RoomConnectionQuality::poor}};
    RoomTrackPublication share;
    share.sid = QStringLiteral("u3-share");
    share.source = RoomTrackSource::screenShare;
    in.participants[2].tracks << share;
    QStringList opened;
    in.onOpenStream = [&](const RoomParticipant& p) { opened << p.identity; };
    show();
    VoiceMemberItem* bob = item(QStringLiteral("u3"));
    ASSERT_TRUE(bob);
    EXPECT_TRUE(item(QStringLiteral("u2"))->qualityBadgeBox().isEmpty()) << "unknown quality: no bars";
    const QRectF bars = bob->qualityBadgeBox();
    ASSERT_FALSE(bars.isEmpty());
    // The box can have fractional edges; toAlignedRect gives the smallest whole-pixel rectangle
    // around it, so no part of the bars is cut off. Only that piece is searched, so red elsewhere
    // in the row cannot pass the check.
    EXPECT_GT(pixelsNear(bob->grab(bars.toAlignedRect()).toImage(), 0xFFEF4444), 0) << "one red bar";
    const QRectF watch = bob->watchLine();
    ASSERT_FALSE(watch.isEmpty());
    QTest::mouseClick(bob, Qt::LeftButton, {}, watch.center().toPoint());
    EXPECT_EQ(opened, QStringList{"u3"});
    EXPECT_FALSE(view->content().openMenu()) << "the watch line is no press on the row";
    // The sharer's menu watches too; a member who shares nothing has no such entry.
    QTest::mouseClick(item(QStringLiteral("u2")), Qt::RightButton);
    ASSERT_TRUE(view->content().openMenu());
    EXPECT_FALSE(view->content().openMenu()->findChild<QPushButton*>("voice_member_watch"));
    view->content().openMenu()->close();
    QTest::mouseClick(bob, Qt::RightButton);
    ASSERT_TRUE(view->content().openMenu());
    auto* watchEntry = view->content().openMenu()->findChild<QPushButton*>("voice_member_watch");
    ASSERT_TRUE(watchEntry);
    // The second entry in opened comes from the menu, the first from the line on the row: both
    // ways lead to the same callback with the same participant.
    QTest::mouseClick(watchEntry, Qt::LeftButton);
    EXPECT_EQ(opened, (QStringList{"u3", "u3"}));
    EXPECT_TRUE(waitUntil([&] { return !view->content().openMenu(); })) << "watching closes the menu";

    // A member turned nearly silent carries the orange mark on their tile; the user never does.
    // (While anyone shares, the share takes the room and the members stay rows.)
    in.participants[2].tracks.clear();
    // 0.1 is low enough for the mark and 0.2 is not, so Bob's tile serves as the counter-example
    // to Ann's.
    in.userVolumes = {{"u2", 0.1}, {"u3", 0.2}};
    in.cameraEnabled = true;
    view->setInputs(in);
    QCoreApplication::processEvents();
    ASSERT_EQ(item(QStringLiteral("u2"))->shape(), VoiceMemberItem::Shape::tile);
    EXPECT_GT(pixelsNear(item(QStringLiteral("u2"))->grab().toImage(), 0xFFFFA726), 0);
    EXPECT_EQ(pixelsNear(item(QStringLiteral("u3"))->grab().toImage(), 0xFFFFA726), 0);
}

TEST_F(VoiceChannelViewTest, BubbleAndWaveModesShowTheRoomAndOpenOthersMenus) {
    // Positions and energies are static and outlive a chart, so what an earlier case left has to
    // be cleared for the bubbles to start fresh.
    VoiceBubbleChart::positions().clear();
    VoiceBubbleChart::energies().clear();
    prefs.setString(QStringLiteral("voiceViewMode"), QStringLiteral("bubbles"));
    in.participants[2].speaking = true;
    in.participants[2].audioLevel = 0.4;
    show();
    VoiceBubbleChart* chart = view->content().bubbleChart();
    ASSERT_TRUE(chart->isVisible());
    EXPECT_TRUE(view->content().findChild<QWidget*>("voice_body_bubbles"));
    EXPECT_TRUE(view->content().items().isEmpty()) << "no list rows behind the chart";
    // While the speaker grows, every step of the chart gives the bubbles their actions again: a
    // long press lasts through them.
    QTest::mousePress(chart->findChild<VoiceBubble*>("bubble_u2"), Qt::LeftButton);
    clock.advance(VoiceMemberGestures::kLongPressMs);
    ASSERT_TRUE(view->content().openMenu()) << "the long press opened the menu";
    QTest::mouseRelease(chart->findChild<VoiceBubble*>("bubble_u2"), Qt::LeftButton);
    view->content().openMenu()->close();
    // Closing is not over at once; the next steps need the menu to be really gone, or a later
    // check could find the old one.
    ASSERT_TRUE(waitUntil([&] { return !view->content().openMenu(); }));
    // The window system gives the room its focus back when the menu goes; offscreen, the test does.
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    // Three seconds are enough for the speaker's energy to reach its top value of 1.
    clock.advance(3000);
    EXPECT_NEAR(VoiceBubbleChart::energies().value("u3"), 1.0, 1e-9) << "the speaker grew";
    QTest::mouseClick(chart->findChild<VoiceBubble*>("bubble_me"), Qt::RightButton);
    EXPECT_FALSE(view->content().openMenu());
    QTest::mouseClick(chart->findChild<VoiceBubble*>("bubble_u2"), Qt::RightButton);
    ASSERT_TRUE(view->content().openMenu());
    EXPECT_EQ(view->content().openMenu()->windowTitle(), QStringLiteral("Ann"));
    view->content().openMenu()->close();

    const QByteArray shots = qgetenv("BELMIQ_SHOTS_DIR");
    // Takes four pictures, two palettes at two widths, and does nothing without a folder. It
    // advances the clock by 400 ms for each, so with pictures on the case runs 1.6 s further.
    // Palette and width are set again afterwards, as the checks that follow expect the wide room.
    const auto picture = [&](const QString& name) {
        if (shots.isEmpty())
            return;
        for (const bool light : {false, true}) {
            AppColors::setPalette(paletteFor(AppThemeType::black, light));
            for (const int width : {1280, 900}) {
                view->resize(width, 700);
                view->setInputs(in);
                clock.advance(400);
                QCoreApplication::processEvents();
                view->grab().save(
                    QString::fromLocal8Bit(shots) +
                    QStringLiteral("/voice_%1_%2_%3.png").arg(name, light ? "light" : "dark").arg(width));
            }
        }
        AppColors::setPalette(paletteFor(AppThemeType::black));
        view->resize(1280, 700);
        view->setInputs(in);
    };
    picture(QStringLiteral("bubbles"));

    // A share shows as a chip above the drawn modes, and opens the share; the list has none.
    QStringList opened;
    in.onOpenStream = [&](const RoomParticipant& p) { opened << p.identity; };
    RoomTrackPublication share;
    share.source = RoomTrackSource::screenShare;
    // This time the user shares. Their bubble opens no menu, but their share still gets a chip,
    // with the same suffix on the name as in the list.
    in.participants[0].tracks << share;
    view->setInputs(in);
    auto* chip = view->findChild<VoiceWatchStreamChip*>("voice_watch_chip:me");
    ASSERT_TRUE(chip && chip->isVisible());
    EXPECT_EQ(chip->text(), QStringLiteral("Me ") + tr("you_suffix"));
    QTest::mouseClick(chip, Qt::LeftButton);
    EXPECT_EQ(opened, QStringList{"me"});
    EXPECT_TRUE(chart->findChild<VoiceBubble*>("bubble_me")->facts().sharing);

    view->content().setMode(VoiceViewMode::waves);
    EXPECT_TRUE(view->findChild<VoiceWatchStreamChip*>("voice_watch_chip:me"));
    EXPECT_FALSE(chart->isVisible());
    EXPECT_FALSE(chart->ticking()) << "a hidden chart does not step";
    VoiceWaveView* waves = view->content().waveView();
    ASSERT_TRUE(waves->isVisible() && waves->ticking());
    // Half a second lifts Bob's wave above 0.9, which shows that the level rises over time. He is
    // the only one in the speaking set, the other two having neither a flag nor a level.
    clock.advance(500);
    EXPECT_GT(waves->levelOf("u3"), 0.9);
    EXPECT_EQ(waves->speakingSet(), QSet<QString>{"u3"});
    QTest::mouseClick(waves->findChild<VoiceWaveChip*>("wave_u3"), Qt::RightButton);
    ASSERT_TRUE(view->content().openMenu());
    EXPECT_EQ(view->content().openMenu()->windowTitle(), QStringLiteral("Bob"));
    view->content().openMenu()->close();
    picture(QStringLiteral("waves"));
    view->content().setMode(VoiceViewMode::list);
    EXPECT_FALSE(view->findChild<VoiceWatchStreamChip*>("voice_watch_chip:me"));
    // Switching back finds the chart where it was left.
    const QPointF bob = VoiceBubbleChart::positions().value("u3");
    view->content().setMode(VoiceViewMode::bubbles);
    EXPECT_EQ(VoiceBubbleChart::positions().value("u3"), bob);
    EXPECT_FALSE(waves->ticking());
}

// Covers dmCallRinging first, as a plain function from conversation, call and user id to the
// members still rung, and then the panel that shows such a list.
TEST(DmCallPanelTest, RingingListsTheConversationsRungMembersUntilSomeoneElseIsInTheRoom) {
    Conversation conversation;
    conversation.id = QStringLiteral("c1");
    for (const char* id : {"me", "u2", "u3", "u4"}) {
        Participant p;
        p.userId = QString::fromLatin1(id);
        p.username = QStringLiteral("user_") + id;
        conversation.participants << p;
    }
    // Gives u3 a display name, which must not matter for the ringing list: the cases compare user
    // ids.
    conversation.participants[2].displayName = QStringLiteral("Cleo");
    // Wraps a members array into the call object the function reads; each case supplies only the
    // members.
    const auto call = [](Json members) { return Json{{"id", "k1"}, {"members", std::move(members)}}; };
    const auto ids = [](const QList<Participant>& list) {
        QStringList out;
        for (const Participant& p : list)
            out << p.userId;
        return out;
    };
    const QString me = QStringLiteral("me");
    struct Case {
        const char* what;
        std::optional<Json> call;
        QStringList ringing;
    };
    // The call lists u3 before u2, but the result follows the conversation. The user's own in_room
    // flag does not end the ringing, while the same flag on u3 empties the list although u2 is
    // still marked as ringing. Written as a string, the flag has no effect. Entries of other JSON
    // types are passed over without losing the valid one behind them.
    const QList<Case> cases = {
        {"no call", std::nullopt, {}},
        {"in the conversation's order, never the user",
         call(Json::array({{{"user_id", "u3"}, {"state", "ringing"}},
                           {{"user_id", "me"}, {"state", "ringing"}, {"in_room", true}},
                           {{"user_id", "u2"}, {"state", "ringing"}},
                           {{"user_id", "u4"}, {"state", "declined"}}})),
         {"u2", "u3"}},
        {"answered: someone else is in the room",
         call(Json::array(
             {{{"user_id", "u2"}, {"state", "ringing"}}, {{"user_id", "u3"}, {"in_room", true}}})),
         {}},
        {"only the JSON boolean counts as in the room",
         call(Json::array(
             {{{"user_id", "u2"}, {"state", "ringing"}}, {{"user_id", "u3"}, {"in_room", "true"}}})),
         {"u2"}},
        {"members that are not objects are skipped",
         call(Json::array({1, "u2", {{"user_id", "u4"}, {"state", "ringing"}}})),
         {"u4"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ids(dmCallRinging(conversation, c.call, me)), c.ringing) << c.what;

    // Six still rung: every name on the calling line; nobody rung: no line at all.
    QList<Participant> six;
    for (int i = 0; i < 6; ++i) {
        Participant p;
        p.userId = QStringLiteral("r%1").arg(i);
        p.username = QStringLiteral("name%1").arg(i);
        six << p;
    }
    // The first member shows the display name in place of name0. The second has an empty one and
    // falls back to the username name1, like the four whose display name was never set.
    six[0].displayName = QStringLiteral("First");
    six[1].displayName = QString();
    DmCallPanel panel(six, new QWidget);
    panel.resize(900, 400);
    panel.show();
    EXPECT_EQ(
        panel.callingText(),
        l10n::trArgs(QStringLiteral("dm_call_calling_name"),
                     {{QStringLiteral("name"), QStringLiteral("First, name1, name2, name3, name4, name5")}}));
    EXPECT_TRUE(panel.findChild<QWidget*>("dm_call_ringing")->isVisible());
    // An empty list hides the whole ringing part and leaves the room widget visible.
    panel.setRinging({});
    EXPECT_FALSE(panel.findChild<QWidget*>("dm_call_ringing")->isVisible());
    EXPECT_TRUE(panel.room()->isVisible()) << "the room fills the panel";
}

} // namespace
