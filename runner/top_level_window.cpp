/*
 * Opens the app's window on a screen it fits, keeps its root view showing and logs what happens to
 * it. The repair in ensureViewShown is tried from three places: each paint, each snapshot tick and
 * a later launch's activation. Nearly every log line ends in describeState, so the lines can be
 * compared with one another. The snapshot timer starts in open() and stops itself after its last
 * tick.
 */
#include "runner/top_level_window.h"

#include "runner/window_log.h"

#include <QEvent>
#include <QGuiApplication>
#include <QResizeEvent>
#include <QScreen>
#include <QWindow>

namespace belmiq::runner {

QRect fittedToScreen(const QRect& asked, const QRect& available) {
    if (available.isEmpty())
        return asked;
    // QRect::right() and bottom() name the last pixel inside, so the origin always lands on the
    // area.
    const QPoint origin(qBound(available.left(), asked.left(), available.right()),
                        qBound(available.top(), asked.top(), available.bottom()));
    // The + 1 makes up for the inclusive edges. In an area of 1024x768 at (0,0), a window asked
    // for at (10,10) with 1280x720 has room for 1023 + 1 - 10 = 1014 by 758, and becomes 1014x720.
    const QSize room(available.right() + 1 - origin.x(), available.bottom() + 1 - origin.y());
    return QRect(origin, asked.size().boundedTo(room));
}

TopLevelWindow::TopLevelWindow(QWidget* parent)
    : engine::AppHost(parent) {
    _snapshots.setInterval(kSnapshotPeriodMs);
    connect(&_snapshots, &QTimer::timeout, this, &TopLevelWindow::snapshotTick);
}

void TopLevelWindow::open(const QString& title, const QPoint& origin, const QSize& size) {
    setWindowTitle(title);
    // Geometry is in logical pixels; the platform scales it for the monitor's DPI.
    const QScreen* screen = QGuiApplication::screenAt(origin);
    // screenAt gives null for an origin that lies on no screen. If there is no primary screen
    // either, the empty rectangle passed below leaves origin and size as asked.
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // The origin is where the window's frame goes: a window manager draws its title bar above the
    // client area, which at the origin itself would start off the top of the screen.
    const QRect fitted = fittedToScreen(QRect(origin, size), screen ? screen->availableGeometry() : QRect());
    resize(fitted.size());
    move(fitted.topLeft());
    const qreal scale = screen ? screen->devicePixelRatio() : 1.0;
    logLine(QStringLiteral("[window] created, asked for %1x%2 at (%3,%4), scale %5: %6")
                .arg(size.width())
                .arg(size.height())
                .arg(origin.x())
                .arg(origin.y())
                .arg(scale, 0, 'f', 2)
                .arg(describeState()));
    // Ticks count from here, not from when the window is first shown.
    _snapshots.start();
}

void TopLevelWindow::comeForward() {
    logLine(QStringLiteral("[window] a second launch asked this instance to come forward: ") + describeState());
    // Clears just the minimized bit, so a window that was maximized before comes back maximized.
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    if (!isVisible())
        show();
    raise();
    activateWindow();
    logLine(QStringLiteral("[window] OnShownAgain: ") + describeState());
    // Must follow show(): the repair does nothing while the window itself is hidden.
    ensureViewShown();
    update();
}

bool TopLevelWindow::ensureViewShown() {
    QWidget* view = rootView();
    // isHidden() tells whether the view itself is hidden, while isVisible() is also false when
    // just its window is. Testing the view's own flag keeps the repair to views that would stay
    // hidden in a shown window.
    if (!view || !isVisible() || !view->isHidden())
        return false;
    logLine(QStringLiteral("[window] the view is hidden inside a window that is on screen, which paints "
                           "nothing; showing it: ") +
            describeState());
    view->show();
    return true;
}

QString TopLevelWindow::describeState() const {
    const QRect frame = frameGeometry();
    const QWidget* view = rootView();
    const QRect viewRect = view ? view->geometry() : QRect();
    // "visible" is what the user can get to see and "own" is the view's own flag: visible=0 own=1
    // is a view waiting for its window, visible=0 own=0 one that was hidden itself. Without a view
    // the text says MISSING, with size 0x0.
    return QStringLiteral("window (%1,%2) %3x%4 client %5x%6 visible=%7 min=%8 max=%9 | view %10%11x%12 at "
                          "(%13,%14) visible=%15 own=%16")
        .arg(frame.x())
        .arg(frame.y())
        .arg(frame.width())
        .arg(frame.height())
        .arg(width())
        .arg(height())
        .arg(int(isVisible()))
        .arg(int(isMinimized()))
        .arg(int(isMaximized()))
        .arg(view ? QString() : QStringLiteral("MISSING "))
        .arg(viewRect.width())
        .arg(viewRect.height())
        .arg(viewRect.x())
        .arg(viewRect.y())
        .arg(int(view && view->isVisible()))
        .arg(int(view && !view->isHidden()));
}

bool TopLevelWindow::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
        logLine(QStringLiteral("[window] %1: %2")
                    .arg(event->type() == QEvent::Show ? QStringLiteral("shown") : QStringLiteral("hidden"),
                         describeState()));
        break;
    case QEvent::Resize: {
        const QSize size = static_cast<QResizeEvent*>(event)->size();
        const QString kind = isMaximized() ? QStringLiteral("maximized") : QStringLiteral("changed");
        logLine(QStringLiteral("[window] resized (%1) to %2x%3: %4")
                    .arg(kind)
                    .arg(size.width())
                    .arg(size.height())
                    .arg(describeState()));
        break;
    }
    case QEvent::Paint: {
        // Runs before the base class handles the paint.
        const bool fixed = ensureViewShown();
        // True for one paint alone, as the counter goes up below; firstFramePainting is therefore
        // emitted once per window.
        if (_paints == 0) {
            logLine(QStringLiteral("[engine] first frame is ready"));
            emit firstFramePainting();
        }
        // Paints #1 to #8 are logged; from #9 on, just those that had to show the view again.
        if (_paints < kLoggedPaints || fixed)
            logLine(QStringLiteral("[window] paint #%1%2: %3")
                        .arg(_paints + 1)
                        .arg(fixed ? QStringLiteral(" (the view was hidden, showing it)") : QString())
                        .arg(describeState()));
        ++_paints;
        break;
    }
    case QEvent::WindowStateChange:
        if (isMinimized())
            logLine(QStringLiteral("[window] minimized, leaving the view alone"));
        break;
    default:
        break;
    }
    // Logging consumes nothing: the base class gets every event, or the window would neither paint
    // nor resize properly.
    return engine::AppHost::event(event);
}

void TopLevelWindow::snapshotTick() {
    ++_ticks;
    // Finds a hidden view even when no paint arrives to trigger the repair.
    if (ensureViewShown())
        update();
    // Tick 1 logs 1 * 2000 / 1000 = 2s and tick 30 logs 60s, after which the timer stops.
    logLine(QStringLiteral("[window] %1s in: %2").arg(_ticks * kSnapshotPeriodMs / 1000).arg(describeState()));
    if (_ticks >= kSnapshotTicks) {
        _snapshots.stop();
        logLine(QStringLiteral("[window] a minute has passed; no more snapshots"));
    }
}

} // namespace belmiq::runner
