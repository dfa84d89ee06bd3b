/*
 * Arranges the panels around the centre and moves the same widgets between a row and two drawers
 * as the window's width changes. applyLayout() does the moving, and setSidePanel() follows the
 * mode it recorded in _narrow. A stacked widget switches between this body and a loading page,
 * while the drawers and the syncing strip are children of the frame itself and float above the
 * stack. In narrow mode an application-wide event filter times left-button drags over the centre
 * and turns quick ones into drawer openings.
 */
#include "features/home/widgets/home_frame.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_fonts.h"
#include "core/theme/follow_palette.h"
#include "core/utils/breakpoints.h"
#include "features/home/utils/home_frame_rules.h"
#include "features/home/widgets/home_app_bar.h"
#include "features/home/widgets/slide_drawer.h"
#include "shared/widgets/busy_ring.h"
#include "shared/widgets/drawer_swipe_exclusion.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace belmiq {

namespace {

QWidget* buildSyncStrip(QWidget* parent) {
    auto* strip = new QWidget(parent);
    strip->setObjectName(QStringLiteral("home_syncing_strip"));
    strip->setAttribute(Qt::WA_StyledBackground);
    followPalette(strip, [strip] {
        // The id selector keeps the background and radius off the strip's children.
        strip->setStyleSheet(QStringLiteral("#home_syncing_strip { background: %1; border-radius: 12px; }")
                                 .arg(AppColors::panelBackground().name(QColor::HexArgb)));
    });
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(12, 6, 14, 6);
    row->setSpacing(8);
    row->addWidget(new BusyRing(16, 2, strip));
    auto* label = new QLabel(l10n::tr(QStringLiteral("syncing")), strip);
    label->setFont(appFont(12));
    followTextColour(label, &AppColors::textSecondary);
    row->addWidget(label);
    return strip;
}

} // namespace

HomeFrame::HomeFrame(QWidget* leftPanel, QWidget* centre, QWidget* parent)
    : QWidget(parent)
    , _leftPanel(leftPanel)
    , _centre(centre)
    , _pages(new QStackedWidget(this))
    , _body(new QWidget)
    , _appBar(new HomeAppBar)
    , _startDrawer(new SlideDrawer(SlideDrawer::Edge::start, this))
    , _endDrawer(new SlideDrawer(SlideDrawer::Edge::end, this)) {
    setObjectName(QStringLiteral("home_frame"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(_pages);
    _pages->addWidget(_body);

    auto* column = new QVBoxLayout(_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_appBar);
    _row = new QHBoxLayout;
    _row->setContentsMargins(0, 0, 0, 0);
    _row->setSpacing(0);
    column->addLayout(_row, 1);
    _row->addWidget(_leftPanel);
    _row->addWidget(_centre, 1);

    connect(_appBar, &HomeAppBar::menuRequested, this, [this] {
        // Takes the focus from a text field, say, so typing does not go on behind the open drawer.
        if (QWidget* focused = QApplication::focusWidget())
            focused->clearFocus();
        openStartDrawer();
    });
    // Presses go to the centre's innermost child and may be consumed there, so the frame has to
    // watch the whole application to see them.
    qApp->installEventFilter(this);
    // Must come last, as it uses the row, the app bar and the drawers. Its narrowChanged fires
    // before anyone outside can connect, so read isNarrow() for the starting mode.
    applyLayout(isNarrowScreen(double(width())));
}

// The width applies only in wide mode but is kept for a later switch to it. Passing the panel
// already held does nothing, even with another width.
void HomeFrame::setSidePanel(QWidget* panel, int width) {
    if (_side == panel)
        return;
    // _side is a QPointer, so a panel destroyed elsewhere reads as null here and is not deleted
    // twice.
    delete _side;
    _side = panel;
    _sideWidth = width;
    if (!panel)
        return;
    if (_narrow) {
        _endDrawer->setContent(panel, kEndDrawerWidth);
    } else {
        panel->setFixedWidth(_sideWidth);
        _row->addWidget(panel);
    }
}

void HomeFrame::setLoadingPage(QWidget* page) {
    if (_loadingPage == page)
        return;
    delete _loadingPage;
    _loadingPage = page;
    if (page) {
        // The drawers are not part of the stack, so changing its page would leave an open one over
        // the loading page.
        closeDrawers();
        _pages->addWidget(page);
        _pages->setCurrentWidget(page);
    } else {
        _pages->setCurrentWidget(_body);
    }
}

void HomeFrame::setSyncing(bool syncing) {
    // Built the first time it shows: most launches never show it, and its parts carry style
    // sheets of their own, which the first frame would pay for.
    if (!_syncStrip) {
        if (!syncing)
            return;
        _syncStrip = buildSyncStrip(this);
    }
    _syncStrip->setVisible(syncing);
    if (syncing) {
        placeSyncStrip();
        // Siblings made or raised later would otherwise cover the strip.
        _syncStrip->raise();
    }
}

void HomeFrame::openStartDrawer() {
    // In wide mode the drawers are empty and the panels already stand in the row.
    if (_narrow)
        _startDrawer->open();
}

void HomeFrame::openEndDrawer() {
    if (_narrow && _side)
        _endDrawer->open();
}

void HomeFrame::closeDrawers() {
    _startDrawer->close();
    _endDrawer->close();
}

void HomeFrame::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Runs on every resize but returns at once unless the breakpoint was crossed; the strip is
    // centred anew each time.
    applyLayout(isNarrowScreen(double(width())));
    placeSyncStrip();
}

void HomeFrame::applyLayout(bool narrow) {
    // _laidOut lets the first call through even when the window is wide, since _narrow already
    // starts as false.
    if (_laidOut && narrow == _narrow)
        return;
    _laidOut = true;
    _narrow = narrow;
    _appBar->setVisible(narrow);
    if (narrow) {
        _startDrawer->setContent(_leftPanel, _leftPanel->minimumWidth());
        if (_side) {
            // Lifts the fixed width that wide mode set; a 260 px panel could not fill the 340 px
            // drawer.
            _side->setMinimumWidth(0);
            _side->setMaximumWidth(QWIDGETSIZE_MAX);
            _endDrawer->setContent(_side, kEndDrawerWidth);
        }
    } else {
        // The drawers are closed, hidden and emptied before the row takes the panels back.
        closeDrawers();
        _startDrawer->hide();
        _endDrawer->hide();
        _startDrawer->setContent(nullptr, 0);
        _endDrawer->setContent(nullptr, 0);
        // Index 0 puts the left panel before the centre, while the side panel is appended after
        // it.
        _row->insertWidget(0, _leftPanel);
        // Qt hides a widget when it gets a new parent, so both panels are shown explicitly.
        _leftPanel->show();
        if (_side) {
            _side->setFixedWidth(_sideWidth);
            _row->addWidget(_side);
            _side->show();
        }
    }
    emit narrowChanged(narrow);
}

void HomeFrame::placeSyncStrip() {
    if (!_syncStrip)
        return;
    _syncStrip->adjustSize();
    // With a frame 900 px wide and a strip of 120, x is 390.
    _syncStrip->move((width() - _syncStrip->width()) / 2, 8);
}

// Only observes: each path hands the event on, so clicks in the centre work as usual.
bool HomeFrame::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    if (!_narrow || (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease))
        return QWidget::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    // Presses on the app bar or in a drawer do not start a drag.
    if (!widget || !(widget == _centre || _centre->isAncestorOf(widget)))
        return QWidget::eventFilter(watched, event);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton)
        return QWidget::eventFilter(watched, event);
    if (type == QEvent::MouseButtonPress) {
        _dragStart = mouse->globalPosition();
        _dragClock.start();
    } else if (_dragStart && DrawerSwipeExclusion::claims(mouse->points().first().id())) {
        _dragStart.reset(); // the drag panned an area of its own
    } else if (_dragStart) {
        onCentreDragEnded(mouse->globalPosition());
    }
    return QWidget::eventFilter(watched, event);
}

// Needs _dragStart to be set. It is cleared at once, so the same release seen again on its way up
// through parent widgets is ignored.
void HomeFrame::onCentreDragEnded(const QPointF& globalEnd) {
    const QPointF start = *_dragStart;
    _dragStart.reset();
    // At least 1 ms is assumed, which avoids dividing by zero. A drag of 120 px to the right in
    // 200 ms gives 600 px per second; to the left the value is negative.
    const double seconds = qMax<qint64>(_dragClock.elapsed(), 1) / 1000.0;
    FlingGesture gesture;
    // Mapped into the frame to be comparable with windowWidth; the velocity is a difference and
    // can use global positions.
    gesture.startX = mapFromGlobal(start).x();
    gesture.velocity = (globalEnd.x() - start.x()) / seconds;
    gesture.windowWidth = width();
    gesture.rightToLeft = layoutDirection() == Qt::RightToLeft;
    switch (drawerFlingFor(gesture, _side != nullptr)) {
    case DrawerFling::start:
        openStartDrawer();
        break;
    case DrawerFling::end:
        openEndDrawer();
        break;
    case DrawerFling::none:
        break;
    }
}

} // namespace belmiq
