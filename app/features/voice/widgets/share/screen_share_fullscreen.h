#pragma once

#include <QWidget>
#include <functional>
#include <memory>

class QLabel;

namespace rtcweave {
class MediaStreamNative;
}

namespace belmiq {

class Clock;
class RoomClient;
class ScreenShareQualityBadge;
class ScreenShareRenderer;
class ScreenShareWatchLogs;
class ScreenShareWatcher;

// One member's share on a full window of its own. While it is open it samples how the share
// arrives once a second, shows it in a badge and reports it to the sharer. Escape closes it.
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
    void resizeEvent(QResizeEvent* event) override;

private:
    void showStatus();

    ScreenShareRenderer* _renderer;
    ScreenShareWatcher* _watcher = nullptr;
    ScreenShareWatchLogs* _watchLogs = nullptr;
    ScreenShareQualityBadge* _badge;
    QLabel* _title;
};

} // namespace belmiq
