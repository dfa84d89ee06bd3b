#pragma once

#include "features/chat/widgets/message_row_renderer.h"

#include <QHash>
#include <QString>

namespace belmiq {

// The channel list's renderer for every row but a call record's, which is drawn as a call line.
class DmRowRenderer : public MessageRowRenderer {
public:
    struct CallLine {
        QString text;
        QString time;
        bool missed = false;
        bool alarming = false;
    };
    static constexpr int kCallLineHeight = 36;

    explicit DmRowRenderer(MessageRowRenderer& inner)
        : _inner(inner) {}
    // The call lines by row key; replaced on every rebuild of the list.
    void setCallLines(QHash<QString, CallLine> lines) { _calls = std::move(lines); }
    bool isCallLine(const QString& key) const { return _calls.contains(key); }

    int heightForWidth(const ChatListRow& row, int width) override;
    void paint(QPainter& painter, const QRect& rect, const ChatListRow& row,
               const RowPaintState& state) override;
    std::optional<RowHit> hitTest(const ChatListRow& row, const QRect& rect, QPoint point) override;
    int textPositionAt(const ChatListRow& row, const QRect& rect, QPoint point) override;
    int textLength(const ChatListRow& row) override;
    QString textOf(const ChatListRow& row, RowTextRange range) override;
    bool activate(const ChatListRow& row, const QRect& rect, QPoint point) override;
    std::optional<QRect> embedRect(const ChatListRow& row, const QRect& rect) override;
    std::optional<QRect> extrasRect(const ChatListRow& row, const QRect& rect) override;
    void invalidateLayouts() override { _inner.invalidateLayouts(); }

private:
    MessageRowRenderer& _inner;
    QHash<QString, CallLine> _calls;
};

} // namespace belmiq
