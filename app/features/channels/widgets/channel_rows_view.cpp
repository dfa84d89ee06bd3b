/*
 * Shows the channel column as a list and turns mouse and keyboard input into signals; opening,
 * moving and joining are left to whoever is connected. A press is remembered and then becomes one
 * of three things: a click on release, a drag after enough vertical movement, or a long press on a
 * person. A drag recomputes its drop on each move, on each scroll step near an edge and once more
 * on release, and painting reads that same drop. Rows are tracked by key for hover, speech and the
 * current tile, so these survive setRows, while hover and speaking levels are handed to the
 * delegate through callbacks as it paints.
 */
#include "features/channels/widgets/channel_rows_view.h"

#include "core/constants/app_colors.h"
#include "core/theme/app_fonts.h"
#include "core/utils/breakpoints.h"
#include "core/utils/clock.h"
#include "core/utils/platform/haptics.h"
#include "features/channels/widgets/channel_icons.h"
#include "features/channels/widgets/channel_list_model.h"
#include "features/channels/widgets/channel_row_delegate.h"
#include "features/voice/widgets/speaking_hold.h"
#include "shared/banners/banner_catalog.h"
#include "shared/effects/blurred_layer.h"
#include "shared/utils/eased_value.h"
#include "shared/widgets/cached_image.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSet>
#include <QVariantAnimation>
#include <algorithm>
#include <cstdlib>
#include <utility>

namespace belmiq {

// The delegate gets callbacks rather than values, so each repaint reads the levels of that moment
// and the animations only have to ask for an update.
ChannelRowsView::ChannelRowsView(QWidget* parent)
    : QListView(parent)
    , _model(new ChannelListModel(this))
    , _delegate(new ChannelRowDelegate([this](const QString& key) { return hoverLevel(key); },
                                       [this](const QString& key) { return speakingLevel(key); }, this))
    , _hoverFade(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("channel_list_rows"));
    setModel(_model);
    setItemDelegate(_delegate);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Scroll values are then pixels, which the edge scrolling steps and the position restored in
    // setRows depend on.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Headers, tiles, people and count lines differ in height, so one size hint cannot stand for
    // the whole list.
    setUniformItemSizes(false);
    // Without tracking, moves arrive only while a button is held, and neither the hover nor the
    // cursor shape would follow the pointer.
    setMouseTracking(true);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setViewportMargins(0, 4, 0, 8);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"
                                 "QScrollBar:vertical { background: transparent; width: 8px; margin: 0; }"
                                 "QScrollBar::handle:vertical { background: %1; border-radius: 4px; min-height: 24px; }"
                                 "QScrollBar::add-line, QScrollBar::sub-line { height: 0; }"
                                 "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }")
                      .arg(AppColors::onSurfaceAlpha(0.2).name(QColor::HexArgb)));
    // A member's picture that arrives, or a banner someone puts on, repaints the lines on screen.
    connect(&ImageStore::instance(), &ImageStore::imageReady, viewport(), qOverload<>(&QWidget::update));
    connect(&bannerChanges(), &BannerChanges::changed, viewport(), qOverload<>(&QWidget::update));
    _hoverFade->setDuration(kHoverFadeMs);
    _hoverFade->setStartValue(0.0);
    _hoverFade->setEndValue(1.0);
    _hoverFade->setEasingCurve(QEasingCurve::OutCubic);
    connect(_hoverFade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        _hoverLevel = value.toReal();
        viewport()->update();
    });
}

void ChannelRowsView::setRows(QList<ChannelListRow> rows) {
    // The key is read before the model changes, because a row number from the old list may mean
    // another row in the new one.
    const QString currentKey = currentIndex().isValid() ? _model->rowAt(currentIndex().row()).key : QString();
    const int scroll = verticalScrollBar()->value();
    _model->setRows(std::move(rows));
    // Restores the current tile only if its key is still listed. NoUpdate moves the current index
    // and leaves the selection untouched.
    if (!currentKey.isEmpty() && _model->indexOfKey(currentKey) >= 0)
        selectionModel()->setCurrentIndex(_model->index(_model->indexOfKey(currentKey)), QItemSelectionModel::NoUpdate);
    // Lay out now, so the scroll range is the new list's before the old position is put back.
    executeDelayedItemsLayout();
    verticalScrollBar()->setValue(scroll);
    // The hovered row is gone and no leave event reports that, so the hover is cleared here.
    if (!_hoveredKey.isEmpty() && _model->indexOfKey(_hoveredKey) < 0)
        setHovered(QString());
    followSpeakers();
}

// Matches the speaking looks to the rows now in the model. A look is made when a member first
// speaks, kept through silence, and dropped once the member's row is no longer listed.
void ChannelRowsView::followSpeakers() {
    QSet<QString> shown;
    for (const ChannelListRow& row : _model->rows()) {
        if (row.kind != ChannelListRow::Kind::voiceMember || row.memberIdentity.isEmpty())
            continue;
        shown.insert(row.key);
        auto look = _speaking.find(row.key);
        if (look == _speaking.end()) {
            // Someone who has not spoken needs no look; speakingLevel answers 0 for a missing key.
            if (!row.memberSpeaking)
                continue;
            auto* hold = new SpeakingHold(false, this);
            auto* level = new EasedValue(kSpeakingFadeMs, QEasingCurve::OutCubic, this);
            level->setTarget(0);
            // The raw speaking flag goes to the hold, and only the hold's shown state steers the
            // fade, so short gaps in speech do not reach the paint directly.
            connect(hold, &SpeakingHold::shownChanged, level,
                    [level](bool on) { level->setTarget(on ? 1 : 0); });
            connect(level, &EasedValue::changed, viewport(), qOverload<>(&QWidget::update));
            look = _speaking.insert(row.key, {hold, level});
        }
        // Silence is reported as well as speech, since this is how the hold learns that a member
        // has stopped.
        look->hold->report(row.memberSpeaking);
    }
    // The iterator moves on by hand because erase already returns the next entry; a loop that also
    // advanced would skip one.
    for (auto look = _speaking.begin(); look != _speaking.end();) {
        if (shown.contains(look.key())) {
            ++look;
            continue;
        }
        // Deleting both objects also ends their connections, so a removed member can no longer
        // trigger repaints.
        delete look->hold;
        delete look->level;
        look = _speaking.erase(look);
    }
}

qreal ChannelRowsView::speakingLevel(const QString& key) const {
    const auto look = _speaking.constFind(key);
    return look == _speaking.cend() ? 0 : look->level->value();
}

// Takes the first selected tile. If none is selected, the current index stays where it was.
void ChannelRowsView::followSelection() {
    const QList<ChannelListRow>& rows = _model->rows();
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (rows[i].isSelectable() && rows[i].selected) {
            selectionModel()->setCurrentIndex(_model->index(int(i)), QItemSelectionModel::NoUpdate);
            return;
        }
}

QRect ChannelRowsView::rowRect(const QString& key) const {
    const int row = _model->indexOfKey(key);
    return row < 0 ? QRect() : visualRect(_model->index(row));
}

// Searches from the row next to `from`, so `from` may lie just outside the list: -1 with step 1
// begins at the first row, and the row count with step -1 at the last. The search does not wrap
// and gives -1 when it runs out.
int ChannelRowsView::nextSelectable(int from, int step) const {
    const int count = _model->rowCount();
    for (int row = from + step; row >= 0 && row < count; row += step)
        if (_model->rowAt(row).isSelectable())
            return row;
    return -1;
}

// The base class asks this for the target of navigation keys. Only up, down, home, end, next and
// previous are handled; other actions, such as page up, leave the current tile alone.
QModelIndex ChannelRowsView::moveCursor(CursorAction action, Qt::KeyboardModifiers) {
    const int current = currentIndex().isValid() ? currentIndex().row() : -1;
    const int count = _model->rowCount();
    int target = -1;
    switch (action) {
    case MoveUp:
    case MovePrevious:
        // With no current tile, moving up starts past the end and finds the last tile. Moving down
        // needs no such case, as -1 already leads to the first.
        target = current < 0 ? nextSelectable(count, -1) : nextSelectable(current, -1);
        break;
    case MoveDown:
    case MoveNext:
        target = nextSelectable(current, 1);
        break;
    case MoveHome:
        target = nextSelectable(-1, 1);
        break;
    case MoveEnd:
        target = nextSelectable(count, -1);
        break;
    default:
        break;
    }
    // At either end of the list nothing further is found, and the current tile is kept.
    return target < 0 ? currentIndex() : _model->index(target);
}

void ChannelRowsView::keyPressEvent(QKeyEvent* event) {
    // Escape is taken only during a drag; otherwise it goes on to the base class.
    if (event->key() == Qt::Key_Escape && _drag) {
        cancelDrag();
        event->accept();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentIndex().isValid()) {
        const ChannelListRow row = _model->rowAt(currentIndex().row());
        // A locked tile can be current but does not open. The key is accepted all the same, so it
        // goes no further.
        if (row.isSelectable() && !row.locked)
            emit rowOpened(row);
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Menu && currentIndex().isValid()) {
        const ChannelListRow row = _model->rowAt(currentIndex().row());
        // There is no pointer position to use here, so the menu is placed at the middle of the
        // row.
        emit menuRequested(row, viewport()->mapToGlobal(visualRect(currentIndex()).center()));
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

// Records what a later move or release needs. The base handler is not called, so the list's own
// press handling, with its selection and item dragging, does not run.
void ChannelRowsView::mousePressEvent(QMouseEvent* event) {
    // A persistent index follows its row through model changes and turns invalid if the row is
    // removed, so a release can tell whether it is still on the pressed row.
    _pressed = indexAt(event->position().toPoint());
    _pressedAt = event->position().toPoint();
    _pressedDrag.reset();
    // Only arms the drag; mouseMoveEvent starts it once the pointer has travelled far enough. Rows
    // that cannot be dragged leave this empty.
    if (event->button() == Qt::LeftButton && _pressed.isValid())
        _pressedDrag = ChannelRowDrag::from(_model->rowAt(_pressed.row()));
    if (event->button() == Qt::LeftButton && _pressed.isValid() && _model->rowAt(_pressed.row()).isSelectable())
        selectionModel()->setCurrentIndex(_pressed, QItemSelectionModel::NoUpdate);
    // A timer from an earlier press must go before a new one is stored, or its id would be
    // overwritten and it could no longer be cancelled.
    cancelLongPress();
    if (event->button() == Qt::LeftButton && _pressed.isValid() && _model->rowAt(_pressed.row()).memberMenu &&
        !isNarrowScreen(this))
        _longPressTimer = Clock::instance().singleShot(kLongPressMs, this, [this] {
            // The timer has fired, so its id is forgotten and a later cancelLongPress does not try
            // to cancel it.
            _longPressTimer = 0;
            // The pressed row may have left the list while the button was held.
            if (!_pressed.isValid())
                return;
            const ChannelListRow row = _model->rowAt(_pressed.row());
            // The press is spent on the menu: no click or drag follows from it.
            _pressed = QPersistentModelIndex();
            _pressedDrag.reset();
            emit memberMenuRequested(row, viewport()->mapToGlobal(_pressedAt));
        });
    event->accept();
}

void ChannelRowsView::cancelLongPress() {
    // The id is cleared in the same step, since a nonzero value is read elsewhere as a long press
    // still pending.
    Clock::instance().cancel(std::exchange(_longPressTimer, 0));
}

void ChannelRowsView::mouseReleaseEvent(QMouseEvent* event) {
    _pressedDrag.reset();
    cancelLongPress();
    if (_drag && event->button() == Qt::LeftButton) {
        // The drop is computed again at the point of release, so the row that receives it is the
        // one under the pointer now and not at the last move.
        moveDrag(event->position().toPoint());
        finishDrag();
        return;
    }
    const QPoint at = event->position().toPoint();
    const QModelIndex index = indexAt(at);
    // A click needs press and release on the same row. After a drag or a long press `_pressed` is
    // invalid, so neither ends in a click.
    const bool sameRow = index.isValid() && index == _pressed;
    _pressed = QPersistentModelIndex();
    if (event->button() != Qt::LeftButton || !sameRow)
        return;
    const ChannelListRow row = _model->rowAt(index.row());
    const ChannelRowDelegate::Buttons buttons = _delegate->buttonsOf(row, visualRect(index));
    // The plus and watch marks belong to headers and people, which are not selectable, so they are
    // tested before the isSelectable check below.
    if (buttons.plus && buttons.plus->contains(at)) {
        emit createChannelRequested();
        return;
    }
    if (buttons.watch && buttons.watch->contains(at)) {
        emit watchRequested(row);
        return;
    }
    // In a narrow window a tap opens the member menu. It comes after the watch mark, which would
    // otherwise be swallowed by the menu.
    if (row.memberMenu && isNarrowScreen(this)) {
        emit memberMenuRequested(row, viewport()->mapToGlobal(at));
        return;
    }
    if (!row.isSelectable())
        return;
    // The buttons lie inside the tile and so come before opening it. They are also tested ahead of
    // the locked check, which only holds back the opening.
    if (buttons.more && buttons.more->contains(at)) {
        emit menuRequested(row, viewport()->mapToGlobal(buttons.more->bottomLeft()));
        return;
    }
    if (buttons.chat && buttons.chat->contains(at)) {
        emit chatRequested(row);
        return;
    }
    if (buttons.invite && buttons.invite->contains(at)) {
        emit inviteRequested(row);
        return;
    }
    if (!row.locked)
        emit rowOpened(row);
}

void ChannelRowsView::mouseDoubleClickEvent(QMouseEvent* event) {
    // A second click is one more press: it must not open the tile twice or start editing.
    mousePressEvent(event);
}

void ChannelRowsView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (_drag) {
        moveDrag(at);
        event->accept();
        return;
    }
    // A pointer that travels the drag distance, counted as horizontal plus vertical movement, is
    // no longer holding still for a long press.
    if (_longPressTimer && (at - _pressedAt).manhattanLength() >= QApplication::startDragDistance())
        cancelLongPress();
    if (_pressedDrag && (event->buttons() & Qt::LeftButton)) {
        // Only a vertical move drags; a sideways one gives up the drag of this press.
        const QPoint moved = at - _pressedAt;
        const int threshold = QApplication::startDragDistance();
        // With a threshold of 10, a move of 3 across and 12 down starts the drag, while 12 across
        // and 4 down gives it up. An exact diagonal of 12 and 12 gives it up too, as the vertical
        // part must be the larger.
        if (std::abs(moved.y()) >= threshold && std::abs(moved.y()) > std::abs(moved.x())) {
            startDrag(*std::exchange(_pressedDrag, std::nullopt), at);
            event->accept();
            return;
        }
        if (std::abs(moved.x()) >= threshold)
            _pressedDrag.reset();
    }
    const QModelIndex index = indexAt(event->position().toPoint());
    const bool tile = index.isValid() && _model->rowAt(index.row()).isSelectable();
    // Only channel and thread tiles take the hover; over any other row, or none, the key is empty
    // and the hover ends.
    setHovered(tile ? _model->rowAt(index.row()).key : QString());
    const auto watchable = [&] {
        const std::optional<QRect> mark = _delegate->buttonsOf(_model->rowAt(index.row()), visualRect(index)).watch;
        return mark && mark->contains(at);
    };
    // The watch test reads the row, so it must stay behind the isValid check. A locked tile keeps
    // the arrow cursor unless the pointer is on such a mark.
    const bool clickable = (tile && !_model->rowAt(index.row()).locked) || (index.isValid() && watchable());
    viewport()->setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    event->accept();
}

// The first match decides: a managed category header, then a person with a menu, then a tile.
// Other rows ask for nothing.
void ChannelRowsView::contextMenuEvent(QContextMenuEvent* event) {
    const QModelIndex index = indexAt(event->pos());
    if (!index.isValid())
        return;
    const ChannelListRow& row = _model->rowAt(index.row());
    if (row.isCategoryHeader() && row.managed) {
        emit categoryMenuRequested(*row.channel.categoryId, event->globalPos());
        event->accept();
        return;
    }
    if (row.memberMenu) {
        // A long press still pending on this person would otherwise open the menu a second time.
        cancelLongPress();
        emit memberMenuRequested(row, event->globalPos());
        event->accept();
        return;
    }
    if (!row.isSelectable())
        return;
    emit menuRequested(_model->rowAt(index.row()), event->globalPos());
    event->accept();
}

void ChannelRowsView::startDrag(ChannelRowDrag drag, const QPoint& at) {
    _pressed = QPersistentModelIndex(); // the press no longer clicks
    cancelLongPress();
    // Must be set before moveDrag, which dereferences it.
    _drag = std::move(drag);
    _delegate->setFadedKey(_drag->sourceKey);
    Haptics::dragStarted();
    moveDrag(at);
}

// Recomputes the drop for a point in viewport coordinates. It needs a drag under way, and is also
// called when the rows scroll beneath a pointer that has not moved.
void ChannelRowsView::moveDrag(const QPoint& at) {
    _dragAt = at;
    const QModelIndex index = indexAt(at);
    const QRect rect = visualRect(index);
    // For a 37 pixel tile whose top is at 100, the middle is 18.5 down: y 118 is still the upper
    // half and y 119 the lower. Off the rows this is false and the row passed on is -1, which
    // gives no drop.
    const bool below = index.isValid() && at.y() - rect.top() > rect.height() / 2.0;
    _drop = channelRowDropAt(_model->rows(), *_drag, index.isValid() ? index.row() : -1, below);
    followDragEdge();
    viewport()->update();
}

void ChannelRowsView::cancelDrag() {
    // Lets hideEvent call this whether or not a drag is running.
    if (!_drag)
        return;
    _drag.reset();
    _drop.reset();
    endDrag();
}

// The part shared by a cancelled and a finished drag. The callers clear `_drag` and `_drop` first,
// so the repaint asked for here shows neither the chip nor the mark.
void ChannelRowsView::endDrag() {
    Clock::instance().cancel(std::exchange(_autoScrollTimer, 0));
    _delegate->setFadedKey(QString());
    viewport()->update();
}

// Gives the pixels to scroll per tick: negative near the top, positive near the bottom, 0 in the
// middle. In a viewport 300 high, y 27 gives -1, y 14 gives -7 and y 0 gives -14; at the bottom y
// 272 gives 1 and y 299 gives 14.
int ChannelRowsView::autoScrollStep() const {
    const int height = viewport()->height();
    if (height < 3 * kAutoScrollZone)
        return 0; // too short to tell an edge from the middle
    // Integer division makes a depth of 1 come to 0, which would read as being away from the edge,
    // so the step is at least 1.
    const auto step = [](int depth) { return std::max(1, kAutoScrollMaxStep * depth / kAutoScrollZone); };
    // A pointer dragged above the viewport has a negative y; it is clamped so the speed stays at
    // the maximum. The bottom edge is capped in the same way.
    if (_dragAt.y() < kAutoScrollZone)
        return -step(kAutoScrollZone - std::max(0, _dragAt.y()));
    if (_dragAt.y() >= height - kAutoScrollZone)
        return step(std::min(kAutoScrollZone, _dragAt.y() - (height - kAutoScrollZone) + 1));
    return 0;
}

void ChannelRowsView::followDragEdge() {
    const bool near = autoScrollStep() != 0;
    // The timer runs exactly while the pointer is near an edge. If that already holds, it is left
    // alone, so steady pointer moves do not keep restarting its interval.
    if (near == (_autoScrollTimer != 0))
        return;
    if (!near) {
        Clock::instance().cancel(std::exchange(_autoScrollTimer, 0));
        return;
    }
    _autoScrollTimer = Clock::instance().periodic(kAutoScrollTickMs, this, [this] {
        QScrollBar* bar = verticalScrollBar();
        const int before = bar->value();
        // The step is worked out on each tick, so the speed follows the pointer within the zone.
        // At the end of the range the bar keeps its value, and the drop need not be computed
        // again.
        bar->setValue(before + autoScrollStep());
        // The rows moved under a pointer that stands still: the drop is wherever it is now.
        if (_drag && bar->value() != before)
            moveDrag(_dragAt);
    });
}

void ChannelRowsView::finishDrag() {
    // Both members are emptied before any signal goes out, so a slot that rebuilds the list or
    // cancels the drag finds none under way.
    const ChannelRowDrag drag = *std::exchange(_drag, std::nullopt);
    const std::optional<ChannelRowDrop> drop = std::exchange(_drop, std::nullopt);
    endDrag();
    // Released over a row that refuses the drag, or over no row: the drag simply ends and nothing
    // is emitted.
    if (!drop)
        return;
    switch (drop->kind) {
    case ChannelRowDrop::Kind::channel:
        // The index is not compared with the channel's present place, so dropping it back where it
        // was also emits.
        emit channelDropped(drag.channel, drop->categoryId, drop->index);
        break;
    case ChannelRowDrop::Kind::category:
        emit categoryDropped(drag.categoryId, drop->index);
        break;
    case ChannelRowDrop::Kind::voiceMember:
        emit voiceMemberDropped(drag.member, drop->targetChannel);
        break;
    }
}

void ChannelRowsView::paintEvent(QPaintEvent* event) {
    // The rows are painted first so that the landing mark and the chip lie over them.
    QListView::paintEvent(event);
    if (!_drag)
        return;
    QPainter p(viewport());
    p.setRenderHint(QPainter::Antialiasing);
    paintDrag(p);
}

void ChannelRowsView::paintDrag(QPainter& p) const {
    if (_drop) {
        const int row = _model->indexOfKey(_drop->targetKey);
        // The mark is inset by the same side margin the delegate declares for its rows.
        const QRect target = visualRect(_model->index(row)).adjusted(ChannelRowDelegate::kSideMargin, 0,
                                                                     -ChannelRowDelegate::kSideMargin, 0);
        QColor wash = AppColors::primary();
        wash.setAlphaF(0.12);
        switch (_drop->look) {
        case ChannelRowDrop::Look::barAbove:
        case ChannelRowDrop::Look::barBelow: {
            // The 2 pixel bar is centred on the row's edge. For a row from 100 to 136, the bar
            // above covers 98 to 100 and the bar below 136 to 138.
            const qreal y = _drop->look == ChannelRowDrop::Look::barAbove ? target.top() - 1 : target.bottom() + 1;
            p.setPen(Qt::NoPen);
            p.setBrush(AppColors::primary());
            p.drawRoundedRect(QRectF(target.left() + 4, y - 1, target.width() - 8, 2), 1, 1);
            break;
        }
        case ChannelRowDrop::Look::highlight:
            p.setPen(Qt::NoPen);
            p.setBrush(wash);
            p.drawRoundedRect(QRectF(target), 8, 8);
            break;
        case ChannelRowDrop::Look::frame:
            p.setPen(QPen(AppColors::primary(), 1.5));
            p.setBrush(Qt::NoBrush);
            // The inset is half of the 1.5 pen width, which keeps the whole stroke inside the
            // target.
            p.drawRoundedRect(QRectF(target).adjusted(0.75, 0.75, -0.75, -0.75), 8, 8);
            break;
        }
    }
    // The chip that follows the pointer: a raised card with the dragged thing's icon and name.
    const ChannelIcon icon = _drag->kind == ChannelRowDrag::Kind::category      ? ChannelIcon::folder
                             : _drag->kind == ChannelRowDrag::Kind::voiceMember ? ChannelIcon::person
                             : _drag->channel.isVoice()                         ? ChannelIcon::speaker
                                                                                : ChannelIcon::hash;
    const QFont font = appFont(14);
    const QFontMetrics metrics(font);
    // Cutting the title at 200 pixels bounds the chip: 10 + 16 + 8 + 200 + 10 makes it at most
    // about 244 wide.
    const QString text = metrics.elidedText(_drag->title, Qt::ElideRight, 200);
    // The width adds padding, icon, gap, text and padding; the icon and text positions below
    // repeat these numbers and must change with them. The chip starts 8 pixels right of the
    // pointer.
    const QRectF chip(_dragAt.x() + 8, _dragAt.y() - 7 - metrics.height() / 2.0,
                      10 + 16 + 8 + metrics.horizontalAdvance(text) + 10,
                      7 + std::max(16, metrics.height()) + 7);
    QColor shadow(Qt::black);
    shadow.setAlphaF(AppColors::isLight() ? 0.22 : 0.45);
    // The area reaches further below the chip than above it, leaving room for the shadow's offset
    // of 3 pixels down. It is drawn before the card, which then covers its middle.
    paintBlurredLayer(p, chip.adjusted(-12, -8, 12, 16), 3, shadow, [&](QPainter& layer) {
        layer.setPen(Qt::NoPen);
        layer.setBrush(Qt::black);
        layer.drawRoundedRect(chip.translated(0, 3), 8, 8);
    });
    p.setPen(Qt::NoPen);
    p.setBrush(AppColors::panelBackground());
    p.drawRoundedRect(chip, 8, 8);
    paintChannelIcon(p, icon, QRectF(chip.left() + 10, chip.center().y() - 8, 16, 16),
                     AppColors::textSecondaryHigh());
    p.setFont(font);
    p.setPen(AppColors::pick(Qt::white, QColor(0xFF1E1F22)));
    p.drawText(chip.adjusted(10 + 16 + 8, 0, -10, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
}

void ChannelRowsView::leaveEvent(QEvent* event) {
    setHovered(QString());
    QListView::leaveEvent(event);
}

void ChannelRowsView::hideEvent(QHideEvent* event) {
    // A hidden list gets no release: the drag would hang on, scrolling nothing.
    cancelDrag();
    // Otherwise the timer could still open a member menu for a list that is no longer on screen.
    cancelLongPress();
    QListView::hideEvent(event);
}

void ChannelRowsView::setHovered(const QString& key) {
    // Moves within one tile end here; without this each of them would restart the fade from 0.
    if (key == _hoveredKey)
        return;
    _hoveredKey = key;
    // The delegate keeps its own copy of the key, so the two must change together.
    _delegate->setHoveredKey(key);
    _hoverFade->stop();
    // The new tile fades in from nothing, while the old one loses its highlight at once because
    // hoverLevel answers only for the current key.
    _hoverLevel = 0;
    if (!key.isEmpty())
        _hoverFade->start();
    viewport()->update();
}

qreal ChannelRowsView::hoverLevel(const QString& key) const {
    return key == _hoveredKey ? _hoverLevel : 0;
}

} // namespace belmiq
