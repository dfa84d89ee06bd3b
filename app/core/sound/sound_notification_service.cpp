/*
 * Plays an interface sound after a fixed order of checks: the busy rule, the new-message gap, the
 * volume, then the file. The volume starts at 0.5 and gives way to the stored one at the first
 * play that gets as far as reading it, or to the one passed to setVolume. Both coroutines watch
 * _alive, because the service can be destroyed while they wait.
 */
#include "core/sound/sound_notification_service.h"

#include "core/services/settings_service.h"
#include "core/sound/file_sound_source.h"
#include "core/sound/sound_sink.h"
#include "core/utils/clock.h"

#include <algorithm>

namespace belmiq {

namespace {

const QString kAssetPrefix = QStringLiteral("assets/");

// "assets/sounds/new_message.mp3" becomes the asset "sounds/new_message.mp3", because asset names
// are relative to the asset folder.
PlayableSound playableFor(const SoundSourceResult& result) {
    const QString& path = std::get<SoundSourceResultFilePath>(result).path;
    if (path.startsWith(kAssetPrefix))
        return AssetSound{path.mid(kAssetPrefix.size())};
    return DeviceFileSound{path};
}

} // namespace

QCoro::Task<double> storedNotificationVolume() {
    return SettingsService::getNotificationSoundVolume();
}

SoundNotificationService::SoundNotificationService(SoundSink& sink, std::unique_ptr<SoundSource> source,
                                                   VolumeLoader volumeLoader)
    : _sink(sink)
    , _source(std::move(source))
    , _volumeLoader(std::move(volumeLoader)) {}

SoundNotificationService::~SoundNotificationService() = default;

SoundNotificationService& SoundNotificationService::instance() {
    // The service keeps its sink reference and its players for the whole process, so it is given
    // the sink that follows whichever one is installed.
    static SoundNotificationService service(InstalledSoundSink::instance(), std::make_unique<FileSoundSource>(),
                                            storedNotificationVolume);
    return service;
}

QCoro::Task<> SoundNotificationService::play(SoundType type) {
    if (_busyMuted && soundMutedWhileBusy(type))
        co_return;
    if (type == SoundType::newMessage) {
        // Counted before the volume is known, so a silent attempt also holds the next one back.
        const qint64 now = Clock::instance().monotonicMs();
        // A refused attempt leaves the stored time alone: of messages at 0, 200 and 400 ms, the
        // second is dropped and the third passes, being 400 ms after the first.
        if (_lastNewMessageAtMs && now - *_lastNewMessageAtMs < kNewMessageGapMs)
            co_return;
        _lastNewMessageAtMs = now;
    }
    // Kept in the coroutine's own frame, so it can still be tested after the wait when the members
    // may be gone.
    const std::weak_ptr<bool> alive = _alive;
    try {
        auto volumeRead = resolveVolume();
        const double level = co_await volumeRead;
        if (alive.expired())
            co_return;
        const double volume = effectiveVolume(type, level);
        if (volume <= 0)
            co_return;
        const auto sound = _source->getSound(type);
        if (!sound)
            co_return;
        SoundPlayer& player = playerFor(type);
        // Set before every play, because the shared player still has the level of the sound before
        // it.
        player.setVolume(volume);
        player.play(playableFor(*sound));
    } catch (...) {
        // Sound is best effort.
    }
}

// Players are made at first use and kept. A repeated forge sound therefore replaces only itself,
// while sounds on the shared player cut each other off.
SoundPlayer& SoundNotificationService::playerFor(SoundType type) {
    if (soundHasOwnPlayer(type)) {
        auto& player = _forgePlayers[type];
        if (!player)
            player = _sink.createPlayer();
        return *player;
    }
    if (!_sharedPlayer)
        _sharedPlayer = _sink.createPlayer();
    return *_sharedPlayer;
}

void SoundNotificationService::stop() {
    if (_sharedPlayer)
        _sharedPlayer->stop();
    for (auto& [type, player] : _forgePlayers)
        player->stop();
}

void SoundNotificationService::setVolume(double volume) {
    // The two flags cover both cases: _volumeResolved keeps a later read from starting, and
    // _volumeChosen makes one already under way drop its result.
    _volume = std::clamp(volume, 0.0, 1.0);
    _volumeResolved = true;
    _volumeChosen = true;
}

QCoro::Task<double> SoundNotificationService::resolveVolume() {
    if (!_volumeResolved) {
        // Set before the read so that a call meanwhile takes the current volume at once.
        _volumeResolved = true;
        const std::weak_ptr<bool> alive = _alive;
        try {
            auto storedRead = _volumeLoader();
            const double stored = co_await storedRead;
            // _volume no longer exists here, so a constant is returned; play tests its own weak
            // pointer before using it.
            if (alive.expired())
                co_return 0.0;
            if (!_volumeChosen)
                _volume = std::clamp(stored, 0.0, 1.0);
        } catch (...) {
            // Keep the current volume.
        }
    }
    co_return _volume;
}

double SoundNotificationService::effectiveVolume(SoundType type, double volume) {
    return std::clamp(soundGain(type) * volume, 0.0, 1.0);
}

} // namespace belmiq
