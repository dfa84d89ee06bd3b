/*
 * Draws a bordered card with a coloured bar at its left and lays its content out in a column
 * beside the bar. The stored callback decides whether the card reacts: without one it shows no
 * hover colour, takes no focus and ignores clicks and keys. Its height follows from the column's
 * height at the card's width, capped at the maximum.
 */
#include "shared/widgets/link_preview_card.h"

#include "core/constants/app_colors.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace belmiq {

namespace {

constexpr int kRadius = 6;

} // namespace

LinkPreviewCard::LinkPreviewCard(QColor bar, int maxWidth, QWidget* parent)
    : QWidget(parent)
    , _bar(std::move(bar))
    , _maxWidth(maxWidth)
    , _column(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("link_preview_card"));
    setMaximumWidth(maxWidth);
    // The left margin is 4 + 12 = 16, since the bar is painted and the layout knows nothing of it.
    _column->setContentsMargins(kBarWidth + 12, 10, 12, 10);
    _column->setSpacing(4);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void LinkPreviewCard::setBarGradient(QList<QColor> stops) {
    _gradient = std::move(stops);
    update();
}

// An empty function turns the link off again, cursor and focus included.
void LinkPreviewCard::setActivation(std::function<void()> activate) {
    _activate = std::move(activate);
    setCursor(_activate ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFocusPolicy(_activate ? Qt::TabFocus : Qt::NoFocus);
}

int LinkPreviewCard::heightForWidth(int width) const {
    // Offered 500 with a maximum of 360, it answers for 360, the width the card will really have.
    return _column->heightForWidth(std::min(width, _maxWidth));
}

QSize LinkPreviewCard::sizeHint() const {
    return {_maxWidth, heightForWidth(_maxWidth)};
}

void LinkPreviewCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath card;
    card.addRoundedRect(box, kRadius, kRadius);
    painter.fillPath(card, _hovered && _activate ? AppColors::hover() : AppColors::panelBackground());
    painter.setPen(QPen(hasFocus() ? AppColors::primary() : AppColors::divider(), 1));
    painter.drawPath(card);
    // Clips the square-cornered bar to the card's rounded corners. The bar comes after the border
    // and covers it on that side.
    painter.setClipPath(card);
    const QRectF bar(0, 0, kBarWidth, height());
    // Three colours sit at 0, 0.5 and 1. A single one would divide by zero, so it falls back to
    // `_bar`.
    if (_gradient.size() > 1) {
        QLinearGradient fill(bar.topLeft(), bar.bottomLeft());
        for (int i = 0; i < _gradient.size(); ++i)
            fill.setColorAt(double(i) / double(_gradient.size() - 1), _gradient[i]);
        painter.fillRect(bar, fill);
    } else {
        painter.fillRect(bar, _bar);
    }
}

void LinkPreviewCard::mouseReleaseEvent(QMouseEvent* event) {
    // A release outside the card does nothing. The base handler runs after the callback, so the
    // callback must leave the card alive.
    if (_activate && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        _activate();
    QWidget::mouseReleaseEvent(event);
}

void LinkPreviewCard::keyPressEvent(QKeyEvent* event) {
    if (_activate && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
        _activate();
        return;
    }
    QWidget::keyPressEvent(event);
}

void LinkPreviewCard::enterEvent(QEnterEvent* event) {
    _hovered = true;
    update();
    QWidget::enterEvent(event);
}

void LinkPreviewCard::leaveEvent(QEvent* event) {
    _hovered = false;
    update();
    QWidget::leaveEvent(event);
}

} // namespace belmiq
