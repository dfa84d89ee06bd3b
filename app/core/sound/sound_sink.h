#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <variant>

namespace belmiq {

// An application asset, named relative to the asset folder ("sounds/new_message.mp3").
struct AssetSound {
    QString name;
    bool operator==(const AssetSound&) const = default;
};
struct DeviceFileSound {
    QString path;
    bool operator==(const DeviceFileSound&) const = default;
};
struct BytesSound {
    QByteArray bytes;
    QString mimeType;
    bool operator==(const BytesSound&) const = default;
};
using PlayableSound = std::variant<AssetSound, DeviceFileSound, BytesSound>;

// One audio player: a new play replaces what it was playing.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    virtual void setVolume(double volume) = 0;
    virtual void setLooping(bool looping) = 0;
    virtual void play(const PlayableSound& sound) = 0;
    virtual void stop() = 0;
};

// Makes the players that sounds and call tones play on.
class SoundSink {
public:
    virtual ~SoundSink() = default;
    virtual std::unique_ptr<SoundPlayer> createPlayer() = 0;

    // The app's sink (QtMultimedia) unless a test installed another one.
    static SoundSink& instance();
    // Not owning; nullptr restores the app's sink.
    static void setInstance(SoundSink* sink);
    // Counts setInstance calls: players made on an earlier instance may have outlived it.
    static int instanceGeneration();
};

// Plays on whichever sink is installed at the time: for the process-wide sound services, which
// outlive the sinks tests install. A player of an earlier sink is dropped, never played on again.
class InstalledSoundSink : public SoundSink {
public:
    static InstalledSoundSink& instance();
    std::unique_ptr<SoundPlayer> createPlayer() override;
};

} // namespace belmiq
