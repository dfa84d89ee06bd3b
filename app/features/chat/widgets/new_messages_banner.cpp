/*
 * Draws a one-line bar with two click zones and turns a left click into one of two signals.
 * markReadArea() is the one source of the split: painting places the label and ring inside it, and
 * the mouse handler tests against it, so what is seen and what is clicked stay together.
 */
#include "features/chat/widgets/new_messages_banner.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_fonts.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace belmiq {

namespace {

constexpr int kBannerInset = 16;
constexpr int kBannerCheckSize = 14;

QFont bannerFont() {
    QFont font = appFont(12);
    font.setWeight(QFont::DemiBold);
    return font;
}

} // namespace

NewMessagesBanner::NewMessagesBanner(int count, QString time, QString date, QWidget* parent)
    : QWidget(parent), _count(count), _time(std::move(time)), _date(std::move(date)) {
    setObjectName(QStringLiteral("new_messages_banner"));
    setFixedHeight(32);
    setCursor(Qt::PointingHandCursor);
    // text() reads the count, time and date, so this has to come after the members are set.
    setAccessibleName(text());
}

QString NewMessagesBanner::text() const {
    return l10n::trArgs(QStringLiteral("new_messages_since"), {{QStringLiteral("count"), QString::number(_count)},
                                                               {QStringLiteral("time"), _time},
                                                               {QStringLiteral("date"), _date}});
}

QRect NewMessagesBanner::markReadArea() const {
    // Measured with the same font that paints the label. A label 80 px wide gives 80 + 6 + 14 + 32
    // = 132, so in a bar 600 wide the area starts at 468, the label at 484 and the ring at 569.
    const int width = QFontMetrics(bannerFont()).horizontalAdvance(l10n::tr(QStringLiteral("mark_as_read"))) +
                      6 + kBannerCheckSize + 2 * kBannerInset;
    return QRect(this->width() - width, 0, width, height());
}

void NewMessagesBanner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), AppColors::primary());
    painter.setFont(bannerFont());
    painter.setPen(Qt::white);
    const QRect markRead = markReadArea();
    const QRect left(kBannerInset, 0, markRead.left() - kBannerInset, height());
    // The sentence is cut with an ellipsis where the mark-as-read area begins, so the two never
    // overlap.
    painter.drawText(left, Qt::AlignLeft | Qt::AlignVCenter, painter.fontMetrics().elidedText(text(), Qt::ElideRight, left.width()));
    const QRect label = markRead.adjusted(kBannerInset, 0, -kBannerInset - kBannerCheckSize - 6, 0);
    painter.drawText(label, Qt::AlignLeft | Qt::AlignVCenter, l10n::tr(QStringLiteral("mark_as_read")));
    // The mark-as-read sign: a tick in a ring.
    const QRectF ring(markRead.right() - kBannerInset - kBannerCheckSize, (height() - kBannerCheckSize) / 2.0, kBannerCheckSize,
                      kBannerCheckSize);
    painter.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(ring);
    QPainterPath tick;
    tick.moveTo(ring.left() + 3.5, ring.center().y());
    tick.lineTo(ring.left() + 6, ring.bottom() - 4);
    tick.lineTo(ring.right() - 3.5, ring.top() + 4.5);
    painter.drawPath(tick);
}

void NewMessagesBanner::mouseReleaseEvent(QMouseEvent* event) {
    // A press that is dragged off the bar and let go there does nothing. Inside, whatever is not
    // the mark-as-read area opens the unread messages.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    if (markReadArea().contains(event->position().toPoint()))
        emit markReadRequested();
    else
        emit openRequested();
}

} // namespace belmiq
