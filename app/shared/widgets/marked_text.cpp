/*
 * Breaks a text into lines of the box's width with QTextLayout, giving each usable mark a
 * character format of its own. Drawing is clipped to the box, and when text is left over an
 * ellipsis is painted as a separate string behind the last line.
 */
#include "shared/widgets/marked_text.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

namespace belmiq {

void paintMarkedText(QPainter& painter, const QRectF& box, const MarkedText& marked) {
    if (marked.text.isEmpty() || box.width() <= 0 || marked.maxLines < 1)
        return;
    QTextLayout layout(marked.text, marked.font);
    QList<QTextLayout::FormatRange> formats;
    for (const TextRange& mark : marked.marks) {
        // A mark is half-open: start 2 and end 5 cover three characters. An empty, reversed or
        // out-of-range mark is skipped by itself and the others still show.
        if (mark.start < 0 || mark.end > marked.text.size() || mark.end <= mark.start)
            continue;
        QTextCharFormat format;
        format.setFontWeight(QFont::DemiBold);
        format.setForeground(marked.markColor);
        format.setBackground(marked.markFill);
        formats.append({int(mark.start), int(mark.end - mark.start), format});
    }
    layout.setFormats(formats);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    const QString ellipsis = QStringLiteral("…");
    const qreal ellipsisWidth = QFontMetricsF(marked.font).horizontalAdvance(ellipsis);
    bool cut = false;
    qreal y = 0;
    layout.beginLayout();
    for (int lines = 0; lines < marked.maxLines; ++lines) {
        QTextLine line = layout.createLine();
        // The text ran out before maxLines was reached, so nothing is cut.
        if (!line.isValid())
            break;
        line.setLineWidth(box.width());
        const bool last = lines + 1 == marked.maxLines;
        // With maxLines 2 this holds at lines == 1, if that line ends before the text does.
        // Setting a smaller width breaks the same line again, so it may then hold fewer
        // characters.
        if (last && line.textStart() + line.textLength() < marked.text.size()) {
            // The last line leaves room for the ellipsis after what it still holds.
            line.setLineWidth(box.width() - ellipsisWidth);
            cut = true;
        }
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    painter.save();
    painter.setClipRect(box);
    painter.setPen(marked.color);
    layout.draw(&painter, box.topLeft());
    if (cut) {
        const QTextLine last = layout.lineAt(layout.lineCount() - 1);
        painter.setFont(marked.font);
        painter.setPen(marked.color);
        // drawText wants the baseline, hence the ascent; naturalTextWidth is the width the text
        // really takes, not the width the line was given.
        painter.drawText(QPointF(box.left() + last.naturalTextWidth(), box.top() + last.y() + last.ascent()),
                         ellipsis);
    }
    painter.restore();
}

} // namespace belmiq
