/*
 * Gives a popup rounded corners in one of two ways, chosen once per call: a translucent
 * background, or a window mask cut from a rounded path. An event filter owned by the popup cuts
 * the mask anew at every resize.
 */
#include "shared/widgets/rounded_popup.h"

#include "core/utils/platform/display_compositing.h"

#include <QEvent>
#include <QPainterPath>
#include <QRegion>
#include <QWidget>

namespace belmiq {

namespace {

class RoundedOutlineMask : public QObject {
public:
    RoundedOutlineMask(qreal radius, QWidget* popup)
        : QObject(popup)
        , _radius(radius) {
        apply(popup);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize)
            apply(static_cast<QWidget*>(watched));
        // The event is only watched; the popup must still handle its own resize.
        return false;
    }

private:
    void apply(QWidget* popup) const {
        QPainterPath outline;
        outline.addRoundedRect(QRectF(popup->rect()), _radius, _radius);
        // A region holds whole pixels, so these corners have no smooth edge.
        popup->setMask(QRegion(outline.toFillPolygon().toPolygon()));
    }

    qreal _radius;
};

} // namespace

void shapeAsRoundedPopup(QWidget* popup, qreal radius) {
    shapeAsRoundedPopup(popup, radius, displayComposites());
}

void shapeAsRoundedPopup(QWidget* popup, qreal radius, bool composites) {
    if (composites) {
        popup->setAttribute(Qt::WA_TranslucentBackground);
        return;
    }
    popup->installEventFilter(new RoundedOutlineMask(radius, popup));
}

} // namespace belmiq
