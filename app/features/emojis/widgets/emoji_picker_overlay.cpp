/*
 * Covers a window with a child layer that positions a picker, paints its shadows and ends on a
 * press outside it. The constructor watches the window, present adopts the picker, and place runs
 * then and at each window resize.
 */
#include "features/emojis/widgets/emoji_picker_overlay.h"

#include "core/theme/shadow_painter.h"
#include "features/emojis/widgets/custom_emoji_picker_dialog.h"

#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

namespace belmiq {

namespace {

constexpr qreal kOverlaySurfaceRadius = 10;

} // namespace

EmojiPickerOverlay::EmojiPickerOverlay(QWidget* window, Placement placement, QColor barrier)
    : QWidget(window), _placement(std::move(placement)), _barrier(barrier) {
    setObjectName(QStringLiteral("emoji_picker_overlay"));
    window->installEventFilter(this);
}

// _picker is set first because place reads it. setParent hides a widget, so the picker has to be
// shown explicitly; as a child it is deleted with the overlay.
void EmojiPickerOverlay::present(CustomEmojiPickerDialog* picker) {
    _picker = picker;
    picker->setParent(this);
    place();
    show();
    raise();
    picker->setVisible(true);
    picker->searchField()->setFocus(Qt::PopupFocusReason);
}

// Deletion waits for the event loop, so mousePressEvent can call this while the overlay is still
// handling the press.
void EmojiPickerOverlay::close() {
    hide();
    deleteLater();
}

void EmojiPickerOverlay::place() {
    setGeometry(parentWidget()->rect());
    if (_picker)
        _picker->setGeometry(_placement(size()));
}

bool EmojiPickerOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

void EmojiPickerOverlay::mousePressEvent(QMouseEvent* event) {
    if (_picker && !_picker->geometry().contains(event->position().toPoint()))
        close();
}

void EmojiPickerOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (_barrier.alpha() > 0)
        painter.fillRect(rect(), _barrier);
    if (_picker)
        paintBoxShadows(painter, _picker->geometry(), kOverlaySurfaceRadius,
                        {{QColor(0, 0, 0, 70), QPointF(0, 6), 24}, {QColor(0, 0, 0, 40), QPointF(0, 2), 6}});
}

} // namespace belmiq
