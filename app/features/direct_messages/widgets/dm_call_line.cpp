/*
 * Builds the texts of a call record and paints its line in the message list. The line and the
 * preview choose their wording by whether the call was missed and whose it was, and both format
 * lengths through formatCallDuration. Painting takes finished texts and two separate flags, so it
 * needs no message. Nothing is kept between calls, and the painter's state is saved and restored
 * around the drawing.
 */
#include "features/direct_messages/widgets/dm_call_line.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_fonts.h"

#include <QPainter>
#include <QPainterPath>

namespace belmiq {

namespace {

// A record whose duration can't be read counts as zero seconds, so one malformed message still
// gets a text and the exception doesn't reach the code that builds the line.
std::chrono::seconds safeCallDuration(const DmMessage& message) {
    try {
        return message.callDuration();
    } catch (const JsonFormatError&) {
        return std::chrono::seconds(0);
    }
}

// A handset: two rounded ends joined by a curved grip; crossed by a short stroke when missed.
void paintPhone(QPainter& painter, const QRectF& box, const QColor& colour, bool missed) {
    painter.save();
    QPen pen(colour, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    // The grip is an open curve; with a brush set, Qt would fill the area between its ends.
    painter.setBrush(Qt::NoBrush);
    // Every offset and radius comes from the width alone, so the box has to be square. At 16 wide,
    // the upper end sits 3.2 in from the corner with a radius of 1.76.
    const qreal w = box.width();
    QPainterPath grip;
    grip.moveTo(box.left() + w * 0.18, box.top() + w * 0.2);
    grip.cubicTo(box.left() + w * 0.1, box.top() + w * 0.6, box.left() + w * 0.4, box.top() + w * 0.9,
                 box.left() + w * 0.8, box.top() + w * 0.82);
    painter.drawPath(grip);
    painter.setBrush(colour);
    painter.drawEllipse(QPointF(box.left() + w * 0.2, box.top() + w * 0.2), w * 0.11, w * 0.11);
    painter.drawEllipse(QPointF(box.left() + w * 0.8, box.top() + w * 0.8), w * 0.11, w * 0.11);
    // Two strokes form a small cross in the upper right, the corner the handset leaves free.
    if (missed) {
        painter.drawLine(QPointF(box.left() + w * 0.55, box.top() + w * 0.15),
                         QPointF(box.left() + w * 0.9, box.top() + w * 0.5));
        painter.drawLine(QPointF(box.left() + w * 0.9, box.top() + w * 0.15),
                         QPointF(box.left() + w * 0.55, box.top() + w * 0.5));
    }
    painter.restore();
}

} // namespace

// Rounds down to whole units: 59 gives 59 seconds, 60 to 119 give 1 minute, 3599 gives 59 minutes,
// and 3725 gives 1 hour 2 minutes. Seconds are dropped from the first minute on.
QString formatCallDuration(std::chrono::seconds duration) {
    const qint64 s = duration.count();
    if (s < 60)
        return l10n::trArgs(QStringLiteral("dm_call_dur_s"), {{QStringLiteral("v"), QString::number(s)}});
    if (s < 3600)
        return l10n::trArgs(QStringLiteral("dm_call_dur_min"),
                            {{QStringLiteral("v"), QString::number(s / 60)}});
    return l10n::trArgs(QStringLiteral("dm_call_dur_h"),
                        {{QStringLiteral("h"), QString::number(s / 3600)},
                         {QStringLiteral("m"), QString::number((s % 3600) / 60)}});
}

QString callLineText(const DmMessage& message, bool mine, const QString& name) {
    if (!message.callMissed())
        return l10n::trArgs(QStringLiteral("dm_call_line_lasted"),
                            {{QStringLiteral("name"), name},
                             {QStringLiteral("duration"), formatCallDuration(safeCallDuration(message))}});
    // The user's own unanswered call has a wording without a name, so callers may pass an empty
    // name for it.
    if (mine)
        return l10n::tr(QStringLiteral("dm_call_line_no_answer"));
    return l10n::trArgs(QStringLiteral("dm_call_line_missed"), {{QStringLiteral("name"), name}});
}

QString callPreviewText(const DmMessage& message, bool mine, const QString& name) {
    const QString phone = QStringLiteral("📞 ");
    // A missed call reads the same in the preview as in the conversation; an ended one drops the
    // name and keeps only the length.
    if (message.callMissed())
        return phone + callLineText(message, mine, name);
    return phone + l10n::tr(QStringLiteral("dm_call_ended")) + QStringLiteral(", ") +
           formatCallDuration(safeCallDuration(message));
}

bool isMissedByMe(const DmMessage& message, bool mine) {
    return message.callMissed() && !mine;
}

void paintDmCallLine(QPainter& painter, const QRect& rect, const QString& text, const QString& time,
                     bool missed, bool alarming) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The cross follows `missed` while colour and weight follow `alarming`: the user's own
    // unanswered call is crossed but stays in the neutral colour.
    const QColor iconColour = alarming ? AppColors::danger() : AppColors::textSecondary();
    const int iconSize = 16;
    const QRectF icon(rect.left() + 16, rect.center().y() - iconSize / 2.0, iconSize, iconSize);
    paintPhone(painter, icon, iconColour, missed);
    QFont font = appFont(14);
    font.setWeight(alarming ? QFont::DemiBold : QFont::Normal);
    painter.setFont(font);
    painter.setPen(alarming ? AppColors::danger() : AppColors::onSurface());
    // For a rect starting at 0 the icon spans 16 to 32 and the text begins at 42.
    const int textLeft = int(icon.right()) + 10;
    // Taken after the font is set, so the width and the elision are measured in the font that is
    // drawn.
    const QFontMetrics metrics = painter.fontMetrics();
    // The list hands a call row the content box of a message; the line may use the whole row.
    const int right =
        painter.device() ? std::max(rect.right(), painter.device()->width() - 16) : rect.right();
    // Keeps 80 free for the time. On a device 600 wide the right edge is 584, so text starting at
    // 42 may take up to 462 before it is elided. The extra pixel keeps a text that just fits from
    // being cut.
    const int textWidth = std::min(metrics.horizontalAdvance(text) + 1, right - textLeft - 80);
    painter.drawText(QRect(textLeft, rect.top(), textWidth, rect.height()), Qt::AlignVCenter | Qt::AlignLeft,
                     metrics.elidedText(text, Qt::ElideRight, textWidth));
    if (!time.isEmpty()) {
        painter.setFont(appFont(11));
        painter.setPen(AppColors::textSecondary());
        // The time follows the end of the text with a gap of 8, not the right edge of the row.
        painter.drawText(QRect(textLeft + textWidth + 8, rect.top(), 120, rect.height()),
                         Qt::AlignVCenter | Qt::AlignLeft, time);
    }
    painter.restore();
}

} // namespace belmiq
