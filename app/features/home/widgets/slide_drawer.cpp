/*
 * Slides a panel in and out over the parent widget with one animation. open() and close() set
 * _open and start the slide; each step updates _shown, from which place() derives the panel's
 * position and paintEvent the scrim's strength. The parent must exist, as its resizes are followed
 * through an event filter.
 */
#include "features/home/widgets/slide_drawer.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QVariantAnimation>

namespace belmiq {

namespace {

constexpr int kSlideMs = 200;
constexpr int kScrimAlpha = 140;

} // namespace

SlideDrawer::SlideDrawer(Edge edge, QWidget* parent) : QWidget(parent), _edge(edge), _slide(new QVariantAnimation(this)) {
    setObjectName(edge == Edge::start ? QStringLiteral("start_drawer") : QStringLiteral("end_drawer"));
    setFocusPolicy(Qt::StrongFocus);
    hide();
    _slide->setDuration(kSlideMs);
    _slide->setEasingCurve(QEasingCurve::OutCubic);
    connect(_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        _shown = value.toDouble();
        place();
        update();
    });
    connect(_slide, &QVariantAnimation::finished, this, [this] {
        // This also runs after sliding in, when the drawer has to stay visible.
        if (_open)
            return;
        hide();
        emit closed();
    });
    parent->installEventFilter(this);
}

void SlideDrawer::setContent(QWidget* content, int width) {
    if (_content && _content != content && _content->parentWidget() == this)
        _content->hide();
    _content = content;
    _width = width;
    if (content) {
        content->setParent(this);
        content->show();
    }
    place();
}

void SlideDrawer::open() {
    if (_open)
        return;
    _open = true;
    // Resizes of the parent are ignored while hidden, so the geometry is caught up here.
    setGeometry(parentWidget()->rect());
    show();
    raise();
    setFocus(Qt::PopupFocusReason);
    animateTo(1);
}

void SlideDrawer::close() {
    if (!_open)
        return;
    _open = false;
    animateTo(0);
}

void SlideDrawer::animateTo(double shown) {
    _slide->stop();
    // Starting from the current _shown lets a close during opening turn back without a jump.
    _slide->setStartValue(_shown);
    _slide->setEndValue(shown);
    _slide->start();
}

void SlideDrawer::place() {
    if (!_content)
        return;
    const int width = qMin(_width, this->width());
    // A 300 wide panel at _shown 0.25 hides 225: x is -225 from the left, or 800 - 300 + 225 = 725
    // from the right of an 800 wide drawer. Right-to-left layouts swap the edges.
    const int hidden = int((1 - _shown) * width);
    const bool fromLeft = (_edge == Edge::start) != (layoutDirection() == Qt::RightToLeft);
    const int x = fromLeft ? -hidden : this->width() - width + hidden;
    _content->setGeometry(x, 0, width, height());
}

bool SlideDrawer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible()) {
        setGeometry(parentWidget()->rect());
        place();
    }
    return QWidget::eventFilter(watched, event);
}

void SlideDrawer::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, int(kScrimAlpha * _shown)));
}

void SlideDrawer::mousePressEvent(QMouseEvent* event) {
    if (!_content || !_content->geometry().contains(event->position().toPoint()))
        close();
}

void SlideDrawer::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace belmiq
