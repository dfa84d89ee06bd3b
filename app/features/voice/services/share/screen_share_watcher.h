#pragma once

#include "features/voice/services/share/screen_share_viewer_reports.h"
#include "features/voice/services/share/screen_share_viewer_status.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

namespace belmiq {

class Clock;
class RoomClient;

// Samples a watched share once a second: its status for the badge, and the reports to the sharer.
class ScreenShareWatcher : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kSampleMs = 1000;

    // `pictureSize`: the size the renderer shows (none: the statistics' own).
    ScreenShareWatcher(RoomClient* room, QString sharerIdentity, QString trackSid,
                       std::function<std::optional<QSize>()> pictureSize = {}, Clock* clock = nullptr,
                       QObject* parent = nullptr);
    // Sends the summary so far.
    ~ScreenShareWatcher() override;

    const std::optional<ScreenShareViewerStatus>& status() const { return _status; }
    int samples() const { return _samples; }

signals:
    void statusChanged();

private:
    QCoro::Task<> sample();
    void send(const QString& topic, const QByteArray& payload);

    QPointer<RoomClient> _room;
    QString _sharer;
    QString _trackSid;
    std::function<std::optional<QSize>()> _pictureSize;
    ScreenShareViewerStatusTracker _tracker;
    ScreenShareViewerReporter _reporter;
    std::optional<ScreenShareViewerStatus> _status;
    std::optional<double> _lastFrames;
    Clock& _clock;
    int _timer = 0;
    int _samples = 0;
};

} // namespace belmiq
