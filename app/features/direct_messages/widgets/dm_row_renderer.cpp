/*
 * Draws the rows of a direct conversation by splitting them on one test: whether the row's key is
 * in _calls. A key found there gets a line of fixed height with no text, hits or rectangles, and
 * every other row goes unchanged to _inner. The map has to be set before rows are measured, or a
 * call row would be given the height that _inner works out.
 */
#include "features/direct_messages/widgets/dm_row_renderer.h"

#include "features/chat/models/chat_list_row.h"
#include "features/direct_messages/widgets/dm_call_line.h"

namespace belmiq {

int DmRowRenderer::heightForWidth(const ChatListRow& row, int width) {
    return isCallLine(row.key) ? kCallLineHeight : _inner.heightForWidth(row, width);
}

void DmRowRenderer::paint(QPainter& painter, const QRect& rect, const ChatListRow& row,
                          const RowPaintState& state) {
    // One lookup serves both as the test and as the source of the line's data. The state is not
    // passed on, so a call line looks the same whatever the list says about the row.
    const auto call = _calls.constFind(row.key);
    if (call == _calls.cend())
        return _inner.paint(painter, rect, row, state);
    paintDmCallLine(painter, rect, call->text, call->time, call->missed, call->alarming);
}

std::optional<RowHit> DmRowRenderer::hitTest(const ChatListRow& row, const QRect& rect, QPoint point) {
    return isCallLine(row.key) ? std::nullopt : _inner.hitTest(row, rect, point);
}

// Position 0 agrees with the length of 0 from textLength, so a selection dragged across a call
// line takes no characters from it.
int DmRowRenderer::textPositionAt(const ChatListRow& row, const QRect& rect, QPoint point) {
    return isCallLine(row.key) ? 0 : _inner.textPositionAt(row, rect, point);
}

int DmRowRenderer::textLength(const ChatListRow& row) {
    return isCallLine(row.key) ? 0 : _inner.textLength(row);
}

QString DmRowRenderer::textOf(const ChatListRow& row, RowTextRange range) {
    return isCallLine(row.key) ? QString() : _inner.textOf(row, range);
}

bool DmRowRenderer::activate(const ChatListRow& row, const QRect& rect, QPoint point) {
    // The short circuit keeps _inner from ever acting on a call row; false tells the caller
    // nothing was activated.
    return !isCallLine(row.key) && _inner.activate(row, rect, point);
}

std::optional<QRect> DmRowRenderer::embedRect(const ChatListRow& row, const QRect& rect) {
    return isCallLine(row.key) ? std::nullopt : _inner.embedRect(row, rect);
}

std::optional<QRect> DmRowRenderer::extrasRect(const ChatListRow& row, const QRect& rect) {
    return isCallLine(row.key) ? std::nullopt : _inner.extrasRect(row, rect);
}

} // namespace belmiq
