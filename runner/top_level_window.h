#pragma once

#include "engine/app_host.h"

#include <QTimer>

namespace belmiq::runner {

// `asked` kept inside `available` (a screen's free area): moved down and right onto it when it
// starts outside, and shrunk to what is left right and below its origin, so that the window of
// a screen smaller than the first size is shown whole. An empty `available` changes nothing.
QRect fittedToScreen(const QRect& asked, const QRect& available);

// The runner's top-level window: it hosts the app's root view, comes forward when a later
// launch asks, keeps the root view shown, and writes its life to window.log (creation,
// sizes, the first paints, visibility, and a state snapshot every 2 s for the first minute).
class TopLevelWindow : public engine::AppHost {
    Q_OBJECT
public:
    static constexpr int kSnapshotPeriodMs = 2000;
    static constexpr int kSnapshotTicks = 30;
    static constexpr int kLoggedPaints = 8;

    explicit TopLevelWindow(QWidget* parent = nullptr);

    // Title, origin and size in logical pixels, fitted to the screen at the origin; the window
    // stays hidden until shown.
    void open(const QString& title, const QPoint& origin, const QSize& size);

    // What a later launch's activation does: show, restore, raise, focus, repair.
    void comeForward();

    // Shows the root view when it is hidden inside a window that is on screen (which
    // would paint nothing); true when it changed something.
    bool ensureViewShown();

    QString describeState() const;

signals:
    // The first paint of the window has begun; its frame reaches the screen when it ends.
    void firstFramePainting();

protected:
    bool event(QEvent* event) override;

private:
    void snapshotTick();

    QTimer _snapshots;
    int _ticks = 0;
    int _paints = 0;
};

} // namespace belmiq::runner
