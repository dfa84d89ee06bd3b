/*
 * Tests how call tones are chosen and stored, and how they are then played. The first fixture puts
 * the tone settings on a store in a temporary folder and checks fallbacks, custom tone limits and
 * the process-wide instance. The second builds on it with a manual clock, a recording sink and
 * loaders the test controls, so that starts, stops and previews can be checked by the plays they
 * leave in the sink.
 */
#include "core/services/device_settings_store.h"
#include "core/sound/call_ringtone.h"
#include "core/sound/call_sounds.h"
#include "core/utils/clock.h"
#include "core/utils/preferences.h"
#include "tests/core/sound/recording_sound_sink.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QTemporaryDir>

using namespace belmiq;
using belmiq::testing::RecordingSoundSink;

namespace {

// The member order matters: the store points at the preferences, the sounds refer to the store,
// and the folder holding the files is destroyed last.
class CallSoundsTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    Preferences preferences{dir.filePath("preferences.json")};
    DeviceSettingsStore store{&preferences, std::make_unique<FileDeviceSettingsBlobs>(dir.filePath("blobs"))};
    CallSounds sounds{store};
};

TEST_F(CallSoundsTest, ChoicesFallBackToTheDefaultTone) {
    struct Case {
        std::optional<QString> stored;
        std::optional<QString> customName;
        QString expected;
    };
    // Names match exactly, so "luna" falls back just like the unknown "Vega". "custom" holds only
    // when a non-empty custom name is stored; the last row has no tone bytes at all and still
    // keeps it.
    for (const Case& c : {Case{std::nullopt, std::nullopt, "Pyxis"}, Case{"", std::nullopt, "Pyxis"},
                          Case{"Luna", std::nullopt, "Luna"}, Case{"Vega", std::nullopt, "Pyxis"},
                          Case{"luna", std::nullopt, "Pyxis"}, Case{"custom", std::nullopt, "Pyxis"},
                          Case{"custom", "", "Pyxis"}, Case{"custom", "My tone", "custom"}}) {
        SCOPED_TRACE(c.stored.value_or("(missing)").toStdString());
        // Both keys are cleared so that a row cannot inherit what the one before it stored.
        store.remove("call_ring_sound");
        store.remove("call_sound_custom_name");
        if (c.stored)
            sounds.setRingChoice(*c.stored);
        if (c.customName)
            store.set("call_sound_custom_name", *c.customName);
        EXPECT_EQ(sounds.ringChoice(), c.expected);
    }
}

TEST_F(CallSoundsTest, CustomToneSizeLimits) {
    EXPECT_FALSE(sounds.setCustom("empty", QByteArray()));
    EXPECT_FALSE(sounds.setCustom("too big", QByteArray(CallSounds::kMaxCustomBytes + 1, 'x')));
    // A refused tone leaves nothing behind, neither bytes nor name.
    EXPECT_FALSE(store.has("call_sound_custom"));
    EXPECT_FALSE(sounds.customName());

    // Exactly the maximum is still accepted, while one byte more was refused above.
    const QByteArray largest(CallSounds::kMaxCustomBytes, 'y');
    ASSERT_TRUE(sounds.setCustom("Largest", largest));
    EXPECT_EQ(sounds.customName(), "Largest");
    EXPECT_EQ(sounds.sourceFor("custom"), std::optional<PlayableSound>(BytesSound{largest, "audio/mpeg"}));
}

TEST_F(CallSoundsTest, SourcesByName) {
    EXPECT_EQ(sounds.sourceFor("Titania"), std::optional<PlayableSound>(AssetSound{"sounds/ringtones/Titania.mp3"}));
    EXPECT_FALSE(sounds.sourceFor("Vega"));
    EXPECT_FALSE(sounds.sourceFor("custom"));
    // The bytes are kept as base64 text, and text that does not decode counts as no tone.
    store.set("call_sound_custom", "not*base64!");
    EXPECT_FALSE(sounds.sourceFor("custom"));
}

TEST_F(CallSoundsTest, RemovingTheCustomToneResetsOnlyChoicesThatUsedIt) {
    ASSERT_TRUE(sounds.setCustom("Mine", "ID3 bytes"));
    sounds.setRingChoice("custom");
    sounds.setRingbackChoice("Luna");
    sounds.removeCustom();
    // The raw store is read here because ringChoice() would answer "Pyxis" anyway once the custom
    // name is gone. This shows that the stored choice itself was reset.
    EXPECT_EQ(store.get("call_ring_sound"), "Pyxis");
    EXPECT_EQ(store.get("call_ringback_sound"), "Luna");
    EXPECT_FALSE(store.has("call_sound_custom"));
    EXPECT_FALSE(store.has("call_sound_custom_name"));
}

// The process's call sounds are made once, but read whichever device settings are installed now:
// a store replaced since is never read again, so it may be gone.
TEST_F(CallSoundsTest, TheProcessSoundsReadTheDeviceSettingsInstalledNow) {
    DeviceSettingsStore::setInstance(&store);
    ASSERT_TRUE(CallSounds::instance().setRingChoice("Luna"));
    // The process-wide object and the fixture's own one share this store, so a choice made through
    // one is seen by the other.
    EXPECT_EQ(sounds.ringChoice(), "Luna");
    {
        Preferences laterPreferences{dir.filePath("later.json")};
        DeviceSettingsStore later{&laterPreferences, std::make_unique<FileDeviceSettingsBlobs>(dir.filePath("later"))};
        DeviceSettingsStore::setInstance(&later);
        // The later store starts empty, so the default shows and not the "Luna" of the first one.
        EXPECT_EQ(CallSounds::instance().ringChoice(), "Pyxis");
        ASSERT_TRUE(CallSounds::instance().setRingChoice("Oberon"));
        // The first store is put back before the later one is destroyed at the end of the block,
        // so the instance never points at a dead store.
        DeviceSettingsStore::setInstance(&store);
    }
    EXPECT_EQ(CallSounds::instance().ringChoice(), "Luna") << "the store installed again, not the one gone";
    DeviceSettingsStore::setInstance(nullptr);
}

// The flag is true for the ring and false for the ringback. A custom tone has its own, lower pair
// of gains.
TEST(CallSoundGains, BuiltInAndCustom) {
    EXPECT_DOUBLE_EQ(CallSounds::gainFor("Pyxis", true), 1.0);
    EXPECT_DOUBLE_EQ(CallSounds::gainFor("Pyxis", false), 0.63);
    EXPECT_DOUBLE_EQ(CallSounds::gainFor("custom", true), 0.6);
    EXPECT_DOUBLE_EQ(CallSounds::gainFor("custom", false), 0.4);
}

// Installs the manual clock for the life of each test. The destructor body runs before the members
// are destroyed, so the clock is uninstalled while it still exists.
class CallRingtoneTest : public CallSoundsTest {
protected:
    CallRingtoneTest() { Clock::setInstance(&clock); }
    ~CallRingtoneTest() override { Clock::setInstance(nullptr); }

    // The ring choice is read after `readDelayMs` on the manual clock.
    QCoro::Task<QString> readChoice(QString choice) {
        // The manual clock moves only through advance(), so with a delay of zero the coroutine
        // must not wait on it, or QCoro::waitFor would never return. The loaders evaluate the
        // stored choice when they are called; the delay holds back only its delivery.
        if (readDelayMs > 0)
            co_await clock.delay(readDelayMs);
        co_return choice;
    }

    ManualClock clock;
    RecordingSoundSink sink;
    double volume = 0.5;
    qint64 readDelayMs = 0;
    CallRingtone ringtone{sink, sounds,
                          CallRingtone::Loaders{
                              [this]() -> QCoro::Task<double> { co_return volume; },
                              [this] { return readChoice(sounds.ringChoice()); },
                              [this] { return readChoice(sounds.ringbackChoice()); },
                          }};
};

TEST_F(CallRingtoneTest, StartingThePlayingToneAgainDoesNotRestartIt) {
    QCoro::waitFor(ringtone.start(CallTone::ring));
    QCoro::waitFor(ringtone.start(CallTone::ring));
    ASSERT_EQ(sink.plays.size(), 1u);
    EXPECT_EQ(sink.plays[0].sound, PlayableSound(AssetSound{"sounds/ringtones/Pyxis.mp3"}));
    EXPECT_TRUE(sink.plays[0].looping);
    EXPECT_DOUBLE_EQ(sink.plays[0].volume, 0.5);

    sounds.setRingbackChoice("Oberon");
    QCoro::waitFor(ringtone.start(CallTone::ringback));
    ASSERT_EQ(sink.plays.size(), 2u);
    EXPECT_EQ(sink.plays[1].sound, PlayableSound(AssetSound{"sounds/ringtones/Oberon.mp3"}));
    // The ringback gain times the user's volume: 0.63 × 0.5 = 0.315. The ring above had gain 1.0
    // and so played at 0.5.
    EXPECT_DOUBLE_EQ(sink.plays[1].volume, 0.63 * 0.5);
    EXPECT_EQ(ringtone.activeTone(), CallTone::ringback);
}

TEST_F(CallRingtoneTest, AStopWhileTheChoiceIsReadKeepsTheToneSilent) {
    readDelayMs = 100;
    auto starting = ringtone.start(CallTone::ring);
    // The choice arrives at 100 ms and the stop falls at 50 ms, so start() is suspended at that
    // moment and has to notice the stop when it resumes.
    clock.advance(50);
    ringtone.stop();
    clock.advance(50);
    QCoro::waitFor(starting);
    EXPECT_TRUE(sink.plays.empty());
    EXPECT_FALSE(ringtone.activeTone());
}

TEST_F(CallRingtoneTest, ACustomChoiceWithoutBytesPlaysNothingButStaysActive) {
    // A name without bytes makes "custom" a valid choice that has no source to play.
    store.set("call_sound_custom_name", "Mine");
    sounds.setRingChoice("custom");
    QCoro::waitFor(ringtone.start(CallTone::ring));
    EXPECT_TRUE(sink.plays.empty());
    EXPECT_EQ(ringtone.activeTone(), CallTone::ring);

    ASSERT_TRUE(sounds.setCustom("Mine", "tone bytes"));
    // The ring already counts as active, so this start does nothing even though the bytes now
    // exist. Only a stop lets the next start look up the source again.
    QCoro::waitFor(ringtone.start(CallTone::ring));
    EXPECT_TRUE(sink.plays.empty());

    ringtone.stop();
    QCoro::waitFor(ringtone.start(CallTone::ring));
    ASSERT_EQ(sink.plays.size(), 1u);
    EXPECT_DOUBLE_EQ(sink.plays[0].volume, 0.6 * 0.5);
}

TEST_F(CallRingtoneTest, AtVolumeZeroTonesStayOffButAPreviewStarts) {
    volume = 0;
    QCoro::waitFor(ringtone.start(CallTone::ring));
    EXPECT_TRUE(sink.plays.empty());
    // A preview is refused while a call tone is active, so the ring is ended first.
    ringtone.stop();

    QCoro::waitFor(ringtone.preview("Luna", true));
    ASSERT_EQ(sink.plays.size(), 1u);
    // Unlike a call tone, the preview is handed to the sink even at volume zero, and it does not
    // loop.
    EXPECT_DOUBLE_EQ(sink.plays[0].volume, 0.0);
    EXPECT_FALSE(sink.plays[0].looping);
    EXPECT_EQ(ringtone.previewName(), "Luna");
}

TEST_F(CallRingtoneTest, APreviewNeverInterruptsACallTone) {
    QCoro::waitFor(ringtone.preview("Dione", false));
    QCoro::waitFor(ringtone.start(CallTone::ring));
    EXPECT_FALSE(ringtone.previewName());
    QCoro::waitFor(ringtone.preview("Sedna", true));
    EXPECT_FALSE(ringtone.previewName());
    // The two plays are the first preview and the ring that ended it; the second preview, asked
    // for during the ring, left none.
    ASSERT_EQ(sink.plays.size(), 2u);
    EXPECT_EQ(sink.plays[1].sound, PlayableSound(AssetSound{"sounds/ringtones/Pyxis.mp3"}));
}

} // namespace
