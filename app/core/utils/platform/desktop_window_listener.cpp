#include "core/utils/platform/desktop_window_listener.h"

#include "core/utils/clock.h"
#include "core/utils/debug_print.h"
#include "core/utils/platform/desktop_tray.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QScopedValueRollback>
#include <QWindow>
#include <QWindowStateChangeEvent>

#include <stdexcept>

namespace belmiq {

namespace {

// Runs one guarded part of a tray or window call; a failure is printed and the next part runs.
void guarded(const QString& failurePrefix, const std::function<void()>& part) {
    try {
        part();
    } catch (const std::exception& error) {
        debugPrint(failurePrefix + errorText(error));
    } catch (...) {
        debugPrint(failurePrefix + QStringLiteral("unknown error"));
    }
}

QCoro::Task<> waitBounded(std::function<QCoro::Task<>()> work, qint64 limitMs) {
    if (!work)
        co_return;
    auto done = std::make_shared<bool>(false);
    auto running = [](std::function<QCoro::Task<>()> w, std::shared_ptr<bool> flag) -> QCoro::Task<> {
        try {
            co_await w();
        } catch (...) {
            // Quitting goes on whatever activity detection does.
        }
        *flag = true;
    };
    running(std::move(work), done);
    // Checked in short steps rather than raced: the work is not cancelled either way.
    const qint64 deadline = Clock::instance().monotonicMs() + limitMs;
    while (!*done && Clock::instance().monotonicMs() < deadline)
        co_await Clock::instance().delay(50);
}

QIcon trayIcon() {
    return QIcon(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("assets/icons/tray_icon.ico")));
}

} // namespace

DesktopWindowListener::DesktopWindowListener(QWidget* window, std::unique_ptr<DesktopTray> tray, QuitActions quit,
                                             std::function<void(const QString&)> hideForAutostart)
    : QObject(window)
    , _window(window)
    , _tray(std::move(tray))
    , _quit(std::move(quit)) {
    window->installEventFilter(this);
    connect(_tray.get(), &DesktopTray::iconPressed, this, [this](Qt::MouseButton button) {
        if (button == Qt::LeftButton)
            bringToFront();
        else if (button == Qt::RightButton)
            _tray->popUpContextMenu();
    });
    connect(_tray.get(), &DesktopTray::menuItemClicked, this, &DesktopWindowListener::onMenuItemClicked);
    initTray();
    if (hideForAutostart) {
        Clock::instance().singleShot(0, this, [this, log = std::move(hideForAutostart)] {
            log(QStringLiteral("[boot] hiding the window: this launch came from autostart"));
            if (_window)
                _window->hide();
        });
    }
}

DesktopWindowListener::~DesktopWindowListener() {
    if (_window)
        _window->removeEventFilter(this);
}

void DesktopWindowListener::initTray() {
    guarded(QStringLiteral("[Tray] setIcon unavailable on this desktop: "), [this] {
        _tray->setIcon(trayIcon());
        _hasTrayIcon = true;
    });
    guarded(QStringLiteral("[Tray] setToolTip unavailable on this desktop: "),
            [this] { _tray->setToolTip(QStringLiteral("Belmiq")); });
    guarded(QStringLiteral("[Tray] setContextMenu unavailable on this desktop: "), [this] {
        _tray->setContextMenu({
            {QStringLiteral("show_window"), QStringLiteral("Show Belmiq")},
            {QString(), QString()},
            {QStringLiteral("exit_app"), QStringLiteral("Exit")},
        });
    });
}

bool DesktopWindowListener::eventFilter(QObject* watched, QEvent* event) {
    if (watched != _window)
        return false;
    if (event->type() == QEvent::Close) {
        // Closing hides to the tray; only "Exit" ends the app. Without a tray icon nothing could
        // bring a hidden window back, so closing quits.
        event->ignore();
        if (_hasTrayIcon)
            _window->hide();
        else
            quitApp();
        return true;
    }
    if (event->type() == QEvent::WindowStateChange) {
        const auto* change = static_cast<QWindowStateChangeEvent*>(event);
        if (!_bringingToFront && (change->oldState() & Qt::WindowMinimized) &&
            !(_window->windowState() & Qt::WindowMinimized))
            bringToFront();
    }
    return false;
}

void DesktopWindowListener::onMenuItemClicked(const QString& key) {
    debugPrint(QStringLiteral("[tray] menu click: ") + key);
    if (key == QLatin1String("show_window"))
        bringToFront();
    else if (key == QLatin1String("exit_app"))
        quitApp();
}

void DesktopWindowListener::bringToFront() {
    debugPrint(QStringLiteral("[tray] _bringToFront"));
    if (!_window)
        return;
    // Restoring raises a state change of its own, which must not bring the window up twice.
    const QScopedValueRollback<bool> busy(_bringingToFront, true);
    // A hidden window leaves the taskbar; showing it puts it back.
    guarded(QStringLiteral("[tray] setSkipTaskbar failed: "), [this] { _window->setVisible(true); });
    guarded(QStringLiteral("[tray] restore failed: "), [this] {
        if (_window->windowState() & Qt::WindowMinimized)
            _window->setWindowState(_window->windowState() & ~Qt::WindowMinimized);
    });
    guarded(QStringLiteral("[tray] show/focus failed: "), [this] {
        _window->show();
        _window->raise();
        _window->activateWindow();
    });
}

QCoro::Task<> DesktopWindowListener::quitApp() {
    QPointer<DesktopWindowListener> self(this);
    std::function<QCoro::Task<>()> stopActivity = _quit.stopActivity;
    std::function<void()> exit = _quit.exit;
    co_await waitBounded(stopActivity, kActivityStopLimitMs);
    // The runner owns the window object; what goes away here is its native window.
    if (self && self->_window) {
        self->_window->hide();
        if (QWindow* native = self->_window->windowHandle())
            native->destroy();
    }
    if (exit)
        exit();
}

} // namespace belmiq
