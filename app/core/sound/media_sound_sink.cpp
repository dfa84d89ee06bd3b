#include "core/sound/media_sound_sink.h"

#include <QAudioOutput>
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QMediaPlayer>
#include <QUrl>

namespace belmiq {

namespace {

SoundSink* installedSink = nullptr;

class MediaSoundPlayer : public SoundPlayer {
public:
    MediaSoundPlayer() { _player.setAudioOutput(&_output); }

    void setVolume(double volume) override { _output.setVolume(float(volume)); }
    void setLooping(bool looping) override { _player.setLoops(looping ? QMediaPlayer::Infinite : 1); }

    void play(const PlayableSound& sound) override {
        _player.stop();
        if (const auto* asset = std::get_if<AssetSound>(&sound)) {
            _player.setSource(QUrl::fromLocalFile(QDir(MediaSoundSink::assetFolder()).filePath(asset->name)));
        } else if (const auto* file = std::get_if<DeviceFileSound>(&sound)) {
            _player.setSource(QUrl::fromLocalFile(file->path));
        } else if (const auto* bytes = std::get_if<BytesSound>(&sound)) {
            // The buffer must outlive playback: it replaces the previous one only after the
            // player let go of it.
            auto buffer = std::make_unique<QBuffer>();
            buffer->setData(bytes->bytes);
            buffer->open(QIODevice::ReadOnly);
            _player.setSourceDevice(buffer.get(), QUrl(QStringLiteral("tone.") + extensionFor(bytes->mimeType)));
            _buffer = std::move(buffer);
        }
        _player.play();
    }

    void stop() override { _player.stop(); }

private:
    static QString extensionFor(const QString& mimeType) {
        return mimeType == QLatin1String("audio/mpeg") ? QStringLiteral("mp3") : QStringLiteral("bin");
    }

    std::unique_ptr<QBuffer> _buffer; // destroyed after the player that reads it
    QAudioOutput _output;
    QMediaPlayer _player;
};

} // namespace

std::unique_ptr<SoundPlayer> MediaSoundSink::createPlayer() {
    return std::make_unique<MediaSoundPlayer>();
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
}

} // namespace belmiq
