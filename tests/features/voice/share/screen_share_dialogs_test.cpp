/*
 * Drives the screen-share panels, dialogs and voice-row menus with simulated clicks and emitted
 * signals, then checks what they display and what they report. Widgets are looked up by object
 * name, so renaming one breaks the lookups here. Callbacks append to local lists, which lets a
 * test check the number and order of reports as well as their content. Two helpers stand between
 * the tests and the widgets: one clicks a segment by index, the other answers a popup menu while
 * it is open. Palette, allowlist and plugin channels are shared by the whole process, so the order
 * in which a test sets and clears them matters. Pictures are saved when BELMIQ_SHOTS_DIR is set.
 */
#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_theme.h"
#include "core/theme/theme_palette.h"
#include "features/voice/widgets/share/screen_share_survey_dialog.h"
#include "core/services/activity/game_allowlist.h"
#include "engine/plugin_registrar.h"
#include "features/voice/widgets/share/screen_select_dialog.h"
#include "rtcweave/web_rtc.h"
#include "tests/support/wait.h"
#include "features/voice/services/share/screen_share_profile.h"
#include "features/voice/widgets/share/screen_share_options_panel.h"
#include "features/voice/widgets/share/screen_share_quality_dialog.h"
#include "features/voice/widgets/share/screen_share_volume_dialog.h"
#include "features/voice/widgets/voice_action_row.h"
#include "features/voice/widgets/voice_channel_inputs.h"
#include "shared/widgets/segmented_tabs.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace belmiq;

namespace {

using l10n::tr;

// Aims at the centre of the segment's own rectangle, so the choice passes through the real mouse
// handling. The index counts from zero: for the frame rate, 0, 1 and 2 are 15, 30 and 60 fps.
void clickSegment(SegmentedTabs* tabs, int index) {
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->segmentRect(index).center());
}

// The panel keeps nothing: each control hands on a copy in which only its item differs.
TEST(ScreenShareOptionsPanelTest, EachControlChangesOnlyItsItem) {
    // The manual rate is set while automatic stays on, its default. The list must therefore carry
    // 7000 without selecting it.
    ScreenShareOptions given;
    given.settings.manualBitrateKbps = 7000;
    ScreenShareOptionsPanel panel(given, true, true);
    panel.resize(360, 400);
    panel.show();
    QList<ScreenShareOptions> changes;
    panel.onChanged = [&](const ScreenShareOptions& options) { changes << options; };

    // The manual value joins the offered ones in order; automatic comes first, told by its rate.
    auto* bitrate = panel.findChild<QComboBox*>("ss_bitrate");
    // Automatic, the added 7000 and twelve other rates make fourteen. Automatic is stored as 0,
    // and 7000 falls right behind 6000, at index 9.
    ASSERT_EQ(bitrate->count(), 14);
    EXPECT_EQ(bitrate->itemData(0).toInt(), 0);
    EXPECT_EQ(bitrate->itemText(0), QStringLiteral("Auto (3000 kbps)"));
    EXPECT_EQ(bitrate->itemData(8).toInt(), 6000);
    EXPECT_EQ(bitrate->itemData(9).toInt(), 7000);
    EXPECT_EQ(bitrate->currentIndex(), 0);

    // Pairs one gesture with the single edit it should cause; the name goes into the failure
    // trace.
    struct Step {
        const char* control;
        std::function<void()> act;
        std::function<void(ScreenShareOptions&)> expected;
    };
    // Emitting activated(9) sends what a user's pick sends without moving the current index. Entry
    // 9 is 7000, already the manual rate, so the expected difference is autoBitrate alone. The
    // cursor step turns its option on and the sound step turns its option off because those are
    // the opposites of the defaults.
    const Step steps[] = {
        {"resolution", [&] { clickSegment(panel.findChild<SegmentedTabs*>("ss_resolution"), 2); },
         [](ScreenShareOptions& o) { o.settings.resolution = QStringLiteral("1080p"); }},
        {"frame rate", [&] { clickSegment(panel.findChild<SegmentedTabs*>("ss_fps"), 2); },
         [](ScreenShareOptions& o) { o.settings.fps = 60; }},
        {"optimise", [&] { clickSegment(panel.findChild<SegmentedTabs*>("ss_optimize"), 0); },
         [](ScreenShareOptions& o) { o.settings.optimizeFor = ScreenShareOptimizeFor::text; }},
        {"manual bitrate", [&] { bitrate->activated(9); },
         [](ScreenShareOptions& o) { o.settings.autoBitrate = false; }},
        {"cursor", [&] { QTest::mouseClick(panel.findChild<QCheckBox*>("ss_cursor"), Qt::LeftButton); },
         [](ScreenShareOptions& o) { o.showCursor = true; }},
        {"sound", [&] { QTest::mouseClick(panel.findChild<QCheckBox*>("ss_sound"), Qt::LeftButton); },
         [](ScreenShareOptions& o) { o.shareSound = false; }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.control);
        changes.clear();
        step.act();
        // Exactly one report: a control that reports twice for one click fails here, and an empty
        // list stops the test before first() reads from it.
        ASSERT_EQ(changes.size(), 1);
        // Starts from the given options again on each pass, so an edit to a second item shows up
        // as a difference.
        ScreenShareOptions expected = given;
        step.expected(expected);
        EXPECT_TRUE(changes.first() == expected);
        panel.setOptions(given); // the caller keeps the options, not the panel
    }

    // Automatic keeps the manual value, so the manual list stays built around it.
    ScreenShareOptions manual = given;
    // With automatic off, the selection must move from entry 0 to the one holding 7000.
    manual.settings.autoBitrate = false;
    panel.setOptions(manual);
    EXPECT_EQ(bitrate->currentData().toInt(), 7000);
    changes.clear();
    bitrate->activated(0);
    ASSERT_EQ(changes.size(), 1);
    EXPECT_TRUE(changes.first().settings.autoBitrate);
    EXPECT_EQ(changes.first().settings.manualBitrateKbps, 7000);

    // A caller that offers neither toggle gets none.
    ScreenShareOptionsPanel bare(given, false, false);
    // This panel is never shown, so isVisible() would be false for every child. isVisibleTo() asks
    // whether the box would appear if the panel did, which tells a hidden box from an unshown one.
    EXPECT_FALSE(bare.findChild<QCheckBox*>("ss_cursor")->isVisibleTo(&bare));
    EXPECT_FALSE(bare.findChild<QCheckBox*>("ss_sound")->isVisibleTo(&bare));
}

// The settings' layout: drop-downs, the bitrate hint telling what automatic picks for what is
// shown, and only the switch rows the caller offers, each flipped by a tap on its text as well.
TEST(ScreenShareOptionsPanelTest, TheFullLayoutHintsAtTheAutomaticRateAndOffersSwitchRows) {
    ScreenShareOptions given;
    ScreenShareOptionsPanel panel(given, false, true, ScreenShareOptionsPanel::Layout::full);
    panel.resize(400, 600);
    panel.show();
    QList<ScreenShareOptions> changes;
    panel.onChanged = [&](const ScreenShareOptions& options) { changes << options; };
    auto* hint = panel.findChild<QLabel*>("ss_bitrate_hint");
    auto* bitrate = panel.findChild<QComboBox*>("ss_bitrate");
    ASSERT_TRUE(hint && bitrate);
    // The defaults are 720p at 30 fps, for which automatic gives 3000 kbps. In this layout the
    // rate stands in the hint, and the first entry of the list has a fixed text instead.
    EXPECT_EQ(hint->text(), QStringLiteral("Auto picks 3000 kbps for 720p at 30 fps"));
    EXPECT_EQ(bitrate->itemText(0), QStringLiteral("Auto (recommended)"));

    auto* resolution = panel.findChild<QComboBox*>("ss_resolution");
    ASSERT_NE(resolution, nullptr);
    // Index 2 is 1080p here as well, so drop-down and segments share one order of resolutions.
    resolution->activated(2);
    ASSERT_EQ(changes.size(), 1);
    ScreenShareOptions expected = given;
    expected.settings.resolution = QStringLiteral("1080p");
    EXPECT_TRUE(changes.first() == expected);

    // Two things change for the hint at once: 1080p raises the question of a new rate, and turning
    // automatic off switches the wording to what it would pick. The expected number comes from the
    // profile itself, with 30 fps and motion, so a retuned rate does not break this check.
    ScreenShareOptions manual = expected;
    manual.settings.autoBitrate = false;
    panel.setOptions(manual);
    EXPECT_EQ(hint->text(), QStringLiteral("Auto would pick %1 kbps for these settings")
                                .arg(ScreenShareProfile::autoBitrateKbps(30, ScreenShareOptimizeFor::motion,
                                                                         QStringLiteral("1080p"))));

    // The full layout creates no cursor row at all, whereas the compact one creates the box and
    // hides it.
    EXPECT_EQ(panel.findChild<QWidget*>("ss_cursor"), nullptr) << "not offered";
    auto* sound = panel.findChild<QWidget*>("ss_sound");
    ASSERT_NE(sound, nullptr);
    changes.clear();
    // Clicks near the left edge at half height, away from the middle of the row. Sound is on by
    // default, so one flip must report it as off.
    QTest::mouseClick(sound, Qt::LeftButton, {}, QPoint(10, sound->height() / 2));
    ASSERT_EQ(changes.size(), 1);
    EXPECT_FALSE(changes.first().shareSound);
}

// Apply follows a comparison with the options the dialog was opened with, not whether something
// was touched. Going from 30 to 60 fps enables it, and going back to 30 disables it again.
TEST(ScreenShareQualityDialogTest, ApplyIsOfferedOnlyForADifferentChoice) {
    ScreenShareOptions running;
    running.showCursor = true;
    ScreenShareQualityDialog dialog(running, {true, false, true});
    dialog.show();
    auto* apply = dialog.findChild<QPushButton*>("screen_share_apply");
    auto* fps = dialog.findChild<SegmentedTabs*>("ss_fps");
    ASSERT_TRUE(apply && fps);
    EXPECT_FALSE(apply->isEnabled());
    // A window captured without the pointer offers no cursor choice and keeps the one it has.
    EXPECT_FALSE(dialog.findChild<QCheckBox*>("ss_cursor")->isVisibleTo(&dialog));
    EXPECT_TRUE(dialog.findChild<QLabel*>("screen_share_recapture_note"));
    clickSegment(fps, 2);
    EXPECT_TRUE(apply->isEnabled());
    EXPECT_EQ(dialog.options().settings.fps, 60);
    // The hidden cursor choice still travels with the result: it was on in the running share and
    // must not fall back to its default of off.
    EXPECT_TRUE(dialog.options().showCursor);
    clickSegment(fps, 1);
    EXPECT_FALSE(apply->isEnabled()) << "back to what runs";
    // Leaves 15 fps chosen, which differs from the running 30. Without a difference the button
    // would be disabled, and the click below could not accept the dialog.
    clickSegment(fps, 0);
    QTest::mouseClick(apply, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.options().settings.fps, 15);
    if (const QByteArray dir = qgetenv("BELMIQ_SHOTS_DIR"); !dir.isEmpty())
        dialog.grab().save(QString::fromUtf8(dir) + QStringLiteral("/share_quality_dialog.png"));
}

// One slider step is 0.05 of the volume, so 20 is full volume and 40, the top, is 200 %.
TEST(ScreenShareVolumeDialogTest, TheSliderAppliesEachStepLiveAndResetGoesBackToFull) {
    struct Opening {
        double given;
        int step;
        const char* shown;
    };
    // Volumes outside the range are clamped on opening: 3.0 lands on step 40 as if it were 2.0,
    // and -1.0 lands on 0.
    for (const Opening& o : {Opening{3.0, 40, "200%"}, Opening{-1.0, 0, "0%"}, Opening{1.0, 20, "100%"}}) {
        ScreenShareVolumeDialog dialog([](double) {}, o.given);
        EXPECT_EQ(dialog.slider()->value(), o.step) << o.given;
        EXPECT_EQ(dialog.findChild<QLabel*>("screen_share_volume_percent")->text(), QString::fromLatin1(o.shown));
    }

    QList<double> applied;
    ScreenShareVolumeDialog dialog([&](double volume) { applied << volume; }, 1.0);
    dialog.show();
    // Starts at 21 because the slider already stands at 20, and setting an unchanged value emits
    // no signal.
    for (int step = 21; step <= 30; ++step)
        dialog.slider()->setValue(step); // a drag from 100 % to 150 %
    // Ten steps give ten reports, which also shows that opening the dialog applied nothing by
    // itself.
    ASSERT_EQ(applied.size(), 10);
    for (qsizetype i = 0; i < applied.size(); ++i)
        EXPECT_DOUBLE_EQ(applied[i], (21 + i) * 0.05);
    EXPECT_EQ(dialog.findChild<QLabel*>("screen_share_volume_percent")->text(), QStringLiteral("150%"));
    if (const QByteArray dir = qgetenv("BELMIQ_SHOTS_DIR"); !dir.isEmpty())
        dialog.grab().save(QString::fromUtf8(dir) + QStringLiteral("/share_volume_dialog.png"));
    applied.clear();
    QTest::mouseClick(dialog.findChild<QPushButton*>("reset_volume"), Qt::LeftButton);
    // Reset moves the slider from 30 to 20 and must still apply the volume once, not once for the
    // button and again for the slider.
    EXPECT_EQ(applied, QList<double>{1.0});
    EXPECT_EQ(dialog.slider()->value(), 20);
    EXPECT_EQ(dialog.findChild<QLabel*>("screen_share_volume_percent")->text(), QStringLiteral("100%"));
}

// Opens the menu of `button`, notes what it offers (checked items with a mark) and picks `wanted`,
// or dismisses it when `wanted` is empty.
QStringList pickFromMenu(QWidget* button, const QString& wanted) {
    QStringList offered;
    // Queued before the click, because the click does not return until the menu closes; the timer
    // fires in the event loop that runs meanwhile. The lambda holds the locals by reference, so it
    // has to run before this function returns.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        // A separator is an action too and would be listed as an empty text, so the exact lists in
        // the tests also rule out separators.
        for (QAction* action : menu->actions()) {
            offered << action->text() + (action->isChecked() ? QStringLiteral(" ✓") : QString());
            if (action->text() == wanted)
                menu->setActiveAction(action);
        }
        // Return triggers the active action set in the loop, so `wanted` must equal an item's text
        // exactly. Either key closes the menu, which lets the waiting click return.
        QTest::keyClick(menu, wanted.isEmpty() ? Qt::Key_Escape : Qt::Key_Return);
    });
    QTest::mouseClick(button, Qt::LeftButton);
    return offered;
}

// While the user shares, the share button's corner opens the menu of the running share.
TEST(ScreenShareMenuTest, TheShareButtonsCornerOffersSourceQualityAndStop) {
    QStringList ran;
    VoiceChannelInputs in;
    in.isConnected = true;
    // The menu's stop entry has no callback of its own; it runs the share toggle.
    in.onToggleScreenShare = [&] { ran << "stop"; };
    in.onChangeScreenShareSource = [&] { ran << "source"; };
    in.onChangeScreenShareQuality = [&] { ran << "quality"; };
    VoiceActionRow row;
    row.resize(600, 64);
    row.setInputs(in, false);
    row.show();
    auto* corner = row.findChild<QToolButton*>("screen_share_menu");
    ASSERT_TRUE(corner);
    EXPECT_FALSE(corner->isVisible()) << "not while the user does not share";
    in.screenSharing = true;
    row.setInputs(in, false);
    EXPECT_TRUE(corner->isVisible());

    // The picks come in a different order from the menu's items. An action tied to the wrong item
    // would therefore show up in `ran`, while the offered list must be the same on each opening.
    for (const char* wanted : {"screen_share_quality", "screen_share_change_source", "screen_share_stop"})
        EXPECT_EQ(pickFromMenu(corner, tr(wanted)), (QStringList{tr("screen_share_change_source"),
                                                                 tr("screen_share_quality"), tr("screen_share_stop")}));
    EXPECT_EQ(ran, (QStringList{"quality", "source", "stop"}));
}

// A narrow window with both rights folds the camera and the share into one button whose face
// shows what is on and whose menu holds both, and while sharing the source and the quality.
TEST(ScreenShareMenuTest, ANarrowWindowFoldsCameraAndShareIntoOneVideoMenu) {
    QStringList ran;
    VoiceChannelInputs in;
    in.isConnected = true;
    in.canUseCamera = true;
    in.canStream = true;
    in.onToggleCamera = [&] { ran << "camera"; };
    in.onToggleScreenShare = [&] { ran << "share"; };
    in.onChangeScreenShareSource = [&] { ran << "source"; };
    in.onChangeScreenShareQuality = [&] { ran << "quality"; };
    VoiceActionRow row;
    row.resize(400, 64);
    row.show();
    // Looks through every button of that name and takes the visible one, so a hidden namesake does
    // not count. The row must already be shown, since isVisible() is false for children of a
    // hidden window.
    const auto shown = [&](const char* name) {
        for (auto* button : row.findChildren<VoiceActionButton*>(QString::fromLatin1(name)))
            if (button->isVisible())
                return button;
        // The cast gives both returns the same type; a plain nullptr would make the lambda's
        // return type ambiguous.
        return static_cast<VoiceActionButton*>(nullptr);
    };
    struct Case {
        bool narrow, canUseCamera, cameraOn, sharing;
        QStringList buttons;
    };
    // Folding needs both a narrow window and both rights. A narrow window without the camera right
    // keeps the plain share button, since there is nothing to fold it with.
    for (const Case& c : {Case{false, true, false, false, {"voice_room_camera", "voice_room_share"}},
                          Case{true, true, false, false, {"voice_room_video"}},
                          Case{true, false, false, false, {"voice_room_share"}}}) {
        in.canUseCamera = c.canUseCamera;
        row.setInputs(in, c.narrow);
        QStringList buttons;
        for (const char* name : {"voice_room_camera", "voice_room_share", "voice_room_video"})
            if (shown(name))
                buttons << QString::fromLatin1(name);
        EXPECT_EQ(buttons, c.buttons) << "narrow " << c.narrow << ", camera allowed " << c.canUseCamera;
    }

    // The last case left the camera right off.
    in.canUseCamera = true;
    row.setInputs(in, true);
    // The pointer is used again after later setInputs() calls, so the row has to update this
    // button in place and not replace it.
    VoiceActionButton* video = shown("voice_room_video");
    ASSERT_TRUE(video);
    EXPECT_EQ(video->look().glyph, VoiceGlyph::cameraOff);
    EXPECT_EQ(video->look().fill, VoiceFill::neutral);
    EXPECT_EQ(pickFromMenu(video, tr("voice_camera_settings")),
              (QStringList{tr("voice_camera_settings"), tr("voice_share_screen")}))
        << "two items until something is on";
    EXPECT_EQ(ran, QStringList{"camera"});

    // The camera on and a share running: both on the face, both checked, then source and quality.
    in.cameraEnabled = true;
    in.screenSharing = true;
    row.setInputs(in, true);
    EXPECT_EQ(video->look().glyph, VoiceGlyph::camera);
    EXPECT_EQ(video->look().secondGlyph, VoiceGlyph::share);
    EXPECT_EQ(video->look().fill, VoiceFill::accent);
    EXPECT_GT(video->sizeHint().width(), 48 + 22) << "room for both glyphs and the expand mark";
    if (const QByteArray shots = qgetenv("BELMIQ_SHOTS_DIR"); !shots.isEmpty()) {
        row.grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/voice_video_button.png"));
        AppColors::setPalette(paletteFor(AppThemeType::black, true));
        row.update();
        row.grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/voice_video_button_light.png"));
        // The palette is shared by the process, so the dark one is set again before the checks go
        // on.
        AppColors::setPalette(paletteFor(AppThemeType::black));
    }
    EXPECT_EQ(pickFromMenu(video, tr("screen_share_quality")),
              (QStringList{tr("voice_camera_settings") + QStringLiteral(" ✓"), tr("voice_share_screen") + QStringLiteral(" ✓"),
                           tr("screen_share_change_source"), tr("screen_share_quality")}));
    // The callbacks just take notes and leave the inputs alone, so the same menu opens both times.
    // Picking the share adds one entry and Escape adds none, which makes three with the two
    // earlier picks.
    pickFromMenu(video, tr("voice_share_screen"));
    pickFromMenu(video, QString());
    EXPECT_EQ(ran, (QStringList{"camera", "quality", "share"})) << "a dismissed menu does nothing";

    // Sharing alone shows the share; the source item needs its action.
    in.cameraEnabled = false;
    // An empty callback removes the source item even though a share is running. With the camera
    // off, the share glyph moves to first place and the second stays empty.
    in.onChangeScreenShareSource = nullptr;
    row.setInputs(in, true);
    EXPECT_EQ(video->look().glyph, VoiceGlyph::share);
    EXPECT_FALSE(video->look().secondGlyph);
    EXPECT_EQ(pickFromMenu(video, QString()),
              (QStringList{tr("voice_camera_settings"), tr("voice_share_screen") + QStringLiteral(" ✓"), tr("screen_share_quality")}));
}

// The windows of a known game come first in the picker, in the order the engine listed them.
TEST(ScreenShareGameOrderTest, GameWindowsComeFirstInThePicker) {
    rtcweave::WebRTC::resetForTesting();
    QTemporaryDir dir;
    const QString listPath = dir.filePath(QStringLiteral("games.json"));
    QFile list(listPath);
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write(R"({"games": {"factorio": {"name": "Factorio"}, "wesnoth": {"name": "Wesnoth"}}})");
    // Closing flushes the buffered text to disk, so the allowlist constructed next finds the whole
    // file.
    list.close();
    GameAllowlist games(listPath);
    // Registers the address of a local object, which is why the instance is set back to null
    // before the test returns.
    GameAllowlist::setInstance(&games);
    auto& registrar = engine::PluginRegistrar::instance();
    registrar.setMethodHandler(QStringLiteral("RtcWeave.Method"),
                               [](const engine::MethodCall& call, engine::MethodResult result) {
                                   // Other engine calls get a plain success, so the dialog is not
                                   // left waiting for an answer to them.
                                   if (call.method != u"getDesktopSources") {
                                       result.success(QVariantMap{{QStringLiteral("result"), true}});
                                       return;
                                   }
                                   QVariantList sources;
                                   for (const char* id : {"11", "12", "13", "14"})
                                       sources << QVariantMap{{"id", QStringLiteral("window:") + id},
                                                              {"name", QStringLiteral("Window ") + id},
                                                              {"type", "window"},
                                                              {"thumbnailSize", QVariantMap{{"width", 1}, {"height", 1}}}};
                                   result.success(QVariantMap{{QStringLiteral("sources"), sources}});
                               });
    QStringList asked;
    registrar.setMethodHandler(QStringLiteral("belmiq/activity"),
                               [&](const engine::MethodCall& call, engine::MethodResult result) {
                                   // Writes to a local of the test, so this handler must be
                                   // removed before that local goes away.
                                   asked = call.arguments.toStringList();
                                   // Maps window ids to process names. Window 14 matches a listed
                                   // game directly and 12 matches although its name ends in .exe;
                                   // 13 is not a game, and 11 has no entry at all.
                                   result.success(QVariantMap{{"14", "wesnoth"}, {"12", "factorio.exe"}, {"13", "bash"}});
                               });
    {
        // Lives in its own block so that the dialog is gone before the handlers and the allowlist
        // it uses are taken down.
        ScreenSelectDialog dialog(ScreenSelectConfig{});
        dialog.show();
        auto* grid = dialog.findChild<QListWidget*>(QStringLiteral("screen_source_grid"));
        // Waits for both conditions, because the order can be judged once loading has ended and
        // all four windows are in the grid.
        ASSERT_TRUE(belmiq::testing::waitUntil([&] { return !dialog.loading() && grid->count() == 4; }, 5000));
        QStringList order;
        for (int i = 0; i < grid->count(); ++i)
            order << grid->item(i)->data(Qt::UserRole).toString();
        // The games 12 and 14 move ahead of 11 and 13, and within each group the engine's order
        // stays.
        EXPECT_EQ(order, (QStringList{"window:12", "window:14", "window:11", "window:13"}));
        // The query carries bare numbers: the "window:" prefix of the source ids is stripped
        // before asking.
        EXPECT_EQ(asked, (QStringList{"11", "12", "13", "14"})) << "the runner knows windows by their X id";
    }
    registrar.removeChannel(QStringLiteral("belmiq/activity"));
    registrar.removeChannel(QStringLiteral("RtcWeave.Method"));
    GameAllowlist::setInstance(nullptr);
    rtcweave::WebRTC::resetForTesting();
}

// Pictures of the share's dialogs in both themes, for a person to look at; off unless
// BELMIQ_SHOTS_DIR names a folder.
TEST(ScreenSharePicturesTest, TheShareDialogsInBothThemes) {
    const QString folder = qEnvironmentVariable("BELMIQ_SHOTS_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "BELMIQ_SHOTS_DIR is not set";
    for (const bool light : {false, true}) {
        const QString theme = light ? QStringLiteral("light") : QStringLiteral("dark");
        // The palette comes first because the app theme is built from it, and both come before the
        // widgets so that these are created in the right colours.
        AppColors::setPalette(paletteFor(AppThemeType::blue, light));
        applyAppTheme(buildAppTheme(AppColors::palette()));
        ScreenShareOptions options;
        options.settings.resolution = QStringLiteral("1080p");
        ScreenShareQualityDialog quality(options, {true, true, true});
        quality.show();
        // Lets pending layout and paint events run before the picture is taken.
        QCoreApplication::processEvents();
        quality.grab().save(folder + "/share_quality_" + theme + ".png");
        // Step 27 of the slider, shown as 135 %.
        ScreenShareVolumeDialog volume([](double) {}, 1.35);
        volume.show();
        QCoreApplication::processEvents();
        volume.grab().save(folder + "/share_volume_" + theme + ".png");
        QWidget section;
        // A bare widget paints no background of its own by default; this fills the margins around
        // the panel with the theme's colour.
        section.setAutoFillBackground(true);
        auto* sectionColumn = new QVBoxLayout(&section);
        sectionColumn->setContentsMargins(32, 32, 32, 32);
        // Adding the panel to the layout makes `section` its parent, which deletes it at the end
        // of the pass.
        sectionColumn->addWidget(
            new ScreenShareOptionsPanel(options, true, true, ScreenShareOptionsPanel::Layout::full));
        // The two side margins of 32 leave the panel 400 wide, and the height is whatever the
        // content asks for.
        section.resize(464, section.sizeHint().height());
        section.show();
        QCoreApplication::processEvents();
        section.grab().save(folder + "/share_options_full_" + theme + ".png");
        ScreenShareSurveyDialog survey;
        survey.show();
        // Gives a rating first, so the picture shows the survey with stars chosen.
        QTest::mouseClick(survey.findChild<QToolButton*>("share_survey_star_4"), Qt::LeftButton);
        QCoreApplication::processEvents();
        survey.grab().save(folder + "/share_survey_" + theme + ".png");
        ScreenSelectConfig config;
        config.windowCursorSupported = false;
        for (const int width : {1280, 900}) {
            // Declared before the picker so that it is destroyed after it. In the reverse order
            // the parent would delete a child that lives on the stack.
            QWidget window;
            window.resize(width, 800);
            ScreenSelectDialog picker(config, &window);
            picker.show();
            // The result is ignored: if the sources take longer than three seconds, the picture is
            // taken as it stands.
            belmiq::testing::waitUntil([&] { return !picker.loading(); }, 3000);
            picker.grab().save(folder + QStringLiteral("/share_picker_%1_%2.png").arg(theme).arg(width));
        }
    }
}

} // namespace
