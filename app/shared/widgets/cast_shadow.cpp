/*
 * Keeps a painting widget directly beneath another one. Move, resize, show, hide, stacking and
 * parent events on the caster arrive through an event filter and lead to `follow`, which derives
 * geometry, visibility and stacking afresh. The reach grows the widget outwards there, and
 * `paintEvent` takes the same amount off again to find the box.
 */
#include "shared/widgets/cast_shadow.h"

#include <QEvent>
#include <QPainter>
#include <cmath>

namespace belmiq {

namespace {

// How far past the box the shadows may paint: the blur's spread beyond the offset.
int reachOf(const QList<BoxShadow>& shadows) {
    // A blur of 8 with an offset of (0, 4) reaches 8 * 2 + 4 = 20 pixels, applied to all four
    // sides.
    qreal reach = 0;
    for (const BoxShadow& shadow : shadows)
        reach = qMax(reach, shadow.blurRadius * 2 + qMax(qAbs(shadow.offset.x()), qAbs(shadow.offset.y())));
    return int(std::ceil(reach));
}

} // namespace

CastShadow::CastShadow(QWidget& caster, qreal cornerRadius, QList<BoxShadow> shadows)
    : QWidget(caster.parentWidget())
    , _caster(&caster)
    , _cornerRadius(cornerRadius) {
    setObjectName(QStringLiteral("cast_shadow"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setShadows(std::move(shadows));
    caster.installEventFilter(this);
    connect(&caster, &QObject::destroyed, this, &QObject::deleteLater);
    follow();
}

void CastShadow::setShadows(QList<BoxShadow> shadows) {
    _shadows = std::move(shadows);
    // The reach has to be current before `follow` sizes the widget by it.
    _reach = reachOf(_shadows);
    follow();
    update();
}

void CastShadow::setCasterInset(const QMargins& inset) {
    _inset = inset;
    follow();
}

bool CastShadow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _caster) {
        switch (event->type()) {
        case QEvent::ParentChange:
            // `setParent` hides a widget, so the `follow` after it is also what shows the shadow
            // again.
            setParent(_caster->parentWidget());
            follow();
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ZOrderChange:
            follow();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CastShadow::follow() {
    if (!_caster || !parentWidget())
        return;
    setGeometry(_caster->geometry().marginsRemoved(_inset).adjusted(-_reach, -_reach, _reach, _reach));
    // `isVisibleTo` holds even while the parent itself is still hidden, so the shadow is ready
    // when the window opens.
    setVisible(_caster->isVisibleTo(parentWidget()) && !_shadows.isEmpty());
    stackUnder(_caster);
}

void CastShadow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintBoxShadows(painter, QRectF(rect()).adjusted(_reach, _reach, -_reach, -_reach), _cornerRadius,
                    _shadows);
}

} // namespace belmiq
