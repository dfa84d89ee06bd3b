/*
 * Paints the chat rows that aren't messages: separators, system texts, blocked messages and the
 * loading spinner. The functions keep no state; all they need comes in as arguments, and each
 * saves and restores the painter around its changes. Geometry that is also needed for the pointer
 * lives in shared functions, layoutSystemRow and blockedRowButton, so hit areas match what is
 * drawn as long as callers pass the same row and texts.
 */
#include "features/chat/widgets/chat_row_painters.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_fonts.h"

#include <QPainterPath>

#include <algorithm>

namespace belmiq::chat_rows {

namespace {

// The inset is kept free at both row edges, the gap on both sides of a label.
constexpr int kRowsRowInset = 16;
constexpr int kRowsLabelGap = 10;

QColor threadLinkBlue() {
    return AppColors::isLight() ? QColor(0xFF0550AE) : QColor(0xFF58A6FF);
}

QColor unreadSeparatorRed() {
    return AppColors::danger();
}

// Two lines from the row's edges to the label box, which stays centred.
void paintSeparatorRule(QPainter& painter, const QRect& rect, const QRect& label, const QColor& color) {
    // Each side is drawn only if something is left of it. In a row from 0, a label at 150 gets a
    // line from 16 to 140; a label at 20 would need it to end at 10, so the left line is dropped.
    const int y = rect.center().y();
    painter.setPen(QPen(color, 1));
    if (label.left() - kRowsLabelGap > rect.left() + kRowsRowInset)
        painter.drawLine(rect.left() + kRowsRowInset, y, label.left() - kRowsLabelGap, y);
    if (label.right() + kRowsLabelGap < rect.right() - kRowsRowInset)
        painter.drawLine(label.right() + kRowsLabelGap, y, rect.right() - kRowsRowInset, y);
}

// Centres the box on the row without limiting it, so a caller with long text must cut the width
// itself, as layoutSystemRow does.
QRect separatorLabelBox(const QRect& rect, int width, int height) {
    return QRect(rect.center().x() - width / 2, rect.center().y() - height / 2 + 1, width, height);
}

// One stretch of plain or link text and the place it takes, so a link can be found by position.
struct SystemRunBox {
    SystemTextRun run;
    QRect box;
};

// `whole` spans the text and the time together and is what the rule leaves free.
struct SystemRowLayout {
    QList<SystemRunBox> runs;
    QRect time;
    QRect whole;
};

QFont systemPlainFont() {
    return appFont(12);
}

// Used both for measuring and for painting; if the two differed, the boxes would no longer fit
// their text.
QFont systemLinkFont() {
    QFont font = appFont(12);
    font.setWeight(QFont::DemiBold);
    font.setUnderline(true);
    return font;
}

// Works in two passes: the runs are first placed side by side from x 0, since the centred start is
// known only once all widths are added up, and then moved into place.
SystemRowLayout layoutSystemRow(const QRect& rect, const QString& content, const QString& timeText) {
    SystemRowLayout layout;
    const QFontMetrics plain(systemPlainFont());
    const QFontMetrics link(systemLinkFont());
    const QFontMetrics time(appFont(11));
    int width = 0;
    for (const SystemTextRun& run : splitThreadReferences(content)) {
        const int runWidth = (run.isLink() ? link : plain).horizontalAdvance(run.text);
        layout.runs.append({run, QRect(width, 0, runWidth, plain.height())});
        width += runWidth;
    }
    // The width of the time includes an 8 px gap before it. Without a time it is 0 and the time
    // box below is not usable, which is why paintSystemRow checks the text before drawing it.
    const int timeWidth = timeText.isEmpty() ? 0 : time.horizontalAdvance(timeText) + 8;
    // Keeps about 24 px of rule visible on each side: a row 600 wide leaves 600 - 32 - 68 = 500
    // for text and time.
    const int maxWidth = rect.width() - 2 * kRowsRowInset - 2 * (kRowsLabelGap + 24);
    const int textWidth = std::min(width, maxWidth - timeWidth);
    layout.whole = separatorLabelBox(rect, textWidth + timeWidth, plain.height());
    for (SystemRunBox& run : layout.runs) {
        run.box.translate(layout.whole.topLeft());
        // A run that crosses the end of the text area is cut there, and paintSystemRow elides its
        // text to the narrower box.
        run.box.setRight(std::min(run.box.right(), layout.whole.left() + textWidth));
    }
    layout.time = QRect(layout.whole.left() + textWidth + 8, layout.whole.top(), timeWidth - 8, plain.height());
    return layout;
}

} // namespace

void paintDateSeparator(QPainter& painter, const QRect& rect, const QString& label) {
    painter.save();
    const QFont font = [] {
        QFont f = appFont(12);
        f.setWeight(QFont::DemiBold);
        return f;
    }();
    const QFontMetrics metrics(font);
    // Measured with the font that draws the label, so the gap in the rule fits the text.
    const QRect box = separatorLabelBox(rect, metrics.horizontalAdvance(label), metrics.height());
    paintSeparatorRule(painter, rect, box, AppColors::divider());
    painter.setFont(font);
    painter.setPen(AppColors::textSecondary());
    painter.drawText(box, Qt::AlignCenter, label);
    painter.restore();
}

void paintUnreadSeparator(QPainter& painter, const QRect& rect, const QString& date) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font = appFont(12);
    font.setWeight(QFont::DemiBold);
    const QFontMetrics metrics(font);
    const QRect box = separatorLabelBox(rect, metrics.horizontalAdvance(date), metrics.height());

    QFont pillFont = appFont(10);
    pillFont.setWeight(QFont::Bold);
    const QString pillText = l10n::tr(QStringLiteral("unread_new"));
    const QFontMetrics pillMetrics(pillFont);
    // The pill is 12 px wider than its text and ends at the row's inset: a text of 30 px gives a
    // pill of 42.
    const QRect pill(rect.right() - kRowsRowInset - pillMetrics.horizontalAdvance(pillText) - 12,
                     rect.center().y() - 8, pillMetrics.horizontalAdvance(pillText) + 12, 16);

    const QColor red = unreadSeparatorRed();
    const int y = rect.center().y();
    painter.setPen(QPen(red, 1));
    painter.drawLine(rect.left() + kRowsRowInset, y, box.left() - kRowsLabelGap, y);
    // The right line runs up to the pill instead of the row's edge, which joins the two.
    painter.drawLine(box.right() + kRowsLabelGap, y, pill.left(), y);
    painter.setFont(font);
    painter.drawText(box, Qt::AlignCenter, date);

    // Without a pen the pill is a plain filled shape; the line pen set above would add an outline.
    painter.setPen(Qt::NoPen);
    painter.setBrush(red);
    painter.drawRoundedRect(pill, 4, 4);
    painter.setFont(pillFont);
    painter.setPen(Qt::white);
    painter.drawText(pill, Qt::AlignCenter, pillText);
    painter.restore();
}

void paintSystemRow(QPainter& painter, const QRect& rect, const QString& content, const QString& timeText,
                    std::optional<QString> hoveredThreadId) {
    painter.save();
    const SystemRowLayout layout = layoutSystemRow(rect, content, timeText);
    paintSeparatorRule(painter, rect, layout.whole, AppColors::dividerLight());
    for (const SystemRunBox& run : layout.runs) {
        const bool link = run.run.isLink();
        painter.setFont(link ? systemLinkFont() : systemPlainFont());
        QColor color = link ? threadLinkBlue() : AppColors::textSecondary();
        // An empty hoveredThreadId equals no thread, so nothing is lightened then. Runs that refer
        // to the same thread light up together.
        if (link && hoveredThreadId == run.run.threadId)
            color = color.lighter(125);
        painter.setPen(color);
        // The metrics are those of the font set just above, so the font must come first. The extra
        // pixel gives slack, so that text which just fits isn't elided.
        const QString shown = painter.fontMetrics().elidedText(run.run.text, Qt::ElideRight, run.box.width() + 1);
        painter.drawText(run.box, Qt::AlignLeft | Qt::AlignVCenter, shown);
    }
    if (!timeText.isEmpty()) {
        painter.setFont(appFont(11));
        painter.setPen(AppColors::textTertiary());
        painter.drawText(layout.time, Qt::AlignLeft | Qt::AlignVCenter, timeText);
    }
    painter.restore();
}

// Lays the row out again as for painting. The time has to be passed too, because its width shifts
// the centred text and with it the links. Plain text and the time give no thread.
std::optional<QString> systemRowThreadAt(const QRect& rect, const QString& content, const QString& timeText, QPoint point) {
    for (const SystemRunBox& run : layoutSystemRow(rect, content, timeText).runs)
        if (run.run.isLink() && run.box.contains(point))
            return run.run.threadId;
    return std::nullopt;
}

// Depends on the translated label, which gets 20 px of room in all; the painter takes the button's
// place from here too.
QRect blockedRowButton(const QRect& rect) {
    QFont font = appFont(12);
    font.setWeight(QFont::DemiBold);
    const int width = QFontMetrics(font).horizontalAdvance(l10n::tr(QStringLiteral("blocked_message_show"))) + 20;
    return QRect(rect.right() - kRowsRowInset - width, rect.center().y() - 12, width, 24);
}

void paintBlockedRow(QPainter& painter, const QRect& rect, bool buttonHovered) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor muted = AppColors::textTertiary();
    // The block sign: a ring with a slash.
    const QRectF icon(rect.left() + kRowsRowInset + 60, rect.center().y() - 7, 14, 14);
    painter.setPen(QPen(muted, 1.6));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(icon);
    // The slash runs from bottom left to top right, with its ends drawn in by 2.5 px to stay
    // within the ring.
    painter.drawLine(QPointF(icon.left() + 2.5, icon.bottom() - 2.5), QPointF(icon.right() - 2.5, icon.top() + 2.5));

    const QRect button = blockedRowButton(rect);
    QFont italic = appFont(13);
    italic.setItalic(true);
    painter.setFont(italic);
    painter.setPen(muted);
    // Leaves 10 px on both sides of the text: with the icon ending at 90 and the button starting
    // at 300, the box runs from 100 to 290. Longer text is elided to that width.
    const QRect textBox(int(icon.right()) + 10, rect.top(), button.left() - int(icon.right()) - 20, rect.height());
    painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(l10n::tr(QStringLiteral("blocked_message")), Qt::ElideRight,
                                                      textBox.width()));

    painter.setPen(Qt::NoPen);
    // The button has a background only under the pointer; otherwise the transparent brush leaves
    // just its label.
    painter.setBrush(buttonHovered ? AppColors::hover() : Qt::transparent);
    painter.drawRoundedRect(button, 6, 6);
    QFont buttonFont = appFont(12);
    buttonFont.setWeight(QFont::DemiBold);
    painter.setFont(buttonFont);
    painter.setPen(AppColors::primary());
    painter.drawText(button, Qt::AlignCenter, l10n::tr(QStringLiteral("blocked_message_show")));
    painter.restore();
}

void paintSpinnerRow(QPainter& painter, const QRect& rect, int angle) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Drawn in by 1 px on each side because half of the 2 px pen falls outside the ring's path.
    const QRectF ring(rect.center().x() - kSpinnerSize / 2.0 + 1, rect.top() + 12 + 1, kSpinnerSize - 2, kSpinnerSize - 2);
    painter.setPen(QPen(AppColors::primary(), 2, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arcs in sixteenths of a degree, counter-clockwise. The negated start makes a
    // growing angle turn the arc clockwise: 90 starts it at -1440. The length of 270 degrees
    // leaves a quarter of the ring open.
    painter.drawArc(ring, -angle * 16, 270 * 16);
    painter.restore();
}

} // namespace belmiq::chat_rows
