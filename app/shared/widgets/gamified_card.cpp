/*
 * Paints a rounded card around one child widget and gives it a drop shadow. The layout places the
 * child inside margin plus padding, while the shadow and the painted face leave out the margin. If
 * the padding is too thin to clear the corners, an event filter watches the child and cuts it to
 * the card's outline whenever it moves or resizes.
 */
#include "shared/widgets/gamified_card.h"

#include "core/constants/app_colors.h"
#include "shared/widgets/cast_shadow.h"

#include <QBitmap>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace belmiq {

namespace {

QPainterPath roundedCard(const QRectF& box) {
    QPainterPath path;
    path.addRoundedRect(box, GamifiedCard::kRadius, GamifiedCard::kRadius);
    return path;
}

// Padding at least as deep as the corners keeps the child clear of them.
bool childReachesCorners(const QMargins& padding) {
    // The thinnest side decides: padding 12, 20, 20, 20 is below the radius of 16 and needs
    // clipping, 16 all round does not.
    return std::min({padding.left(), padding.top(), padding.right(), padding.bottom()}) < GamifiedCard::kRadius;
}

} // namespace

GamifiedCard::GamifiedCard(QWidget* child, const QMargins& padding, const QMargins& margin, QWidget* parent)
    : QWidget(parent), _child(child), _margin(margin) {
    setObjectName(QStringLiteral("gamified_card"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(margin + padding);
    layout->addWidget(child);
    auto* shadow = new CastShadow(*this, kRadius, {{QColor(0, 0, 0, 0x40), {0, 4}, 12}});
    shadow->setCasterInset(margin);
    if (childReachesCorners(padding))
        child->installEventFilter(this);
}

void GamifiedCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(roundedCard(cardRect()), AppColors::cardBackground());
}

bool GamifiedCard::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _child && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        clipChild();
    return QWidget::eventFilter(watched, event);
}

void GamifiedCard::clipChild() {
    QBitmap mask(_child->size());
    mask.fill(Qt::color0);
    QPainter painter(&mask);
    // A mask uses the child's own coordinates, so the card is shifted back by the child's
    // position; with the child at (10, 10) the outline starts at (-10, -10).
    painter.fillPath(roundedCard(cardRect().translated(-_child->pos())), Qt::color1);
    painter.end();
    _child->setMask(mask);
}

} // namespace belmiq
