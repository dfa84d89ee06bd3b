/*
 * Checks that a sink whose device check keeps failing prints a single notice, however many of its
 * players are asked to play.
 */
#include "core/sound/media_sound_sink.h"
#include "core/utils/debug_print.h"

#include <gtest/gtest.h>

using namespace belmiq;

TEST(MediaSoundSinkTest, WithoutAnOutputDeviceTheSoundsSayItOnceAndStaySilent) {
    int checks = 0;
    MediaSoundSink sink([&checks] {
        ++checks;
        return false;
    });
    DebugPrintCapture capture;
    const std::unique_ptr<SoundPlayer> player = sink.createPlayer();
    const std::unique_ptr<SoundPlayer> ringtone = sink.createPlayer();
    player->setVolume(0.5);
    for (int sound = 0; sound < 3; ++sound)
        player->play(AssetSound{QStringLiteral("sounds/new_message.mp3")});
    ringtone->setLooping(true);
    ringtone->play(AssetSound{QStringLiteral("sounds/ringtone.mp3")});
    ringtone->stop();

    ASSERT_EQ(capture.lines().size(), 1) << capture.lines().join(u'\n').toStdString();
    EXPECT_TRUE(capture.contains(QStringLiteral("no audio output device")));
    // Three plays on one player and one on the other make four checks: the answer is asked for at
    // each play and not remembered, while the notice is shared between players.
    EXPECT_EQ(checks, 4) << "a device that appears later is played on";
}
