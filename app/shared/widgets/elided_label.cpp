/*
 * Keeps the full text aside and cuts it afresh from that copy whenever the width or font changes,
 * so a label that grows again shows more.
 */
#include "shared/widgets/elided_label.h"

#include <QEvent>
#include <QFontMetrics>

namespace belmiq {

ElidedLabel::ElidedLabel(QString text, QWidget* parent)
    : QLabel(parent)
    , _full(std::move(text)) {
    setTextFormat(Qt::PlainText);
    // With the width hint ignored, the cut text that elide() sets does not feed back into the
    // width.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setAccessibleName(_full);
    elide();
}

QSize ElidedLabel::minimumSizeHint() const {
    return {0, QLabel::minimumSizeHint().height()};
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        elide();
}

void ElidedLabel::elide() {
    const QString shown = fontMetrics().elidedText(_full, Qt::ElideRight, std::max(0, width()));
    setText(shown);
    setToolTip(shown == _full ? QString() : _full);
}

} // namespace belmiq
