/*
 * Draws a chat as one widget, placing just the rows near the viewport. Rows are indexed from the
 * newest (0) towards the oldest, and the scroll position is an anchor: one row's key and index
 * plus the y of its bottom edge. Changes mark the layout dirty, and ensureLaidOut rebuilds the
 * placed rows when a paint or a geometry query needs them. Edits of single rows go through
 * relayOut, which compares the rows on screen before and after and repaints as little as it can.
 * Mouse input is matched to a placed row, passed to the renderer's hit test and sent out as
 * signals.
 */
#include "features/chat/widgets/message_list_view.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/utils/clock.h"
#include "core/utils/platform/file_transfer.h"
#include "core/utils/spawn.h"
#include "core/utils/transient_notice.h"
#include "features/chat/utils/chat_row_texts.h"
#include "features/chat/widgets/actions/image_copy_notice.h"
#include "features/chat/widgets/bubble/welcome_message_bubble.h"
#include "features/chat/widgets/chat_row_painters.h"
#include "features/chat/widgets/plain_text_row_renderer.h"
#include "shared/widgets/cached_image.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QSet>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace belmiq {

namespace {

constexpr qreal kListWheelStepPixels = 60;
constexpr qreal kListArrowStepPixels = 40;
constexpr int kListSpinnerFrameMs = 50;
constexpr qint64 kLongPressMs = 500;
// Pixels of horizontal plus vertical movement that a hold tolerates before it is given up.
constexpr int kLongPressSlop = 10;

// Rows whose look follows the pointer inside them (a thread link, the reveal button); the others
// only draw whether they are hovered.
bool drawsPointer(ChatListRow::Kind kind) {
    return kind == ChatListRow::Kind::system || kind == ChatListRow::Kind::blocked;
}

} // namespace

MessageListView::MessageListView(QWidget* parent)
    : QWidget(parent)
    , _plainRenderer(std::make_unique<PlainTextRowRenderer>())
    , _renderer(_plainRenderer.get()) {
    setObjectName(QStringLiteral("message_list"));
    // Without tracking, Qt sends move events only while a button is down, and hovering would not
    // work.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // Qt no longer clears the background before painting, so paintEvent has to fill the whole
    // exposed area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Animated pictures in the rows on screen show their next frame; off screen nothing asks.
    connect(&ImageStore::instance(), &ImageStore::framesAdvanced, this, [this] {
        if (isVisible())
            update();
    });
}

// A timer id of 0 means that no timer runs; the same convention holds for all four timers in the
// class.
MessageListView::~MessageListView() {
    if (_spinnerTimer)
        Clock::instance().cancel(_spinnerTimer);
    if (_fadeTimer)
        Clock::instance().cancel(_fadeTimer);
    if (_longPressTimer)
        Clock::instance().cancel(_longPressTimer);
    if (_measureAheadTimer)
        Clock::instance().cancel(_measureAheadTimer);
}

// Null brings back the built-in plain renderer. The list keeps a bare pointer and does not delete
// it, so a renderer must stay alive for as long as it is set here.
void MessageListView::setRenderer(MessageRowRenderer* renderer) {
    _renderer = renderer ? renderer : _plainRenderer.get();
    invalidateLayouts();
}

// Raising the generation makes all stored heights stale at once, because knownHeightOf compares
// it; no entry has to be touched.
void MessageListView::invalidateLayouts() {
    ++_generation;
    _renderer->invalidateLayouts();
    markDirty();
}

// Takes a key and not an index, since a renderer may report back after rows have moved. A key that
// is no longer in the list has no height to drop.
void MessageListView::invalidateRow(const QString& key, bool sizeChanged) {
    // Called by the renderer, also while rows are laid out or painted: the layout waits for the
    // next paint. A look that changed at the same size repaints its row alone.
    if (sizeChanged) {
        if (const int index = indexOf(key); index >= 0)
            heightEntryAt(index) = {};
        markDirty();
    } else if (!_dirty) {
        // While the layout is dirty a full repaint is already on its way, so a single row is
        // repainted only when the layout is current.
        updateRow(key);
    }
}

// Swaps in a whole new list. The order matters: until the heights are carried over,
// _sequenceByKey, _newestSequence and _heights must still describe the old rows, because indexOf
// and heightEntryAt are used to find the old entries.
void MessageListView::setRows(NewestFirstRows rows) {
    const NewestFirstRows previous = std::exchange(_rows, std::move(rows));
    startHighlightFades(previous);
    // The rows kept keep their measured heights, found by key among the ones they replace.
    QList<HeightEntry> heights(_rows.size());
    for (qsizetype i = 0; i < _rows.size(); ++i)
        if (const int was = indexOf(_rows.at(i).key); was >= 0)
            heights[heights.size() - 1 - i] = heightEntryAt(was);
    // Heights are stored oldest first, the reverse of the row index: with 3 rows, row 0 has its
    // entry at position 2.
    _heights = std::move(heights);
    _sequenceByKey.clear();
    _sequenceByKey.reserve(_rows.size());
    // Sequence numbers fall from the newest row to the oldest: 3 rows get 2, 1 and 0. Keys must be
    // unique, as a repeated key would resolve to the older of its rows.
    _newestSequence = _rows.size() - 1;
    for (int i = 0; i < _rows.size(); ++i)
        _sequenceByKey.insert(_rows.at(i).key, _newestSequence - i);
    rowsMoved();
    markDirty();
}

// The index is the distance from the newest sequence number. When a message arrives at the newest
// end, raising _newestSequence from 2 to 3 shifts the index of all older rows without rewriting
// their map entries. Returns -1 for an unknown key.
int MessageListView::indexOf(const QString& key) const {
    const auto found = _sequenceByKey.constFind(key);
    return found == _sequenceByKey.constEnd() ? -1 : int(_newestSequence - *found);
}

// Inserts one row at an index, clamped into the list. The keys are renumbered while _rows still
// has its old order, so the loop below can go by the old indices.
void MessageListView::insertRow(int index, ChatListRow row) {
    index = std::clamp(index, 0, int(_rows.size()));
    if (index == _rows.size()) {
        // At the oldest end nothing is renumbered, and the sequence may go below zero: with 3 rows
        // and a newest sequence of 2, the new oldest row gets -1. Only differences count, so that
        // is fine.
        _sequenceByKey.insert(row.key, _newestSequence - index);
    } else {
        // The newer rows move one place up; at the newest end that is only the new row.
        ++_newestSequence;
        for (int i = 0; i < index; ++i)
            _sequenceByKey[_rows.at(i).key] = _newestSequence - i;
        _sequenceByKey.insert(row.key, _newestSequence - index);
    }
    if (row.highlighted)
        startHighlightFade(row.key);
    // The key is copied because the row is moved away on the next line and relayOut still needs
    // it.
    const QString key = row.key;
    _rows.insert(index, std::move(row));
    // In the reversed height list a new newest row (index 0) goes at the end, which also avoids
    // moving the other entries.
    _heights.insert(_heights.size() - index, HeightEntry{});
    rowsMoved();
    relayOut(key);
}

// Puts a new version of a row, or another row, in the same place. An index out of range is
// ignored. The height entry is left alone when the key stays: a changed stamp makes knownHeightOf
// reject it.
void MessageListView::replaceRow(int index, ChatListRow row) {
    if (index < 0 || index >= _rows.size())
        return;
    ChatListRow& held = _rows.ref(index);
    if (held.key != row.key) {
        forgetRow(held.key);
        heightEntryAt(index) = {};
        _sequenceByKey.insert(row.key, _newestSequence - index);
    } else if (held.highlighted != row.highlighted) {
        startHighlightFade(row.key);
    }
    // The comparisons with the held row have to happen before the move below overwrites it. A
    // stamp of 0 does not count as alike, so such a row is laid out again.
    const bool keyChanged = held.key != row.key;
    // The stamps change with anything the row shows: a neighbour built again alike (a new
    // message below it) is neither laid out nor painted again.
    const bool looksAlike = !keyChanged && held.stamp != 0 && held.stamp == row.stamp &&
                            held.bodyStamp == row.bodyStamp && held.highlighted == row.highlighted;
    held = std::move(row);
    // With an unchanged key the indices, the anchor and the selection still hold, so there is
    // nothing to bring up to date.
    if (keyChanged)
        rowsMoved();
    if (!looksAlike)
        relayOut(held.key);
}

// Removes one row, forgetting its key first because the row itself is gone afterwards.
void MessageListView::removeRow(int index) {
    if (index < 0 || index >= _rows.size())
        return;
    forgetRow(_rows.at(index).key);
    _heights.removeAt(_heights.size() - 1 - index);
    _rows.removeAt(index);
    // Renumber the shorter side: the newer rows keep their index when the newest sequence
    // drops with them, the older ones move one place down.
    if (index < _rows.size() - index) {
        // Removing row 1 of 5: the newest sequence drops from 4 to 3 and row 0 is given 3. The row
        // that was at index 2 keeps its sequence 2 and so now answers to index 1.
        --_newestSequence;
        for (int i = 0; i < index; ++i)
            _sequenceByKey[_rows.at(i).key] = _newestSequence - i;
    } else {
        // Removing row 3 of 5: the newest sequence stays 4, and the row that slid from index 4 to
        // 3 goes from sequence 0 to 1.
        for (int i = index; i < _rows.size(); ++i)
            _sequenceByKey[_rows.at(i).key] = _newestSequence - i;
    }
    rowsMoved();
    relayOut({});
}

// Trims the far end of the history. A count above the number of rows empties the list, and one of
// zero or less does nothing.
void MessageListView::removeOldestRows(int count) {
    count = std::min(count, int(_rows.size()));
    if (count <= 0)
        return;
    // Indices count from the newest row, so the rows that stay keep theirs.
    for (int i = int(_rows.size()) - count; i < _rows.size(); ++i)
        forgetRow(_rows.at(i).key);
    _rows.removeOldest(count);
    // The oldest heights stand at the front, so the same count comes off the start.
    _heights.remove(0, count);
    rowsMoved();
    relayOut({});
}

// Drops what is kept under the key outside the row list. The selection is not handled here;
// rowsMoved notices a missing end itself.
void MessageListView::forgetRow(const QString& key) {
    _sequenceByKey.remove(key);
    _highlightFadeStarts.remove(key);
    if (_hoveredKey == key)
        _hoveredKey.clear();
}

// Brings the anchor, selection and spinner back in line after rows came or went. Call it once
// _rows and _sequenceByKey agree again, since it relies on indexOf.
void MessageListView::rowsMoved() {
    // A selection needs both its ends; when the row of either one is gone, the whole selection
    // goes.
    if (_selectionAnchor && (indexOf(_selectionAnchor->key) < 0 || indexOf(_selectionFocus->key) < 0))
        clearSelection();
    // While the list follows the bottom, the newest row is pinned to the bottom edge, so a new
    // message comes into view by itself.
    if (_rows.isEmpty() || _followBottom) {
        _anchorIndex = 0;
        _anchorBottom = height();
    } else if (const int found = indexOf(_anchorKey); found >= 0) {
        // Otherwise the anchor follows its key and keeps its bottom edge: with the anchor at index
        // 4, a message arriving at index 0 makes it 5, and the text being read stays where it is.
        _anchorIndex = found;
    } else {
        // The anchored row went away: the row now at its place takes over.
        _anchorIndex = std::clamp(_anchorIndex, 0, int(_rows.size()) - 1);
    }
    _anchorKey = _rows.isEmpty() ? QString() : _rows.at(_anchorIndex).key;
    updateSpinner();
}

// A row with both separators still takes the height of one, matching paintRow, which draws one of
// the two.
int MessageListView::separatorHeightOf(const ChatListRow& row) const {
    return row.dateSeparator || row.unreadSeparator ? chat_rows::kSeparatorHeight : 0;
}

MessageListView::HeightEntry& MessageListView::heightEntryAt(int index) {
    return _heights[_heights.size() - 1 - index];
}

// A stored height holds only for the row stamp, list width and generation it was measured with. A
// resize, an edit or a change of renderer therefore needs no clearing of entries. Returns null
// when the row has to be measured.
const MessageListView::HeightEntry* MessageListView::knownHeightOf(int index) const {
    const HeightEntry& entry = _heights.at(_heights.size() - 1 - index);
    if (entry.stamp != _rows.at(index).stamp || entry.width != width() || entry.generation != _generation)
        return nullptr;
    return &entry;
}

// Counts the measurements made on demand during a layout; those made ahead of time go to a counter
// of their own in measureAhead.
int MessageListView::heightOf(int index) {
    if (const HeightEntry* known = knownHeightOf(index))
        return known->height;
    ++_layoutStats.heightsMeasured;
    return measureHeightOf(index);
}

// Measures a row whatever is stored and saves the result under its present stamp, width and
// generation. Blocked and loading rows have a fixed height without room for a separator.
int MessageListView::measureHeightOf(int index) {
    const ChatListRow& row = _rows.at(index);
    const int width = this->width();
    int height = 0;
    switch (row.kind) {
    case ChatListRow::Kind::blocked:
        height = chat_rows::kBlockedRowHeight;
        break;
    case ChatListRow::Kind::loadingOlder:
        height = chat_rows::kSpinnerRowHeight;
        break;
    case ChatListRow::Kind::system:
        height = separatorHeightOf(row) + chat_rows::kSystemRowHeight;
        break;
    case ChatListRow::Kind::bubble:
    case ChatListRow::Kind::tip:
    case ChatListRow::Kind::welcome:
        // A negative answer from the renderer counts as no height, as placing rows relies on
        // heights that do not run backwards.
        height = separatorHeightOf(row) + std::max(0, _renderer->heightForWidth(row, width));
        break;
    }
    heightEntryAt(index) = {row.stamp, width, _generation, height};
    return height;
}

void MessageListView::markDirty() {
    _dirty = true;
    update();
}

// While a batch is open, relayOut only collects changes. Batches may nest; the count reaches zero
// when the outermost one is destroyed, and that applies them all in one step.
MessageListView::ChangeBatch::ChangeBatch(MessageListView& list)
    : _list(list) {
    ++_list._openBatches;
}

MessageListView::ChangeBatch::~ChangeBatch() {
    if (--_list._openBatches == 0 && _list._pendingChange)
        _list.applyPendingChange();
}

// Records a change and applies it at once unless a batch is open. The first change keeps a copy of
// the rows on screen; later ones in the same batch leave that copy alone, so the comparison runs
// from what was last laid out to the final state. An empty key stands for a removal, which leaves
// no row to repaint.
void MessageListView::relayOut(const QString& changedKey) {
    // Still dirty at the first change: a repaint of everything is asked for already.
    if (!_pendingChange)
        _pendingChange = PendingChange{_shownRows, _dirty, {}};
    if (!changedKey.isEmpty() && !_pendingChange->changedKeys.contains(changedKey))
        _pendingChange->changedKeys.append(changedKey);
    _dirty = true;
    if (_openBatches == 0)
        applyPendingChange();
}

// Chooses the cheapest repaint that covers the collected changes: the whole list, the changed rows
// alone, or a pixel scroll plus the parts it cannot supply. Callers must make sure that a change
// is pending, as the optional is read without a check.
void MessageListView::applyPendingChange() {
    const PendingChange change = *std::exchange(_pendingChange, std::nullopt);
    const QList<ShownRow>& before = change.before;
    // The new layout has to exist before _shownRows can be compared with the earlier copy.
    ensureLaidOut();
    const auto updateChanged = [&] {
        for (const QString& key : change.changedKeys)
            updateRow(key);
    };
    if (change.repaintAsked) {
        update();
    } else if (_shownRows == before) {
        updateChanged();
    } else if (const ShownRowsByKey shownNow = byKey(_shownRows);
               const std::optional<int> shift = uniformShift(before, shownNow, change.changedKeys)) {
        // Everything else on screen moved by the same distance (a row came or grew at the
        // bottom): the window system moves the painted pixels, and only the changed rows and
        // the rows that came into view are drawn. The row-bound child widgets move with them.
        scroll(0, *shift);
        // The rows are marked after the scroll so that their rectangles, which come from the new
        // layout, name their final places.
        updateChanged();
        // Points into the earlier copy, which lives until the end of this method.
        const ShownRowsByKey shownBefore = byKey(before);
        for (const ShownRow& shown : std::as_const(_shownRows))
            if (!shownBefore.contains(shown.key))
                updateRow(shown.key);
        // What the changed rows and the rows that went left behind may now be bare background.
        for (const ShownRow& was : before)
            if (change.changedKeys.contains(was.key) || !shownNow.contains(was.key))
                update(0, int(std::lround(was.top)) + *shift, width(), was.height);
    } else {
        update();
    }
}

// The map points at the elements of the list it was given, so it is valid only while that list is
// neither changed nor destroyed.
MessageListView::ShownRowsByKey MessageListView::byKey(const QList<ShownRow>& rows) {
    ShownRowsByKey found;
    found.reserve(rows.size());
    for (const ShownRow& row : rows)
        found.insert(row.key, &row);
    return found;
}

// Finds the one vertical distance by which all unchanged rows still on screen have moved. If a
// 60-pixel message arrives at the bottom, each of them reports -60 and the painted pixels can be
// moved by that much. Rows that changed or left the screen are passed over, since they are
// repainted separately.
std::optional<int> MessageListView::uniformShift(const QList<ShownRow>& before,
                                                 const ShownRowsByKey& shownNow,
                                                 const QStringList& changedKeys) {
    // Painted at whole pixels: a row's place on screen is its rounded top.
    std::optional<int> shift;
    for (const ShownRow& was : before) {
        if (changedKeys.contains(was.key))
            continue;
        const ShownRow* now = shownNow.value(was.key);
        if (!now)
            continue;
        // Halves round away from zero, so equal moves can differ once rounded. Moving up by 1
        // takes a row from 10.5 to 9.5, drawn at 11 and then 10, but a row from 0.5 to -0.5, drawn
        // at 1 and then -1. The distances -1 and -2 disagree, and the caller repaints everything.
        const int by = int(std::lround(now->top)) - int(std::lround(was.top));
        if (now->height != was.height || (shift && *shift != by))
            return std::nullopt;
        shift = by;
    }
    // Empty when no unchanged row stayed in view. A distance of 0 is a real answer and still lets
    // the caller take the cheaper path.
    return shift;
}

// Brings _placed, the anchor and _shownRows up to date; it costs nothing when the layout is
// current, so geometry queries call it freely. It can change the scroll position when the old one
// lies beyond an end of the list.
void MessageListView::ensureLaidOut() {
    if (!_dirty)
        return;
    // Cleared before the work starts: if the renderer invalidates a row while being measured, the
    // flag is set again and another layout follows.
    _dirty = false;
    layOutFromAnchor();
    moveAnchorToBottomEdge();
    // _placed also holds rows in the margin outside the viewport; only those that touch it matter
    // for comparing what is on screen.
    _shownRows.clear();
    for (const Placed& placed : std::as_const(_placed))
        if (placed.top < height() && placed.top + placed.height > 0)
            _shownRows.append({_rows.at(placed.index).key, placed.top, placed.height});
    scheduleMeasureAhead();
}

// Queues a slice of measuring for rows beyond the placed ones, unless one is queued already or
// nothing is left to measure. The walk made here only looks at stored heights and stops at the
// first one missing.
void MessageListView::scheduleMeasureAhead() {
    if (_measureAheadTimer || _placed.isEmpty())
        return;
    // A live row at the bottom of a list measured ahead leaves nothing to measure: no timer
    // is started for it.
    const bool allKnown = walkAhead([this](int index) -> std::optional<int> {
        const HeightEntry* known = knownHeightOf(index);
        return known ? std::optional<int>(known->height) : std::nullopt;
    });
    if (allKnown)
        return;
    _measureAheadTimer = Clock::instance().singleShot(0, this, [this] {
        // The id is reset first, as otherwise measureAhead could not queue the slice after this
        // one.
        _measureAheadTimer = 0;
        measureAhead();
    });
}

// Visits rows outwards from both ends of the placed ones until they cover the reach or the list
// ends. The visitor returns the row's height, or nothing to stop. The result is true only if both
// sides were walked to their end. At least one row must be placed.
bool MessageListView::walkAhead(const std::function<std::optional<int>(int index)>& visit) const {
    const qreal reach = kCacheExtent + kMeasureAheadViews * height();
    const auto walkSide = [&](int from, int step, qreal distance) {
        for (int i = from; i >= 0 && i < _rows.size() && distance < reach; i += step) {
            const std::optional<int> rowHeight = visit(i);
            if (!rowHeight)
                return false;
            distance += *rowHeight;
        }
        return true;
    };
    // Older rows first: reading back through history is the common way to scroll.
    const Placed& oldest = _placed.last();
    const Placed& newest = _placed.first();
    // The walk starts from the distance already covered: an oldest placed row with its top at -250
    // has 250 pixels above the view behind it. The newer side is not visited until the older one
    // is complete.
    return walkSide(oldest.index + 1, 1, -oldest.top) &&
           walkSide(newest.index - 1, -1, newest.top + newest.height - height());
}

// Measures rows in short slices, so that scrolling finds their heights ready without one long
// pause in the interface.
void MessageListView::measureAhead() {
    // A list that moved since is laid out again first, and that schedules the next slice.
    if (_dirty || _placed.isEmpty() || !isVisible())
        return;
    QElapsedTimer slice;
    slice.start();
    const bool done = walkAhead([&](int index) -> std::optional<int> {
        if (const HeightEntry* known = knownHeightOf(index))
            return known->height;
        // The time is checked after measuring, so a slice gets at least one missing height done
        // however slow the row is. That height is stored even when the walk stops here, and the
        // next slice passes over it.
        const int measured = measureHeightOf(index);
        ++_heightsMeasuredAhead;
        if (slice.elapsed() >= kMeasureAheadSliceMs)
            return std::nullopt;
        return measured;
    });
    if (!done)
        scheduleMeasureAhead();
}

// Fills _placed by walking from the anchor's bottom edge down to newer rows and up to older ones,
// a margin past the view on both sides. The anchor index must be in range for a list that is not
// empty, which rowsMoved sees to.
void MessageListView::layOutFromAnchor() {
    _layoutStats = {};
    _placed.clear();
    const int n = int(_rows.size());
    if (n == 0)
        return;
    const qreal viewHeight = height();
    constexpr qreal unknown = std::numeric_limits<qreal>::infinity();
    // Each pass places rows around the anchor; a pass that finds the ends out of bounds moves
    // the anchor and places again. The last pass is kept whatever it finds.
    for (int pass = 0; pass < 3; ++pass) {
        _placed.clear();
        const int anchor = _anchorIndex;
        QList<Placed> below; // newer rows, from the anchor down
        qreal y = _anchorBottom;
        for (int i = anchor - 1; i >= 0 && y < viewHeight + kCacheExtent; --i) {
            const int h = heightOf(i);
            below.append({i, y, h, separatorHeightOf(_rows.at(i))});
            y += h;
        }
        const bool newestPlaced = anchor == 0 || (!below.isEmpty() && below.last().index == 0);
        // If the walk stopped before the newest row, its bottom is unknown but beyond the view.
        // Infinity then fails the check for a gap below and leaves unlimited room for the shift
        // upwards.
        const qreal newestBottom = anchor == 0 ? _anchorBottom : (newestPlaced ? y : unknown);
        const bool lastPass = pass == 2;
        if (newestBottom < viewHeight - 0.5 && !lastPass) {
            // In a view of 600 with the newest row ending at 540, everything moves down by 60 and
            // is placed again, since other rows may now be in reach.
            _anchorBottom += viewHeight - newestBottom; // nothing may stand below the newest row
            continue;
        }
        const int anchorHeight = heightOf(anchor);
        QList<Placed> above{
            {anchor, _anchorBottom - anchorHeight, anchorHeight, separatorHeightOf(_rows.at(anchor))}};
        y = _anchorBottom - anchorHeight;
        for (int i = anchor + 1; i < n && y > -kCacheExtent; ++i) {
            const int h = heightOf(i);
            y -= h;
            above.append({i, y, h, separatorHeightOf(_rows.at(i))});
        }
        const bool oldestPlaced = above.last().index == n - 1;
        if (oldestPlaced && y > 0.5 && !lastPass) {
            // A gap above the oldest row: move up, but never lift the newest row off the bottom.
            const qreal room = newestBottom - viewHeight;
            // With the oldest row's top at 100 and the newest row ending at 640 in a view of 600,
            // the rows move up by 40, not 100. In a list shorter than the view the room is 0, so
            // its rows stay at the bottom with the gap above them.
            const qreal shift = std::min(y, room);
            if (shift > 0.5) {
                _anchorBottom -= shift;
                continue;
            }
        }
        // The newer rows were collected from the anchor downwards, so they are added in reverse.
        // _placed then runs from the newest row to the oldest, which walkAhead and
        // moveAnchorToBottomEdge depend on when they take its first and last entries.
        for (qsizetype i = below.size() - 1; i >= 0; --i)
            _placed.append(below[i]);
        _placed.append(above);
        break;
    }
    _layoutStats.rowsPlaced = int(_placed.size());
}

// Hands the anchor to the row that crosses the bottom edge of the view, without moving anything.
// As rows are stacked upwards from the anchor's bottom, a row above it that changes height then
// pushes only what lies higher, and the bottom of the view holds still.
void MessageListView::moveAnchorToBottomEdge() {
    if (_placed.isEmpty()) {
        // An empty list counts as being at the bottom, so the first rows to arrive are shown from
        // the newest.
        _followBottom = true;
        return;
    }
    const qreal viewHeight = height();
    // The newest placed row stands in when none crosses the edge.
    const Placed* chosen = &_placed.first();
    for (const Placed& placed : _placed)
        if (placed.top < viewHeight && placed.top + placed.height >= viewHeight) {
            chosen = &placed;
            break;
        }
    _anchorIndex = chosen->index;
    _anchorKey = _rows.at(chosen->index).key;
    _anchorBottom = chosen->top + chosen->height;
    // Following is worked out anew from the position after each layout. Scrolling back down to
    // within half a pixel of the end is therefore enough for new messages to be followed again.
    _followBottom = _anchorIndex == 0 && std::abs(_anchorBottom - viewHeight) < 0.5;
}

// Positive pixels move the content down and bring older rows into view; negative ones lead towards
// the newest.
void MessageListView::scrollBy(qreal pixels) {
    if (_rows.isEmpty() || pixels == 0)
        return;
    // The starting position has to be a settled one, or a correction still due would be taken for
    // scrolling.
    ensureLaidOut();
    const QString keyBefore = _anchorKey;
    const qreal bottomBefore = _anchorBottom;
    const int n = int(_rows.size());
    const qreal viewHeight = height();
    _anchorBottom += pixels;
    // Walk the anchor to the row that now holds the bottom edge, measuring only rows passed.
    for (;;) {
        // In a view of 600, an 80-pixel anchor row ending at 600 is scrolled by 100: it ends at
        // 700 and its top, 620, is out of view. The next older row becomes the anchor with its
        // bottom at 620, and if it is 50 tall it reaches up to 570, so the walk stops.
        const qreal top = _anchorBottom - heightOf(_anchorIndex);
        if (top > viewHeight && _anchorIndex < n - 1) {
            _anchorBottom = top;
            ++_anchorIndex;
        } else if (_anchorBottom < viewHeight && _anchorIndex > 0) {
            --_anchorIndex;
            _anchorBottom += heightOf(_anchorIndex);
        } else {
            break;
        }
    }
    _anchorKey = _rows.at(_anchorIndex).key;
    // The layout that follows sets this again if the list still stands at its end.
    _followBottom = false;
    markDirty();
    ensureLaidOut();
    // Compared after the layout, which may have taken back part or all of the move at an end of
    // the list. A wheel turn that changes nothing sends no signal.
    if (_anchorKey != keyBefore || std::abs(_anchorBottom - bottomBefore) > 0.01)
        emit scrolled();
}

// Pins the newest row to the bottom edge and goes on following it. The scrolled signal is sent
// even when the list was there already.
void MessageListView::scrollToBottom() {
    if (_rows.isEmpty())
        return;
    // Already there: the rows a change moved were repainted with it, nothing more is due.
    const bool there = _followBottom && _anchorIndex == 0 && std::abs(_anchorBottom - height()) < 0.5;
    _anchorIndex = 0;
    _anchorKey = _rows.constFirst().key;
    _anchorBottom = height();
    _followBottom = true;
    if (!there)
        markDirty();
    emit scrolled();
}

// Centres a row in the view: with a height of 600, a 100-pixel row gets its bottom at 350 and so
// its top at 250. Near an end of the list the layout pulls the rows back to the edge, and the row
// stands off centre. Returns false and moves nothing when the key is unknown.
bool MessageListView::revealRow(const QString& key) {
    const int found = indexOf(key);
    if (found < 0)
        return false;
    _anchorIndex = found;
    _anchorKey = key;
    _anchorBottom = (height() + heightOf(found)) / 2.0;
    // Left on, this would make the next change of rows jump back to the bottom.
    _followBottom = false;
    markDirty();
    ensureLaidOut();
    emit scrolled();
    return true;
}

// Tells whether at most the given distance of content lies below the view. Adding up stops once
// the distance is passed, so a list scrolled far up does not measure everything beneath it: for
// 100 pixels, 20 hidden in the anchor row plus rows of 50 and 60 already settle it. An empty list
// is within any distance.
bool MessageListView::isWithinFromBottom(qreal distance) {
    if (_rows.isEmpty())
        return true;
    ensureLaidOut();
    qreal offset = _anchorBottom - height();
    for (int i = 0; i < _anchorIndex && offset <= distance; ++i)
        offset += heightOf(i);
    return offset <= distance;
}

// The same question for the older end. The hidden content is the negated top of the rows added so
// far; in a list shorter than the view it comes out negative, which counts as near.
bool MessageListView::isWithinFromTop(qreal distance) {
    if (_rows.isEmpty())
        return true;
    ensureLaidOut();
    qreal top = _anchorBottom - heightOf(_anchorIndex);
    for (int i = _anchorIndex + 1; i < _rows.size() && -top <= distance; ++i)
        top -= heightOf(i);
    return -top <= distance;
}

// Returns null for a row that is unknown or too far off screen to be placed. The pointer leads
// into _placed and lasts until the next layout.
const MessageListView::Placed* MessageListView::placedFor(const QString& key) {
    ensureLaidOut();
    const int index = indexOf(key);
    for (const Placed& placed : _placed)
        if (index >= 0 && placed.index == index)
            return &placed;
    return nullptr;
}

// The top edge belongs to a row and the bottom edge to the one below, so a point between two rows
// matches one of them.
const MessageListView::Placed* MessageListView::placedAt(QPoint point) {
    ensureLaidOut();
    for (const Placed& placed : _placed)
        if (point.y() >= placed.top && point.y() < placed.top + placed.height)
            return &placed;
    return nullptr;
}

// The row's area without its separator, in the rounded position where the row is painted. The
// renderer's painting and hit tests have to get this same box to agree.
QRect MessageListView::contentBoxOf(const Placed& placed) const {
    const int top = int(std::lround(placed.top));
    return QRect(0, top + placed.separatorHeight, width(), placed.height - placed.separatorHeight);
}

// Includes the separator, unlike contentRect. Both give nothing for a row that is not placed.
std::optional<QRect> MessageListView::rowRect(const QString& key) {
    const Placed* placed = placedFor(key);
    if (!placed)
        return std::nullopt;
    return QRect(0, int(std::lround(placed->top)), width(), placed->height);
}

std::optional<QRect> MessageListView::contentRect(const QString& key) {
    const Placed* placed = placedFor(key);
    if (!placed)
        return std::nullopt;
    return contentBoxOf(*placed);
}

std::optional<QRect> MessageListView::embedRect(const QString& key) {
    const Placed* placed = placedFor(key);
    if (!placed || _rows.at(placed->index).embedHeight <= 0)
        return std::nullopt;
    return _renderer->embedRect(_rows.at(placed->index), contentBoxOf(*placed));
}

std::optional<QRect> MessageListView::extrasRect(const QString& key) {
    const Placed* placed = placedFor(key);
    if (!placed || _rows.at(placed->index).extrasHeight <= 0)
        return std::nullopt;
    return _renderer->extrasRect(_rows.at(placed->index), contentBoxOf(*placed));
}

// Newest first, and including rows placed in the margin outside the view.
QStringList MessageListView::placedKeys() {
    ensureLaidOut();
    QStringList keys;
    keys.reserve(_placed.size());
    for (const Placed& placed : std::as_const(_placed))
        keys.append(_rows.at(placed.index).key);
    return keys;
}

void MessageListView::resizeEvent(QResizeEvent* event) {
    // The row at the bottom edge keeps its distance from the bottom.
    _anchorBottom += event->size().height() - event->oldSize().height();
    // Before the first resize Qt reports an old height of -1, which would put the difference off
    // by one, so the anchor is set to the bottom edge directly.
    if (event->oldSize().height() < 0)
        _anchorBottom = event->size().height();
    markDirty();
    QWidget::resizeEvent(event);
}

// Lays out first if needed, then paints the rows that meet the exposed rectangle.
void MessageListView::paintEvent(QPaintEvent* event) {
    ensureLaidOut();
    QPainter painter(this);
    const QRect exposed = event->rect();
    painter.setClipRect(exposed);
    painter.fillRect(exposed, AppColors::background());
    _paintedRows = 0;
    for (const Placed& placed : _placed) {
        // QRect::bottom() is the last pixel row inside the rectangle, so 1 is added to get its
        // edge.
        if (placed.top >= exposed.bottom() + 1 || placed.top + placed.height <= exposed.top())
            continue;
        paintRow(painter, placed);
        ++_paintedRows;
    }
}

// Paints from back to front: the highlight wash over the full row, then the separator, then the
// content.
void MessageListView::paintRow(QPainter& painter, const Placed& placed) {
    const ChatListRow& row = _rows.at(placed.index);
    const QRect full(0, int(std::lround(placed.top)), width(), placed.height);
    const QRect content = contentBoxOf(placed);
    const bool hovered = row.key == _hoveredKey;
    if (const qreal strength = highlightStrength(row); strength > 0) {
        QColor wash = AppColors::primary();
        // The wash peaks at 15 percent opacity; halfway through a fade it stands at 7.5 percent.
        wash.setAlphaF(0.15 * strength);
        painter.fillRect(full, wash);
    }
    const QRect separator(full.left(), full.top(), full.width(), placed.separatorHeight);
    if (row.unreadSeparator)
        chat_rows::paintUnreadSeparator(painter, separator, separatorLabelOf(row));
    else if (row.dateSeparator)
        chat_rows::paintDateSeparator(painter, separator, separatorLabelOf(row));

    switch (row.kind) {
    case ChatListRow::Kind::bubble:
    case ChatListRow::Kind::tip:
    case ChatListRow::Kind::welcome: {
        RowPaintState state;
        state.hovered = hovered;
        if (hovered)
            state.pointer = _pointer;
        state.selection = selectionIn(placed.index);
        // A collapsed range, as left by a plain press, is passed on as no selection.
        if (state.selection && state.selection->isEmpty())
            state.selection.reset();
        state.highlighted = row.highlighted;
        _renderer->paint(painter, content, row, state);
        break;
    }
    case ChatListRow::Kind::system: {
        std::optional<QString> hoveredThread;
        if (hovered && _pointer)
            hoveredThread =
                chat_rows::systemRowThreadAt(content, row.message.content, row.timeLabel, *_pointer);
        chat_rows::paintSystemRow(painter, content, row.message.content, row.timeLabel, hoveredThread);
        break;
    }
    case ChatListRow::Kind::blocked:
        // The button is looked up in the full row here, and the press and hover handling use the
        // same rectangle, so look and click area match.
        chat_rows::paintBlockedRow(
            painter, full, hovered && _pointer && chat_rows::blockedRowButton(full).contains(*_pointer));
        break;
    case ChatListRow::Kind::loadingOlder:
        chat_rows::paintSpinnerRow(painter, full, _spinnerAngle);
        break;
    }
}

// Returns a label from the cache, building it on first use. The row must have one of the two
// separators, and the unread one wins when both are set. The reference is good for immediate use,
// as a later call may clear the cache.
const QString& MessageListView::separatorLabelOf(const ChatListRow& row) {
    // Date labels name the day relative to today, so they are kept only while the day and the
    // language last.
    const QDateTime now = Clock::instance().now();
    if (now.toLocalTime().date() != _separatorLabelsDay || l10n::getDateLocale() != _separatorLabelsLocale) {
        _separatorLabels.clear();
        _separatorLabelsDay = now.toLocalTime().date();
        _separatorLabelsLocale = l10n::getDateLocale();
    }
    const bool unread = row.unreadSeparator.has_value();
    const QString& createdAt = unread ? *row.unreadSeparator : *row.dateSeparator;
    // The prefix keeps the two kinds apart, because the same timestamp gives a different text as
    // an unread mark and as a date.
    const QString key = (unread ? u'u' : u'd') + createdAt;
    auto found = _separatorLabels.find(key);
    if (found == _separatorLabels.end())
        found = _separatorLabels.insert(key, unread ? unreadSeparatorDateFor(createdAt)
                                                    : dateSeparatorLabelFor(createdAt, now));
    return *found;
}

// Gives nothing over empty background and over rows that cannot be selected. The point is stored
// by row key, so it survives rows being added around it.
std::optional<MessageListView::TextPoint> MessageListView::textPointAt(QPoint point) {
    const Placed* placed = placedAt(point);
    if (!placed || !_rows.at(placed->index).takesPartInSelection())
        return std::nullopt;
    const ChatListRow& row = _rows.at(placed->index);
    return TextPoint{row.key, _renderer->textPositionAt(row, contentBoxOf(*placed), point)};
}

// Works out which part of one row the selection covers. With its ends in rows 5 and 2, row 5 is
// covered from the start position to its end, rows 4 and 3 entirely, and row 2 from 0 to the end
// position. The direction of the drag does not matter, as the ends are sorted first.
std::optional<RowTextRange> MessageListView::selectionIn(int index) const {
    if (!_selectionAnchor || !_selectionFocus)
        return std::nullopt;
    const int anchorIndex = indexOf(_selectionAnchor->key);
    const int focusIndex = indexOf(_selectionFocus->key);
    if (anchorIndex < 0 || focusIndex < 0)
        return std::nullopt;
    // The start is the upper (older) end.
    const bool anchorFirst =
        anchorIndex > focusIndex ||
        (anchorIndex == focusIndex && _selectionAnchor->position <= _selectionFocus->position);
    const TextPoint& start = anchorFirst ? *_selectionAnchor : *_selectionFocus;
    const TextPoint& end = anchorFirst ? *_selectionFocus : *_selectionAnchor;
    const int startIndex = std::max(anchorIndex, focusIndex);
    const int endIndex = std::min(anchorIndex, focusIndex);
    if (index > startIndex || index < endIndex || !_rows.at(index).takesPartInSelection())
        return std::nullopt;
    const int length = _renderer->textLength(_rows.at(index));
    // Positions are clamped on reading because the row's text may have become shorter since they
    // were stored.
    const int from = index == startIndex ? std::clamp(start.position, 0, length) : 0;
    const int to = index == endIndex ? std::clamp(end.position, 0, length) : length;
    return RowTextRange{from, std::max(from, to)};
}

// Joins the covered pieces from the oldest row to the newest, which means walking the indices
// downwards.
QString MessageListView::selectedText() const {
    if (!_selectionAnchor || !_selectionFocus)
        return {};
    const int first = std::max(indexOf(_selectionAnchor->key), indexOf(_selectionFocus->key));
    const int last = std::min(indexOf(_selectionAnchor->key), indexOf(_selectionFocus->key));
    // A missing row has index -1, so the smaller index tells whether either end is gone.
    if (last < 0)
        return {};
    QStringList pieces;
    for (int index = first; index >= last; --index)
        if (const std::optional<RowTextRange> range = selectionIn(index))
            pieces << _renderer->textOf(_rows.at(index), *range);
    return trimLeadingNewlines(pieces.join(u'\n'));
}

// Does nothing when selection is off or a key is unknown. The positions may be too large;
// selectionIn clamps them to the text.
void MessageListView::selectRange(const QString& fromKey, int fromPosition, const QString& toKey,
                                  int toPosition) {
    if (!_selectionEnabled || indexOf(fromKey) < 0 || indexOf(toKey) < 0)
        return;
    _selectionAnchor = TextPoint{fromKey, fromPosition};
    _selectionFocus = TextPoint{toKey, toPosition};
    update();
}

void MessageListView::clearSelection() {
    _selectionAnchor.reset();
    _selectionFocus.reset();
    update();
}

void MessageListView::setSelectionEnabled(bool enabled) {
    if (_selectionEnabled == enabled)
        return;
    _selectionEnabled = enabled;
    if (!enabled)
        clearSelection();
}

void MessageListView::copySelection() {
    const QString text = selectedText();
    // An empty selection leaves the clipboard's content alone.
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

void MessageListView::wheelEvent(QWheelEvent* event) {
    const QPoint pixels = event->pixelDelta();
    // Exact pixel distances are used where the device reports them. Otherwise 120 units make one
    // notch of the wheel and 60 pixels: an angle of -240 scrolls by -120, towards the newest rows.
    const qreal dy = !pixels.isNull() ? pixels.y() : event->angleDelta().y() / 120.0 * kListWheelStepPixels;
    scrollBy(dy);
    event->accept();
}

// Starts whatever the press may turn into: a hold, a link click or a selection. Thread links and
// the reveal button act right here, on the press; most other targets wait for the release.
void MessageListView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    const QPoint point = event->position().toPoint();
    _pressedLink.reset();
    const Placed* placed = placedAt(point);
    if (!placed) {
        clearSelection();
        return;
    }
    const ChatListRow& row = _rows.at(placed->index);
    _longPressFired = false;
    _pressedAt = point;
    const QRect content = contentBoxOf(*placed);
    // With selection off, a hold takes the place of a drag. The key and picture address are copied
    // into the timer's callback, since the row may have changed by the time it fires.
    if (!_selectionEnabled && row.takesPartInSelection()) {
        // A hold on a picture offers that picture too.
        QString imageUrl;
        if (const std::optional<RowHit> hit = _renderer->hitTest(row, content, point);
            hit && hit->target == RowHit::Target::image)
            imageUrl = hit->value;
        // Replacing the id and cancelling the old timer together keeps a second press from leaving
        // two holds running.
        Clock::instance().cancel(std::exchange(_longPressTimer, 0));
        _longPressTimer = Clock::instance().singleShot(kLongPressMs, this, [this, key = row.key, imageUrl] {
            _longPressTimer = 0;
            _longPressFired = true;
            emit longPressed(key, imageUrl);
        });
    }
    if (row.kind == ChatListRow::Kind::welcome &&
        window()->width() < WelcomeMessageBubble::kHoverWindowWidth) {
        // A narrow window shows no react button on a welcome: a hold opens the picker.
        Clock::instance().cancel(std::exchange(_longPressTimer, 0));
        // For a welcome row this replaces any hold timer started just above.
        _longPressTimer = Clock::instance().singleShot(kLongPressMs, this, [this, key = row.key] {
            _longPressTimer = 0;
            _longPressFired = true;
            emit reactPickerRequested(key);
        });
    }
    if (row.kind == ChatListRow::Kind::system) {
        if (const auto thread =
                chat_rows::systemRowThreadAt(content, row.message.content, row.timeLabel, point))
            emit openThreadRequested(*thread);
        return;
    }
    if (row.kind == ChatListRow::Kind::blocked) {
        if (chat_rows::blockedRowButton(QRect(0, int(std::lround(placed->top)), width(), placed->height))
                .contains(point))
            emit revealBlockedRequested(row.key);
        return;
    }
    // The link is only remembered. It opens on release, provided no text was selected in between.
    if (row.kind != ChatListRow::Kind::loadingOlder)
        if (const std::optional<RowHit> hit = _renderer->hitTest(row, content, point);
            hit && hit->target == RowHit::Target::link)
            _pressedLink = hit->value;
    if (_selectionEnabled) {
        // Both ends start at the same point, which replaces the previous selection. Over a row
        // that cannot be selected the point is empty: the selection goes and no drag begins.
        const std::optional<TextPoint> at = textPointAt(point);
        _selectionAnchor = at;
        _selectionFocus = at;
        _dragging = at.has_value();
        update();
    }
}

void MessageListView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    // Moving 6 pixels across and 5 down adds up to 11, which is past the slop, and the hold is
    // off.
    if (_longPressTimer && (point - _pressedAt).manhattanLength() > kLongPressSlop)
        Clock::instance().cancel(std::exchange(_longPressTimer, 0));
    if (_dragging && (event->buttons() & Qt::LeftButton)) {
        // Dragging past an edge carries the list along.
        if (point.y() < 0)
            scrollBy(std::min<qreal>(kListArrowStepPixels, -point.y()));
        else if (point.y() >= height())
            scrollBy(-std::min<qreal>(kListArrowStepPixels, point.y() - height() + 1));
        // The point is pulled back inside the view, so the selection extends to the row now at the
        // edge.
        if (const std::optional<TextPoint> at =
                textPointAt(QPoint(point.x(), std::clamp(point.y(), 0, height() - 1)))) {
            _selectionFocus = at;
            // Once the drag covers some text, the release is no longer a click on the link.
            if (at->key != _selectionAnchor->key || at->position != _selectionAnchor->position)
                _pressedLink.reset();
            update();
        }
    }
    updateHover(point);
}

// Ends the press. In order of precedence it was a hold, a drag that selected text, a click on a
// link, or a click on the row.
void MessageListView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    _dragging = false;
    Clock::instance().cancel(std::exchange(_longPressTimer, 0));
    // The hold opened the message's sheet: its release is no click.
    if (std::exchange(_longPressFired, false)) {
        _pressedLink.reset();
        return;
    }
    // A selection whose two ends coincide is what a click without dragging leaves behind. It
    // counts as none and is cleared before the click is acted on.
    const bool nothingSelected =
        !_selectionAnchor || (_selectionAnchor->key == _selectionFocus->key &&
                              _selectionAnchor->position == _selectionFocus->position);
    if (nothingSelected)
        clearSelection();
    if (_pressedLink && nothingSelected)
        emit linkActivated(*_pressedLink);
    else if (nothingSelected)
        activateRowAt(event->position().toPoint());
    _pressedLink.reset();
}

// Carries out a click that hit no link. Targets with a signal of their own end the search; what
// remains goes to the renderer.
void MessageListView::activateRowAt(QPoint point) {
    const Placed* placed = placedAt(point);
    if (!placed)
        return;
    const ChatListRow& row = _rows.at(placed->index);
    if (row.kind == ChatListRow::Kind::tip) {
        _renderer->activate(row, contentBoxOf(*placed), point); // a tap on the hat tips it
        return;
    }
    if (row.kind == ChatListRow::Kind::welcome) {
        activateWelcome(row, _renderer->hitTest(row, contentBoxOf(*placed), point));
        return;
    }
    if (!row.takesPartInSelection())
        return;
    const std::optional<RowHit> hit = _renderer->hitTest(row, contentBoxOf(*placed), point);
    if (hit && hit->target == RowHit::Target::retry) {
        emit retryRequested(row.key);
        return;
    }
    // A quote shows the click cursor only where its message can be jumped to.
    if (hit && hit->target == RowHit::Target::replyQuote && hit->cursor == Qt::PointingHandCursor) {
        emit replyQuoteActivated(hit->value);
        return;
    }
    if (hit && hit->target == RowHit::Target::author) {
        emit authorActivated(row.key);
        return;
    }
    if (hit && hit->target == RowHit::Target::reaction) {
        emit reactionActivated(row.key, hit->value);
        return;
    }
    if (hit && hit->target == RowHit::Target::editedMark) {
        emit editHistoryRequested(row.key);
        return;
    }
    // A true result means the click changed something inside the row that may affect its height,
    // so the row is measured again.
    if (_renderer->activate(row, contentBoxOf(*placed), point))
        invalidateRow(row.key, true);
}

// Welcome rows have their own set of targets; a hit on anything else in them is ignored.
void MessageListView::activateWelcome(const ChatListRow& row, const std::optional<RowHit>& hit) {
    if (!hit)
        return;
    if (hit->target == RowHit::Target::tip)
        emit tipRequested(row.key);
    else if (hit->target == RowHit::Target::react)
        emit reactPickerRequested(row.key);
    else if (hit->target == RowHit::Target::reaction)
        emit reactionActivated(row.key, hit->value);
}

// The renderer's tooltips: a roll's breakdown, who reacted, why a send failed, a welcome's tip.
bool MessageListView::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    auto* help = static_cast<QHelpEvent*>(event);
    const Placed* placed = placedAt(help->pos());
    std::optional<RowHit> hit;
    if (placed && (_rows.at(placed->index).takesPartInSelection() ||
                   _rows.at(placed->index).kind == ChatListRow::Kind::welcome))
        hit = _renderer->hitTest(_rows.at(placed->index), contentBoxOf(*placed), help->pos());
    if (hit && !hit->tooltip.isEmpty()) {
        QToolTip::showText(help->globalPos(), hit->tooltip, this);
    } else {
        // Hides a tooltip left from another spot. Ignoring the event lets Qt offer it to the
        // parent widget.
        QToolTip::hideText();
        event->ignore();
    }
    return true;
}

// The hover signal is sent only if a row was hovered, so listeners do not hear twice that none is.
void MessageListView::leaveEvent(QEvent* event) {
    const QString left = std::exchange(_hoveredKey, QString());
    updateRow(left);
    if (!left.isEmpty())
        emit hoveredRowChanged(QString());
    _pointer.reset();
    unsetCursor();
    QWidget::leaveEvent(event);
}

// Sets the cursor for the point and moves the hover to the row beneath it. It repaints nothing
// while the pointer stays in one row, except for the kinds whose look depends on the pointer.
void MessageListView::updateHover(QPoint point) {
    const Placed* placed = placedAt(point);
    const QString key = placed ? _rows.at(placed->index).key : QString();
    Qt::CursorShape cursor = Qt::ArrowCursor;
    if (placed) {
        const ChatListRow& row = _rows.at(placed->index);
        const QRect content = contentBoxOf(*placed);
        switch (row.kind) {
        case ChatListRow::Kind::system:
            if (chat_rows::systemRowThreadAt(content, row.message.content, row.timeLabel, point))
                cursor = Qt::PointingHandCursor;
            break;
        case ChatListRow::Kind::blocked:
            if (chat_rows::blockedRowButton(QRect(0, int(std::lround(placed->top)), width(), placed->height))
                    .contains(point))
                cursor = Qt::PointingHandCursor;
            break;
        case ChatListRow::Kind::loadingOlder:
            break;
        default:
            if (const std::optional<RowHit> hit = _renderer->hitTest(row, content, point))
                cursor = hit->cursor;
        }
    }
    setCursor(cursor);
    _pointer = point;
    // The new key is stored before the signal goes out, so a listener that asks for the hovered
    // row sees the current state.
    const QString previous = std::exchange(_hoveredKey, key);
    if (previous != key) {
        updateRow(previous);
        updateRow(key);
        if (placed)
            _renderer->entered(_rows.at(placed->index));
        emit hoveredRowChanged(key);
    } else if (placed && drawsPointer(_rows.at(placed->index).kind)) {
        updateRow(key);
    }
}

// A page step covers 80 percent of the view, so at a height of 600 it moves 480 pixels and 120
// stay visible for orientation. Unused keys go to the base class, and the event is then not
// accepted here.
void MessageListView::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        copySelection();
    } else if (event->key() == Qt::Key_PageUp) {
        scrollBy(height() * 0.8);
    } else if (event->key() == Qt::Key_PageDown) {
        scrollBy(-height() * 0.8);
    } else if (event->key() == Qt::Key_Up) {
        scrollBy(kListArrowStepPixels);
    } else if (event->key() == Qt::Key_Down) {
        scrollBy(-kListArrowStepPixels);
    } else if (event->key() == Qt::Key_End && (event->modifiers() & Qt::ControlModifier)) {
        scrollToBottom();
    } else {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

namespace {

// The address is taken by value: the coroutine's frame needs its own copy, as the menu that
// started it is gone while the work is under way.
QCoro::Task<> copyImageAt(QString url) {
    const bool copied = co_await copyImageToClipboard(url);
    showImageCopyOutcome(copied);
}

QCoro::Task<> downloadImageAt(QString url) {
    co_await downloadUrl(url);
}

} // namespace

void MessageListView::contextMenuEvent(QContextMenuEvent* event) {
    // A right click on a picture offers to copy or save it.
    if (const Placed* placed = placedAt(event->pos())) {
        const ChatListRow& row = _rows.at(placed->index);
        if (const std::optional<RowHit> hit = _renderer->hitTest(row, contentBoxOf(*placed), event->pos());
            hit && hit->target == RowHit::Target::image) {
            QMenu menu(this);
            menu.setObjectName(QStringLiteral("image_context_menu"));
            // Copied because exec runs an event loop of its own, in which rows can be replaced and
            // the hit's source can disappear.
            const QString url = hit->value;
            menu.addAction(l10n::tr(QStringLiteral("copy_image")), this,
                           [this, url] { spawn(copyImageAt(url), this, QStringLiteral("copying an image")); });
            menu.addAction(l10n::tr(QStringLiteral("download_image")), this,
                           [this, url] { spawn(downloadImageAt(url), this, QStringLiteral("downloading an image")); });
            menu.exec(event->globalPos());
            return;
        }
    }
    // Away from pictures the menu offers copying, and only when there is selected text.
    if (!_selectionEnabled || selectedText().isEmpty())
        return;
    QMenu menu(this);
    menu.addAction(l10n::tr(QStringLiteral("copy")), this, &MessageListView::copySelection);
    menu.exec(event->globalPos());
}

// Compares the highlights of the old and new rows by key and starts a fade for the rows where they
// differ, in either direction. QSet::remove reports whether the key was there, which is the
// earlier state. Rows that left the list need no fade.
void MessageListView::startHighlightFades(const NewestFirstRows& previous) {
    QSet<QString> wasHighlighted;
    for (const ChatListRow& row : previous)
        if (row.highlighted)
            wasHighlighted.insert(row.key);
    for (const ChatListRow& row : std::as_const(_rows))
        if (row.highlighted != wasHighlighted.remove(row.key))
            startHighlightFade(row.key);
}

// Starting again for the same key restarts its fade from now. One timer serves all fades and stops
// when the last one is over.
void MessageListView::startHighlightFade(const QString& key) {
    _highlightFadeStarts.insert(key, Clock::instance().monotonicMs());
    if (_fadeTimer)
        return;
    _fadeTimer = Clock::instance().periodic(16, this, [this] {
        const qint64 at = Clock::instance().monotonicMs();
        for (auto fade = _highlightFadeStarts.begin(); fade != _highlightFadeStarts.end();) {
            // The repaint is requested before the finished entry is erased. Painting happens
            // later, so this last frame shows the final state, full or none.
            updateRow(fade.key());
            fade = at - fade.value() >= kHighlightFadeMs ? _highlightFadeStarts.erase(fade) : std::next(fade);
        }
        if (_highlightFadeStarts.isEmpty()) {
            Clock::instance().cancel(_fadeTimer);
            _fadeTimer = 0;
        }
    });
}

// Repaints one row with its separator. An empty key or a row that is not placed needs nothing.
void MessageListView::updateRow(const QString& key) {
    if (key.isEmpty())
        return;
    if (const std::optional<QRect> rect = rowRect(key))
        update(*rect);
}

// The wash's strength from 0 to 1. The row's flag already has its new value, so it gives the
// direction: a quarter of the way through, a row being highlighted stands at 0.25 and one losing
// its highlight at 0.75.
qreal MessageListView::highlightStrength(const ChatListRow& row) const {
    if (row.kind == ChatListRow::Kind::blocked)
        return 0;
    const auto fading = _highlightFadeStarts.constFind(row.key);
    if (fading == _highlightFadeStarts.constEnd())
        return row.highlighted ? 1 : 0;
    const qreal progress =
        std::clamp(qreal(Clock::instance().monotonicMs() - *fading) / kHighlightFadeMs, 0.0, 1.0);
    return row.highlighted ? progress : 1 - progress;
}

// Runs the animation only while the oldest row is the loading row. One turn takes 15 steps of 24
// degrees at 50 ms, or 750 ms, and a step repaints just that row, if it is placed.
void MessageListView::updateSpinner() {
    const bool spinning = !_rows.isEmpty() && _rows.constLast().kind == ChatListRow::Kind::loadingOlder;
    if (spinning && !_spinnerTimer) {
        _spinnerTimer = Clock::instance().periodic(kListSpinnerFrameMs, this, [this] {
            _spinnerAngle = (_spinnerAngle + 24) % 360;
            if (const Placed* spinner = placedFor(QString::fromLatin1(ChatListRow::kLoadingOlderKey)))
                update(0, int(spinner->top), width(), spinner->height);
        });
    } else if (!spinning && _spinnerTimer) {
        Clock::instance().cancel(_spinnerTimer);
        _spinnerTimer = 0;
    }
}

} // namespace belmiq
