#pragma once

#include "core/livekit/room_client.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QLabel;

namespace rtcweave {
class MediaStreamNative;
}

namespace belmiq {

class Clock;
class ScreenShareQualityBadge;
class ScreenShareRenderer;
class ScreenShareWatchLogs;
class ScreenShareWatcher;

// One member's share on a full window of its own. While it is open it samples how the share
// arrives once a second, shows it in a badge and reports it to the sharer. It follows the
// member's share: a new share track takes the picture's place, and while the member shares
// nothing the page says so and stays open. Escape closes it; a right click, or a tap on a narrow
// window, opens the share's volume.
class ScreenShareFullscreen : public QWidget {
    Q_OBJECT
public:
    ScreenShareFullscreen(RoomClient* room, const QString& identity, const QString& trackSid,
                          const QString& title, std::shared_ptr<rtcweave::MediaStreamNative> stream,
                          Clock* clock = nullptr, QWidget* parent = nullptr);
    ~ScreenShareFullscreen() override;

    // Opens it over the whole screen; it deletes itself when closed.
    static ScreenShareFullscreen* open(RoomClient* room, const QString& identity, const QString& trackSid,
                                       const QString& title,
                                       std::shared_ptr<rtcweave::MediaStreamNative> stream);

    ScreenShareWatcher* watcher() const { return _watcher; }
    ScreenShareWatchLogs* watchLogs() const { return _watchLogs; }
    // The volume button of another member's share: opens the share volume dialog over the viewer.
    std::function<void(QWidget* viewer)> onVolume;
    QString badgeText() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showStatus();
    // The watched track changed: its picture, or the notice that nothing is shared.
    void showTrack();
    void placeChrome();

    QPointer<RoomClient> _room;
    QString _identity;
    ScreenShareRenderer* _renderer;
    QWidget* _noShare;
    ScreenShareWatcher* _watcher = nullptr;
    ScreenShareWatchLogs* _watchLogs = nullptr;
    ScreenShareQualityBadge* _badge;
    QWidget* _titlePill;
    QLabel* _title;
};

} // namespace belmiq
