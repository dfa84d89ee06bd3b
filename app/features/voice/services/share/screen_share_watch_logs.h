#pragma once

#include "features/voice/services/share/screen_share_audio_stats.h"
#include "features/voice/services/share/screen_share_viewer_status.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

namespace belmiq {

class Clock;
class RoomClient;

// The watching side's share log while the user watches a share, when the share log is on: a line
// a second about the share sound this client receives, and one every five seconds about each
// share video it receives, so a log tells whether they arrive and how. The log's switch is read
// once, when watching starts; with it off nothing runs.
class ScreenShareWatchLogs : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kSoundIntervalMs = 1000;
    static constexpr qint64 kVideoIntervalMs = ScreenShareViewerStatsLog::kIntervalSeconds * 1000;

    explicit ScreenShareWatchLogs(RoomClient* room, Clock* clock = nullptr, QObject* parent = nullptr);
    ~ScreenShareWatchLogs() override;

    bool running() const { return _soundTimer != 0; }

private:
    QCoro::Task<> soundTick();
    QCoro::Task<> videoTick();

    QPointer<RoomClient> _room;
    Clock& _clock;
    int _soundTimer = 0;
    int _videoTimer = 0;
    ScreenShareAudioInboundLog _soundLog;
    ScreenShareViewerStatsLog _videoLog;
};

} // namespace belmiq
