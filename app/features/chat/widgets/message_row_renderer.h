#pragma once

#include "features/chat/models/chat_list_row.h"

#include <QPoint>
#include <QRect>
#include <QString>

#include <optional>

class QPainter;

namespace belmiq {

// A range of a row's plain text, in UTF-16 positions, from <= to.
struct RowTextRange {
    int from = 0;
    int to = 0;

    bool isEmpty() const { return from >= to; }
    bool operator==(const RowTextRange&) const = default;
};

// How the list wants one row drawn this frame.
struct RowPaintState {
    bool hovered = false;
    std::optional<QPoint> pointer;          // the pointer, while over the row
    std::optional<RowTextRange> selection; // the part of the row's text that is selected
    bool highlighted = false;               // a jump target being flashed
};

// What lies under a point of a row.
struct RowHit {
    // `tip`: a welcome's hat-tip button; `react`: the button that opens the emoji picker.
    enum class Target {
        link,
        mention,
        retry,
        replyQuote,
        author,
        image,
        reaction,
        editedMark,
        tip,
        react,
        other
    };
    Target target = Target::other;
    // The link's address, the mentioned name, the quoted message's id, or what the renderer
    // names the target.
    QString value;
    Qt::CursorShape cursor = Qt::ArrowCursor;
    QString tooltip; // shown while the pointer rests on the target
};

// Draws the message content of the list's rows (bubbles, and the tip and welcome rows) for
// the message list, which owns scrolling, separators, selection and the other row kinds.
// Points and rectangles are in the list's coordinates: `rect` is the row's content box, below
// its separators, across the list's full width, and points are given in the same system.
// Calls come on the UI thread,
// and the list may ask for a height many times a frame, so answers should come from a cache
// keyed by the row's key, its stamp and the width.
class MessageRowRenderer {
public:
    virtual ~MessageRowRenderer() = default;

    // The content height of the row at this width; never negative.
    virtual int heightForWidth(const ChatListRow& row, int width) = 0;
    virtual void paint(QPainter& painter, const QRect& rect, const ChatListRow& row, const RowPaintState& state) = 0;
    // What is under `point`, or none over empty space.
    virtual std::optional<RowHit> hitTest(const ChatListRow& row, const QRect& rect, QPoint point) = 0;

    // Text selection across rows. The position of the character boundary nearest `point` in
    // the row's plain text (0 .. textLength), where points above the text give 0 and points
    // below it the length.
    virtual int textPositionAt(const ChatListRow& row, const QRect& rect, QPoint point) = 0;
    virtual int textLength(const ChatListRow& row) = 0;
    // The plain text of a range, as copying should give it.
    virtual QString textOf(const ChatListRow& row, RowTextRange range) = 0;

    // Carries out a click the row handles itself (showing a spoiler); true when it did, and the
    // row's height is measured again.
    virtual bool activate(const ChatListRow& row, const QRect& rect, QPoint point) {
        Q_UNUSED(row) Q_UNUSED(rect) Q_UNUSED(point)
        return false;
    }

    // The pointer came onto the row.
    virtual void entered(const ChatListRow& row) { Q_UNUSED(row) }

    // Where the widget that stands in the row's body goes, when the row has room for one
    // (ChatListRow::embedHeight).
    virtual std::optional<QRect> embedRect(const ChatListRow& row, const QRect& rect) {
        Q_UNUSED(row)
        Q_UNUSED(rect)
        return std::nullopt;
    }

    // Where the widgets under the row's body go (ChatListRow::extrasHeight).
    virtual std::optional<QRect> extrasRect(const ChatListRow& row, const QRect& rect) {
        Q_UNUSED(row)
        Q_UNUSED(rect)
        return std::nullopt;
    }

    // Forget every cached layout (theme or font change).
    virtual void invalidateLayouts() {}
};

} // namespace belmiq
