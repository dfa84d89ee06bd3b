/*
 * Wraps one EmojiTextLine, whose text and font are fixed once built, so a change of either builds
 * a new one, while the colour is just passed in at paint. Layout waits until paintEvent or
 * shownText needs it at the current width.
 */
#include "shared/widgets/emoji_line_label.h"

#include "shared/widgets/emoji_pictures.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

namespace belmiq {

EmojiLineLabel::EmojiLineLabel(QWidget* parent)
    : QWidget(parent)
    , _line(std::make_unique<EmojiTextLine>(QString(), font())) {}

void EmojiLineLabel::setText(const QString& text) {
    if (text == _line->text())
        return;
    _line = std::make_unique<EmojiTextLine>(text, font());
    updateGeometry();
    update();
}

QString EmojiLineLabel::text() const {
    return _line->text();
}

QString EmojiLineLabel::shownText() {
    _line->layout(width());
    return _line->shown();
}

void EmojiLineLabel::setColor(const QColor& color) {
    if (color == _color)
        return;
    _color = color;
    update();
}

QSize EmojiLineLabel::sizeHint() const {
    return {QFontMetrics(font()).horizontalAdvance(_line->text()), QFontMetrics(font()).height()};
}

QSize EmojiLineLabel::minimumSizeHint() const {
    return {0, QFontMetrics(font()).height()};
}

void EmojiLineLabel::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        _line = std::make_unique<EmojiTextLine>(_line->text(), font());
        updateGeometry();
    }
}

void EmojiLineLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // A line not yet laid out would paint nothing and still return true; at an unchanged width
    // this call returns at once.
    _line->layout(width());
    // The request fires once; a repaint that is refused again makes a new one.
    if (!_line->paint(painter, QRectF(rect()), _color, layoutDirection()))
        EmojiPictures::instance().repaintWhenDue(this, [this] { update(); });
}

} // namespace belmiq
