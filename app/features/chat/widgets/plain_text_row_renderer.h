#pragma once

#include "features/chat/widgets/message_row_renderer.h"

#include <QFont>
#include <QHash>
#include <QTextLayout>

#include <memory>

namespace belmiq {

// A plain renderer of message rows: an avatar disc with the author's initial, the author line
// where a block starts, and the content as wrapped plain text with its web links. It stands in
// for the full message bubble in tests and wherever no richer renderer is installed.
class PlainTextRowRenderer : public MessageRowRenderer {
public:
    PlainTextRowRenderer();

    int heightForWidth(const ChatListRow& row, int width) override;
    void paint(QPainter& painter, const QRect& rect, const ChatListRow& row, const RowPaintState& state) override;
    std::optional<RowHit> hitTest(const ChatListRow& row, const QRect& rect, QPoint point) override;
    int textPositionAt(const ChatListRow& row, const QRect& rect, QPoint point) override;
    int textLength(const ChatListRow& row) override;
    QString textOf(const ChatListRow& row, RowTextRange range) override;
    void invalidateLayouts() override;

    // How many text layouts were built; a test reads it to see the cache at work.
    int layoutsBuilt() const { return _layoutsBuilt; }

private:
    struct Layout {
        size_t stamp = 0;
        int width = 0;
        int generation = 0;
        std::shared_ptr<QTextLayout> text;
        int height = 0;
    };

    const Layout& layoutFor(const ChatListRow& row, int width);
    static QString bodyOf(const ChatListRow& row);
    int textTop(const ChatListRow& row) const;
    QPointF textOrigin(const ChatListRow& row, const QRect& rect) const;

    QFont _bodyFont;
    QFont _nameFont;
    QFont _timeFont;
    QHash<QString, Layout> _layouts;
    int _generation = 0;
    int _layoutsBuilt = 0;
};

} // namespace belmiq
