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

// Samples a watched member's share once a second: its status for the badge, and the reports to
// the sharer. It follows the member's share publication at each sample: a share started anew (a
// new track) hands the old track's summary on and is measured afresh; while the member shares
// nothing there is no status.
class ScreenShareWatcher : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kSampleMs = 1000;

    // `trackSid`: the share track shown when it opens, none when its media had not arrived yet.
    // `pictureSize`: the size the renderer shows (none: the statistics' own).
    ScreenShareWatcher(RoomClient* room, QString sharerIdentity, std::optional<QString> trackSid,
                       std::function<std::optional<QSize>()> pictureSize = {}, Clock* clock = nullptr,
                       QObject* parent = nullptr);
    // Sends the summary so far.
    ~ScreenShareWatcher() override;

    const std::optional<ScreenShareViewerStatus>& status() const { return _status; }
    int samples() const { return _samples; }
    // The share track followed; none while the member shares nothing that has arrived.
    const std::optional<QString>& trackSid() const { return _trackSid; }

signals:
    void statusChanged();
    // Another share track of the member, or none.
    void trackChanged();

private:
    QCoro::Task<> sample();
    // The member's share publication whose picture has arrived, by its sid.
    std::optional<QString> arrivedShareSid(const RoomClient& room) const;
    // Follows the member's current share; false while there is none.
    bool follow(const RoomClient& room);
    void send(const QString& topic, const QByteArray& payload);

    QPointer<RoomClient> _room;
    QString _sharer;
    std::optional<QString> _trackSid;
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
