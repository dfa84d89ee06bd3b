/*
 * Paints a tinted strip with a timer icon and the seconds left, and shows or hides itself by that
 * number. It does not count down; the owner passes in each new value through setSecondsLeft().
 */
#include "features/chat/widgets/slow_down_bar.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_fonts.h"

#include <QPainter>

#include <algorithm>

namespace belmiq {

namespace {

// A stopwatch: the dial, the crown and the hand.
void paintSlowDownTimer(QPainter& painter, const QRectF& box, const QColor& color) {
    // Coordinates are fractions of the shorter side. In a 16 px box the pen is 1.5 px, as 16 / 12
    // would be thinner; the hands meet at (0.5, 0.56), the dial's centre.
    const qreal s = std::min(box.width(), box.height());
    const auto at = [&](qreal x, qreal y) { return QPointF(box.left() + x * s, box.top() + y * s); };
    painter.save();
    painter.setPen(QPen(color, std::max(1.5, s / 12), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QRectF(at(0.18, 0.24), at(0.82, 0.88)));
    painter.drawLine(at(0.40, 0.10), at(0.60, 0.10));
    painter.drawLine(at(0.5, 0.56), at(0.5, 0.38));
    painter.drawLine(at(0.5, 0.56), at(0.64, 0.64));
    painter.restore();
}

} // namespace

SlowDownBar::SlowDownBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("slow_down"));
    setFixedHeight(kHeight);
    // An explicit hide keeps the bar hidden when its parent is shown.
    hide();
}

void SlowDownBar::setSecondsLeft(int seconds) {
    // Stored first, because text() reads it for the accessible name.
    _seconds = seconds;
    setAccessibleName(text());
    setVisible(seconds > 0);
    // A bar that is already visible is not repainted by setVisible().
    update();
}

QString SlowDownBar::text() const {
    return l10n::tr(QStringLiteral("slow_down")) + u' ' + QString::number(_seconds) + u's';
}

QSize SlowDownBar::sizeHint() const {
    return {400, kHeight};
}

void SlowDownBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor warn = AppColors::warnFill();
    QColor fill = warn;
    fill.setAlphaF(0.14);
    const QRectF box = QRectF(rect()).adjusted(12, 2, -12, -2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(box, 6, 6);
    paintSlowDownTimer(painter, QRectF(box.left() + 8, box.center().y() - 8, 16, 16), warn);
    painter.setPen(warn);
    QFont font = appFont(12);
    font.setWeight(QFont::Medium);
    painter.setFont(font);
    // Starts 8 px after the icon: 8 + 16 + 8 = 32.
    const QRectF textBox = box.adjusted(32, 0, -8, 0);
    painter.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeading,
                     painter.fontMetrics().elidedText(text(), Qt::ElideRight, int(textBox.width())));
}

} // namespace belmiq
