#pragma once

#include "features/chat/models/chat_list_row.h"
#include "features/chat/models/newest_first_rows.h"
#include "features/chat/widgets/message_row_renderer.h"

#include <QDate>
#include <QHash>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

namespace belmiq {

class PlainTextRowRenderer;

// The channel's message list in one widget: reversed (row 0, the newest, at the bottom edge),
// virtualised (only the rows in view plus a cache extent are measured, placed and painted),
// with text selection across message rows. The scroll position is a row key plus where that
// row's bottom edge stands, so rows added above or below leave the rows on screen in place
// and the total height is never needed; at the very bottom the list follows new rows.
class MessageListView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCacheExtent = 600;
    // Past the cache extent, rows up to this many view heights further are measured while the
    // event loop idles, in slices of at most kMeasureAheadSliceMs.
    static constexpr int kMeasureAheadViews = 2;
    static constexpr int kMeasureAheadSliceMs = 4;
    static constexpr int kHighlightFadeMs = 500;

    explicit MessageListView(QWidget* parent = nullptr);
    ~MessageListView() override;

    // Not owning; nullptr goes back to the built-in plain renderer. Drops every cached height.
    void setRenderer(MessageRowRenderer* renderer);
    MessageRowRenderer& renderer() const { return *_renderer; }

    // Rows keep their place on screen by key.
    void setRows(NewestFirstRows rows);
    const NewestFirstRows& rows() const { return _rows; }
    // One row is added, replaced (its key may change) or taken away at an index (0 the newest);
    // the others keep their measured heights, and the row at the bottom edge keeps its place
    // unless the list follows the newest row. Each costs what the one row costs.
    void insertRow(int index, ChatListRow row);
    void replaceRow(int index, ChatListRow row);
    void removeRow(int index);
    // The `count` oldest rows go in one step; the others keep their indices and heights.
    void removeOldestRows(int count);
    // While one is open, the row changes above are laid out and repainted once, when the last
    // one closes: a new message replaces its neighbour's row too, and the rows on screen then
    // move once instead of at every change.
    class ChangeBatch {
    public:
        explicit ChangeBatch(MessageListView& list);
        ~ChangeBatch();
        ChangeBatch(const ChangeBatch&) = delete;
        ChangeBatch& operator=(const ChangeBatch&) = delete;

    private:
        MessageListView& _list;
    };
    // The index of the row with this key, or -1.
    int indexOf(const QString& key) const;
    // Forget cached heights (font, theme or renderer change).
    void invalidateLayouts();
    // One row looks different now; with `sizeChanged` its height is measured again.
    void invalidateRow(const QString& key, bool sizeChanged);

    // Text selection across rows; off on narrow windows.
    void setSelectionEnabled(bool enabled);
    bool selectionEnabled() const { return _selectionEnabled; }
    // The selected message text, rows joined by newlines, without leading newlines.
    QString selectedText() const;
    void clearSelection();
    // Selects from a text position of one row to one of another (for keyboard and tests).
    void selectRange(const QString& fromKey, int fromPosition, const QString& toKey, int toPosition);

    // Positive distances show older rows.
    void scrollBy(qreal pixels);
    void scrollToBottom();
    // Puts the row's centre at the middle of the view (as near as the ends allow); false for an
    // unknown key.
    bool revealRow(const QString& key);
    // How far the view is from the newest and from the oldest end, checked without measuring
    // more rows than the distance needs.
    bool isWithinFromBottom(qreal distance);
    bool isWithinFromTop(qreal distance);

    // Where a row stands now, separators included, when it is placed; and its content box.
    std::optional<QRect> rowRect(const QString& key);
    std::optional<QRect> contentRect(const QString& key);
    // Where the widget in a row's body goes (an edit field, a poll), while the row is placed.
    std::optional<QRect> embedRect(const QString& key);
    std::optional<QRect> extrasRect(const QString& key);
    // The keys of the rows placed now (in view and within the cache extent), newest first: what
    // stands in rows follows these alone, however long the list.
    QStringList placedKeys();
    // The row under the pointer (empty for none).
    QString hoveredKey() const { return _hoveredKey; }

    // What the last layout and paint cost, for the list's bounded-work guarantee.
    struct WorkStats {
        int rowsPlaced = 0;
        int heightsMeasured = 0; // cache misses that asked for a height
        int rowsPainted = 0;
    };
    WorkStats lastLayoutStats() { ensureLaidOut(); return _layoutStats; }
    // Heights measured ahead of the view while idle, since the list was made.
    int heightsMeasuredAhead() const { return _heightsMeasuredAhead; }
    int lastPaintedRows() const { return _paintedRows; }

    QSize sizeHint() const override { return {640, 480}; }

signals:
    // The scroll position changed (by the user, a reveal or new rows).
    void scrolled();
    void openThreadRequested(const QString& threadId);
    void revealBlockedRequested(const QString& messageId);
    void linkActivated(const QString& url);
    // The retry action of a message that failed to send.
    void retryRequested(const QString& messageId);
    // A reply's quote was clicked: `messageId` is the quoted message.
    void replyQuoteActivated(const QString& messageId);
    // The avatar or the name of a message's author was clicked.
    void authorActivated(const QString& messageId);
    // One of a message's reaction chips was clicked.
    void reactionActivated(const QString& messageId, const QString& emoji);
    // A welcome's hat-tip button, and its react button, were pressed.
    void tipRequested(const QString& messageId);
    void reactPickerRequested(const QString& messageId);
    // A message's "edited" mark was clicked.
    void editHistoryRequested(const QString& messageId);
    // A message row was held for half a second on a narrow window (where text is not selected).
    // `imageUrl`: the picture the hold landed on, empty for none.
    void longPressed(const QString& messageId, const QString& imageUrl);
    // The pointer moved onto another row, or off the rows (empty key). Also after the rows
    // under a resting pointer moved.
    void hoveredRowChanged(const QString& key);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    struct Placed {
        int index = 0;
        qreal top = 0;
        int height = 0;
        int separatorHeight = 0;
    };
    struct TextPoint {
        QString key;
        int position = 0;
    };
    // A row in view and where it stands, to tell whether a change moved what is on screen.
    struct ShownRow {
        QString key;
        qreal top = 0;
        int height = 0;
        bool operator==(const ShownRow&) const = default;
    };
    // A row's height as measured at a width; none measured yet matches no width.
    struct HeightEntry {
        size_t stamp = 0;
        int width = -1;
        int generation = 0;
        int height = 0;
    };

    HeightEntry& heightEntryAt(int index);
    const HeightEntry* knownHeightOf(int index) const;
    // Counted in the layout's stats; measureHeightOf measures and caches without counting.
    int heightOf(int index);
    int measureHeightOf(int index);
    // A costly row (a long code block) is then laid out between frames, not in the scroll step
    // that brings it into view.
    void scheduleMeasureAhead();
    void measureAhead();
    // Walks the rows past the placed ones, out to kMeasureAheadViews more views on each side,
    // older rows first; `visit` gives each row's height, or nothing to end the walk there. True
    // when the walk went all the way on both sides.
    bool walkAhead(const std::function<std::optional<int>(int index)>& visit) const;
    int separatorHeightOf(const ChatListRow& row) const;
    void markDirty();
    // After the owner changed rows: lays them out again now (once its open batches closed) and
    // repaints what changed on screen: the changed rows alone when nothing in view moved, nothing
    // when they are out of view.
    void relayOut(const QString& changedKey);
    void applyPendingChange();
    // The rows of a layout by key: the rows on screen are matched across a change by key, and a
    // screenful matched row by row against another cost a string comparison for every pair.
    using ShownRowsByKey = QHash<QString, const ShownRow*>;
    static ShownRowsByKey byKey(const QList<ShownRow>& rows);
    // How far every row of `before` but the changed ones moved on screen, when they all moved
    // alike at their heights; none when they did not (or none of them is still shown).
    static std::optional<int> uniformShift(const QList<ShownRow>& before, const ShownRowsByKey& shownNow,
                                           const QStringList& changedKeys);
    void ensureLaidOut();
    void layOutFromAnchor();
    void moveAnchorToBottomEdge();
    const Placed* placedAt(QPoint point);
    const Placed* placedFor(const QString& key);
    QRect contentBoxOf(const Placed& placed) const;
    std::optional<TextPoint> textPointAt(QPoint point);
    std::optional<RowTextRange> selectionIn(int index) const;
    void updateHover(QPoint point);
    void activateRowAt(QPoint point);
    void activateWelcome(const ChatListRow& row, const std::optional<RowHit>& hit);
    void updateSpinner();
    void copySelection();
    void paintRow(QPainter& painter, const Placed& placed);
    void startHighlightFades(const NewestFirstRows& previous);
    void startHighlightFade(const QString& key);
    // After rows came or went: the anchored row is found again by key, the selection is
    // dropped when one of its ends went, the spinner follows the last row.
    void rowsMoved();
    void forgetRow(const QString& key);
    void updateRow(const QString& key);
    // The label of a date or unread separator, formatted once per day and language.
    const QString& separatorLabelOf(const ChatListRow& row);
    // 0 .. 1: how strongly the row's highlight shows at this moment.
    qreal highlightStrength(const ChatListRow& row) const;

    std::unique_ptr<PlainTextRowRenderer> _plainRenderer;
    MessageRowRenderer* _renderer = nullptr;
    NewestFirstRows _rows;
    // A row's index is _newestSequence minus its sequence number, so adding a row at either end
    // renumbers none of the others.
    QHash<QString, qint64> _sequenceByKey;
    qint64 _newestSequence = -1;
    // Alongside the rows and stored like them, oldest first: a row's height is found by its
    // index, with no look-up by key at each of the rows a layout places.
    QList<HeightEntry> _heights;
    int _generation = 0;

    // The scroll position: the row whose box holds the view's bottom edge, and the y of its bottom.
    QString _anchorKey;
    int _anchorIndex = 0;
    qreal _anchorBottom = 0;
    bool _followBottom = true;

    bool _dirty = true;
    // Row changes not laid out yet: the rows shown before the first of them, whether everything
    // was to be repainted then, and the rows they changed.
    struct PendingChange {
        QList<ShownRow> before;
        bool repaintAsked = false;
        QStringList changedKeys;
    };
    std::optional<PendingChange> _pendingChange;
    int _openBatches = 0;
    QList<Placed> _placed; // bottom to top
    QList<ShownRow> _shownRows; // of the last layout
    WorkStats _layoutStats;
    int _paintedRows = 0;

    bool _selectionEnabled = true;
    std::optional<TextPoint> _selectionAnchor;
    std::optional<TextPoint> _selectionFocus;
    bool _dragging = false;
    std::optional<QString> _pressedLink;
    int _longPressTimer = 0;
    bool _longPressFired = false;
    QPoint _pressedAt;

    QString _hoveredKey;
    std::optional<QPoint> _pointer;
    int _spinnerTimer = 0;
    int _measureAheadTimer = 0;
    int _heightsMeasuredAhead = 0;
    int _spinnerAngle = 0;

    QHash<QString, qint64> _highlightFadeStarts; // row key to when its highlight began to change
    int _fadeTimer = 0;

    QHash<QString, QString> _separatorLabels; // "d" or "u" and created_at, to the label
    QDate _separatorLabelsDay;
    QString _separatorLabelsLocale;
};

} // namespace belmiq
