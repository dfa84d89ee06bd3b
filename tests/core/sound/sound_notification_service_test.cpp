/*
 * Tests the notification sounds: which file plays, at what volume, on which player, and when a
 * sound is held back. A recording sink shows the outcome, a manual clock drives the gap between
 * messages, and a loader supplied by the test stands for the stored volume. Further tests let that
 * loader fail, finish late or outlast the service, and check how the stored setting is parsed. The
 * last ones look at the shipped sound files and at the player that follows whichever sink is
 * installed.
 */
#include "core/services/device_settings_store.h"
#include "core/sound/file_sound_source.h"
#include "core/sound/sound_notification_service.h"
#include "core/utils/clock.h"
#include "core/utils/preferences.h"
#include "tests/core/sound/recording_sound_sink.h"
#include "tests/support/built_files.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::RecordingSoundSink;

namespace {

class SoundNotificationServiceTest : public ::testing::Test {
protected:
    SoundNotificationServiceTest() { Clock::setInstance(&clock); }
    ~SoundNotificationServiceTest() override { Clock::setInstance(nullptr); }

    void play(SoundType type) { QCoro::waitFor(service.play(type)); }

    ManualClock clock;
    RecordingSoundSink sink;
    double storedVolume = 1.0;
    int volumeReads = 0;
    // The loader counts its calls and returns the field's value at the time it runs, so a test can
    // change storedVolume before the first sound.
    SoundNotificationService service{sink, std::make_unique<FileSoundSource>(), [this]() -> QCoro::Task<double> {
                                         ++volumeReads;
                                         co_return storedVolume;
                                     }};
};

TEST_F(SoundNotificationServiceTest, PlaysTheCatalogueFileAsAnAsset) {
    play(SoundType::userLeftChannel);
    ASSERT_EQ(sink.plays.size(), 1u);
    EXPECT_EQ(sink.plays[0].sound, PlayableSound(AssetSound{"sounds/user_left.mp3"}));
    EXPECT_FALSE(sink.plays[0].looping);
}

TEST_F(SoundNotificationServiceTest, NewMessagesCloserThanTheGapPlayOnce) {
    struct Case {
        qint64 gapMs;
        size_t plays;
    };
    // The gap is 300 ms: at 299 the second message is dropped, at 300 it plays.
    for (const Case& c : {Case{200, 1}, Case{299, 1}, Case{300, 2}}) {
        SCOPED_TRACE(c.gapMs);
        sink.plays.clear();
        // Moves well past the gap, so that the last message of the previous row cannot hold back
        // the first one of this row.
        clock.advance(10000);
        play(SoundType::newMessage);
        clock.advance(c.gapMs);
        play(SoundType::newMessage);
        EXPECT_EQ(sink.plays.size(), c.plays);
    }
}

TEST_F(SoundNotificationServiceTest, ASilentNewMessageStillHoldsTheNextOneBack) {
    service.setVolume(0);
    // This message makes no sound but still starts the gap. If only audible ones counted, the
    // second message, 100 ms later, would be played.
    play(SoundType::newMessage);
    service.setVolume(1);
    clock.advance(100);
    play(SoundType::newMessage);
    EXPECT_TRUE(sink.plays.empty());
}

TEST_F(SoundNotificationServiceTest, BusyStatusSilencesOnlyTheBusyMutedSounds) {
    service.setBusyMuted(true);
    struct Case {
        SoundType type;
        bool plays;
    };
    // The first three sounds are silenced by the busy status; the other three still play.
    for (const Case& c : {Case{SoundType::newMessage, false}, Case{SoundType::forgeRing1, false},
                          Case{SoundType::userJoinedChannel, false}, Case{SoundType::micMuted, true},
                          Case{SoundType::voiceChannelJoined, true}, Case{SoundType::pttOn, true}}) {
        SCOPED_TRACE(int(c.type));
        sink.plays.clear();
        play(c.type);
        EXPECT_EQ(sink.plays.size(), c.plays ? 1u : 0u);
    }
}

TEST_F(SoundNotificationServiceTest, VolumeIsGainTimesNotificationVolume) {
    struct Case {
        SoundType type;
        double volume;
        double expected;
    };
    // Dividing the expected value by the volume gives the gain of a sound: 0.05 / 0.5 = 0.1 for
    // pttOff and 0.455 / 0.5 = 0.91 for micUnmuted. The last row asks for 2.0, which is limited to
    // 1.0, so its result is the bare gain of 0.45.
    for (const Case& c : {Case{SoundType::pttOff, 0.5, 0.05}, Case{SoundType::newMessage, 1.0, 1.0},
                          Case{SoundType::micUnmuted, 0.5, 0.455}, Case{SoundType::forgeThunder, 2.0, 0.45}}) {
        SCOPED_TRACE(int(c.type));
        sink.plays.clear();
        clock.advance(1000);
        service.setVolume(c.volume);
        play(c.type);
        ASSERT_EQ(sink.plays.size(), 1u);
        EXPECT_NEAR(sink.plays[0].volume, c.expected, 1e-9);
    }
}

TEST_F(SoundNotificationServiceTest, NothingPlaysAtVolumeZero) {
    storedVolume = 0;
    play(SoundType::micMuted);
    play(SoundType::forgeRing2);
    EXPECT_TRUE(sink.plays.empty());
    // No player is even created, since that happens only when a sound is really going to play.
    EXPECT_EQ(sink.playersCreated, 0);
}

TEST_F(SoundNotificationServiceTest, ForgeSoundsOverlapWhileOthersShareOnePlayer) {
    play(SoundType::micMuted);
    play(SoundType::soundDeafen);
    play(SoundType::forgeRing1);
    play(SoundType::forgeRing2);
    play(SoundType::forgeRing1);
    ASSERT_EQ(sink.plays.size(), 5u);
    EXPECT_EQ(sink.plays[0].player, sink.plays[1].player);
    EXPECT_NE(sink.plays[2].player, sink.plays[3].player);
    EXPECT_NE(sink.plays[2].player, sink.plays[0].player);
    EXPECT_EQ(sink.plays[4].player, sink.plays[2].player);
    // One player is shared by the ordinary sounds and each of the two forge sounds has its own.
    // The repeated forgeRing1 reuses its player, so five plays need three players.
    EXPECT_EQ(sink.playersCreated, 3);

    service.stop();
    // Stopping reaches every player made so far, the forge ones included.
    EXPECT_EQ(sink.stops.size(), 3u);
}

TEST_F(SoundNotificationServiceTest, StoredVolumeIsReadOnceAndASliderChoiceWins) {
    storedVolume = 0.4;
    EXPECT_DOUBLE_EQ(QCoro::waitFor(service.resolveVolume()), 0.4);
    storedVolume = 0.9;
    // The first value read is kept, so the change to 0.9 goes unnoticed and the loader is not
    // called again.
    EXPECT_DOUBLE_EQ(QCoro::waitFor(service.resolveVolume()), 0.4);
    EXPECT_EQ(volumeReads, 1);

    service.setVolume(1.7);
    // The slider replaces the stored value, and 1.7 is limited to 1.0.
    EXPECT_DOUBLE_EQ(QCoro::waitFor(service.resolveVolume()), 1.0);
}

TEST(SoundNotificationVolume, AFailedReadKeepsTheDefault) {
    RecordingSoundSink sink;
    SoundNotificationService service(sink, std::make_unique<FileSoundSource>(), []() -> QCoro::Task<double> {
        throw std::runtime_error("settings unreadable");
        // Never reached, but the co_return makes the lambda a coroutine, so the exception travels
        // through the task instead of leaving the call itself.
        co_return 1.0;
    });
    EXPECT_DOUBLE_EQ(QCoro::waitFor(service.resolveVolume()), 0.5);
}

TEST(SoundNotificationVolume, AReadStillRunningDoesNotUndoTheSlider) {
    ManualClock clock;
    Clock::setInstance(&clock);
    RecordingSoundSink sink;
    SoundNotificationService service(sink, std::make_unique<FileSoundSource>(), [&clock]() -> QCoro::Task<double> {
        co_await clock.delay(50);
        co_return 0.9;
    });
    // This read stays suspended until the clock reaches 50 ms.
    auto firstRead = service.resolveVolume();
    EXPECT_DOUBLE_EQ(QCoro::waitFor(service.resolveVolume()), 0.5); // no second read meanwhile
    service.setVolume(0.2);
    clock.advance(50);
    QCoro::waitFor(firstRead);
    // The late 0.9 was discarded because the slider had been moved while the read was running.
    EXPECT_DOUBLE_EQ(QCoro::waitFor(service.resolveVolume()), 0.2);
    Clock::setInstance(nullptr);
}

TEST(SoundNotificationVolume, ASoundWhoseVolumeArrivesAfterTheServiceWentPlaysNothing) {
    ManualClock clock;
    Clock::setInstance(&clock);
    RecordingSoundSink sink;
    // Declared outside the block so that the suspended play outlives the service that started it.
    std::optional<QCoro::Task<>> playing;
    {
        SoundNotificationService service(sink, std::make_unique<FileSoundSource>(), [&clock]() -> QCoro::Task<double> {
            co_await clock.delay(50);
            co_return 0.9;
        });
        playing = service.play(SoundType::newMessage);
    }
    // Only now does the volume arrive. The resumed play must notice that its service is gone and
    // leave it alone, so no player is created.
    clock.advance(50);
    QCoro::waitFor(*std::move(playing));
    EXPECT_EQ(sink.playersCreated, 0);
    Clock::setInstance(nullptr);
}

TEST(SoundNotificationVolume, StoredSettingIsParsedAndClamped) {
    QTemporaryDir dir;
    Preferences preferences(dir.filePath("preferences.json"));
    Preferences::setInstance(&preferences);
    struct Case {
        std::optional<QString> stored;
        double expected;
    };
    // Surrounding spaces are tolerated, numbers are limited to the range 0 to 1, and text that is
    // no number or a missing setting gives 0.5.
    for (const Case& c : {Case{"0.3", 0.3}, Case{" 0.75 ", 0.75}, Case{"2", 1.0}, Case{"-1", 0.0},
                          Case{"loud", 0.5}, Case{std::nullopt, 0.5}}) {
        SCOPED_TRACE(c.stored.value_or("(missing)").toStdString());
        if (c.stored)
            preferences.setString("setting.notification_sound_volume", *c.stored);
        else
            preferences.remove("setting.notification_sound_volume");
        EXPECT_DOUBLE_EQ(QCoro::waitFor(storedNotificationVolume()), c.expected);
    }
    Preferences::setInstance(nullptr);
}

TEST(SoundAssets, EveryCatalogueFileIsShipped) {
    const QDir sounds(belmiq::testing::builtFile(QStringLiteral("assets/sounds")));
    // Walks the enum by number, so it relies on forgeThunder being the last value and on there
    // being no gaps; a value added after it would not be checked.
    for (int i = 0; i <= int(SoundType::forgeThunder); ++i) {
        const auto name = soundFileName(SoundType(i));
        ASSERT_TRUE(name);
        QFile file(sounds.filePath(*name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name->toStdString();
        // The content has to begin with a RIFF header, whatever the extension of the file name
        // says.
        EXPECT_TRUE(file.read(4) == "RIFF") << name->toStdString();
    }
}

} // namespace

// The process-wide services keep their players for the whole run, while each test installs and
// drops a sink of its own.
TEST(InstalledSoundSink, EachPlayGoesToTheSinkInstalledNowWithTheSettingsGiven) {
    // The player is made while no sink of this test is installed; it looks for one only when it is
    // used.
    std::unique_ptr<SoundPlayer> player = InstalledSoundSink::instance().createPlayer();
    {
        RecordingSoundSink first;
        SoundSink::setInstance(&first);
        player->setVolume(0.3);
        player->setLooping(true);
        player->play(AssetSound{QStringLiteral("sounds/a.mp3")});
        ASSERT_EQ(first.plays.size(), 1u);
        EXPECT_DOUBLE_EQ(first.plays[0].volume, 0.3);
        // Uninstalled before it goes out of scope, so the surviving player cannot reach a
        // destroyed sink.
        SoundSink::setInstance(nullptr);
    }
    RecordingSoundSink second;
    SoundSink::setInstance(&second);
    player->stop(); // nothing of the first sink is touched
    player->play(AssetSound{QStringLiteral("sounds/b.mp3")});
    ASSERT_EQ(second.plays.size(), 1u);
    // Volume and looping were set while the first sink was installed; the player remembers them
    // and applies them to the new one.
    EXPECT_DOUBLE_EQ(second.plays[0].volume, 0.3);
    EXPECT_TRUE(second.plays[0].looping);
    // The player was declared before the second sink and would otherwise be destroyed after it, so
    // it is released while that sink still exists.
    player.reset();
    SoundSink::setInstance(nullptr);
}
