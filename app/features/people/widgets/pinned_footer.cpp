/*
 * Places a body above a footer by hand, with no layout. Resizes and the children's layout requests
 * all end in place(), which measures both at the current width and sets their geometry. The body
 * lives in a clip widget of its own, so what does not fit is cut off, not squeezed.
 */
#include "features/people/widgets/pinned_footer.h"

#include <QEvent>

namespace belmiq {

PinnedFooter::PinnedFooter(QWidget* body, QWidget* footer, QWidget* parent)
    : QWidget(parent)
    , _clip(new QWidget(this))
    , _body(body)
    , _footer(footer) {
    _clip->setObjectName(QStringLiteral("pinned_footer_clip"));
    _body->setParent(_clip);
    _footer->setParent(this);
    _footer->raise(); // over the body, so it takes the pointer where they overlap
    // The body is the clip's child, so its layout requests go there and not to event().
    _clip->installEventFilter(this);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int PinnedFooter::heightOf(const QWidget* child, int width) {
    return child->hasHeightForWidth() ? child->heightForWidth(width) : child->sizeHint().height();
}

int PinnedFooter::heightForWidth(int width) const {
    return heightOf(_body, width) + heightOf(_footer, width);
}

QSize PinnedFooter::sizeHint() const {
    const int width = std::max(_body->sizeHint().width(), _footer->sizeHint().width());
    return {width, heightForWidth(width)};
}

QRect PinnedFooter::bodyClip() const {
    return _clip->geometry();
}

void PinnedFooter::place() {
    const int width = this->width();
    const int own = height();
    const int bodyHeight = heightOf(_body, width);
    const int footerHeight = heightOf(_footer, width);
    // At a height of 200 with a footer of 50, a body of 180 exceeds 150 and the clip ends at 150;
    // a body of 100 gets a clip of 100.
    _overflows = bodyHeight > own - footerHeight;
    _clip->setGeometry(0, 0, width, _overflows ? std::max(0, own - footerHeight) : bodyHeight);
    _body->setGeometry(0, 0, width, bodyHeight);
    _footer->setGeometry(0, own - footerHeight, width, footerHeight);
}

bool PinnedFooter::event(QEvent* event) {
    if (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest) {
        if (event->type() == QEvent::LayoutRequest)
            updateGeometry();
        place();
    }
    return QWidget::event(event);
}

bool PinnedFooter::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _clip && event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        place();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace belmiq
