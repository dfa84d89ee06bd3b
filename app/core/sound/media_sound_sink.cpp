#include "core/sound/media_sound_sink.h"

#include "core/utils/debug_print.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>

#include <utility>

namespace belmiq {

namespace {

SoundSink* installedSink = nullptr;
int installedGeneration = 0;

bool hasDefaultAudioOutput() {
    return !QMediaDevices::defaultAudioOutput().isNull();
}

// The player and its output are made at the first sound a device can play, so a machine
// without one never opens the sound system.
struct Playback {
    Playback() { player.setAudioOutput(&output); }
    QAudioOutput output;
    QMediaPlayer player;
};

} // namespace

class MediaSoundPlayer : public SoundPlayer {
public:
    explicit MediaSoundPlayer(MediaSoundSink& sink) : _sink(sink) {}

    void setVolume(double volume) override {
        _volume = float(volume);
        if (_playback)
            _playback->output.setVolume(_volume);
    }

    void setLooping(bool looping) override {
        _loops = looping ? QMediaPlayer::Infinite : 1;
        if (_playback)
            _playback->player.setLoops(_loops);
    }

    void play(const PlayableSound& sound) override {
        stop();
        if (!_sink.canPlay())
            return;
        QMediaPlayer& player = playback().player;
        if (const auto* asset = std::get_if<AssetSound>(&sound)) {
            player.setSource(QUrl::fromLocalFile(QDir(MediaSoundSink::assetFolder()).filePath(asset->name)));
        } else if (const auto* file = std::get_if<DeviceFileSound>(&sound)) {
            player.setSource(QUrl::fromLocalFile(file->path));
        } else if (const auto* bytes = std::get_if<BytesSound>(&sound)) {
            // The buffer must outlive playback: it replaces the previous one only after the
            // player let go of it.
            auto buffer = std::make_unique<QBuffer>();
            buffer->setData(bytes->bytes);
            buffer->open(QIODevice::ReadOnly);
            player.setSourceDevice(buffer.get(), QUrl(QStringLiteral("tone.") + extensionFor(bytes->mimeType)));
            _buffer = std::move(buffer);
        }
        player.play();
    }

    void stop() override {
        if (_playback)
            _playback->player.stop();
    }

private:
    static QString extensionFor(const QString& mimeType) {
        return mimeType == QLatin1String("audio/mpeg") ? QStringLiteral("mp3") : QStringLiteral("bin");
    }

    Playback& playback() {
        if (!_playback) {
            _playback = std::make_unique<Playback>();
            _playback->output.setVolume(_volume);
            _playback->player.setLoops(_loops);
        }
        return *_playback;
    }

    MediaSoundSink& _sink;
    float _volume = 1.0f;
    int _loops = 1;
    std::unique_ptr<QBuffer> _buffer; // destroyed after the player that reads it
    std::unique_ptr<Playback> _playback;
};

MediaSoundSink::MediaSoundSink(OutputCheck hasOutput)
    : _hasOutput(hasOutput ? std::move(hasOutput) : OutputCheck(hasDefaultAudioOutput)) {}

std::unique_ptr<SoundPlayer> MediaSoundSink::createPlayer() {
    return std::make_unique<MediaSoundPlayer>(*this);
}

// Without an output device every sound would end in another error line of the sound system:
// the missing device is said once and the sounds stay silent until one is there.
bool MediaSoundSink::canPlay() {
    if (_hasOutput())
        return true;
    if (!std::exchange(_toldSilent, true))
        debugPrint(QStringLiteral("[sound] no audio output device; sounds stay silent"));
    return false;
}

QString MediaSoundSink::assetFolder() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("assets"));
}

SoundSink& SoundSink::instance() {
    static MediaSoundSink appSink;
    return installedSink ? *installedSink : appSink;
}

void SoundSink::setInstance(SoundSink* sink) {
    installedSink = sink;
    ++installedGeneration;
}

int SoundSink::instanceGeneration() {
    return installedGeneration;
}

} // namespace belmiq
