#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

namespace belmiq {

class DesktopTray;

// What quitting from the tray does besides closing the window.
struct QuitActions {
    // Stops game-activity detection; waited for at most two seconds. May be empty.
    std::function<QCoro::Task<>()> stopActivity;
    // Ends the process (exitApp in the app).
    std::function<void()> exit;
};

// Keeps the app running when its window is closed: close hides to the tray, the tray
// icon and its menu bring the window back or quit. Where the desktop shows no tray icon,
// closing quits.
class DesktopWindowListener : public QObject {
    Q_OBJECT
public:
    // Lives as long as `window`. For a launch at login pass `hideForAutostart`: after the
    // next frame it gets the line to append to the boot log and the window is hidden.
    DesktopWindowListener(QWidget* window, std::unique_ptr<DesktopTray> tray, QuitActions quit,
                          std::function<void(const QString&)> hideForAutostart = {});
    ~DesktopWindowListener() override;

    DesktopTray& tray() const { return *_tray; }

    void bringToFront();
    QCoro::Task<> quitApp();

    static constexpr qint64 kActivityStopLimitMs = 2000;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void initTray();
    void onMenuItemClicked(const QString& key);

    QPointer<QWidget> _window;
    std::unique_ptr<DesktopTray> _tray;
    QuitActions _quit;
    bool _bringingToFront = false;
    bool _hasTrayIcon = false;
};

} // namespace belmiq
