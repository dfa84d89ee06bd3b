/*
 * Slides a resizable emoji picker open and shut by animating the widget's own fixed height.
 * setOpen picks the target, animateTo starts the clock, and each tick writes _height until the
 * closing run ends and the picker is destroyed. Dragging the handle bypasses the clock and writes
 * the same _height directly. _kept is the height the user wants, while _height is the one on
 * screen now, so a closed panel can reopen at its former size.
 */
#include "features/chat/widgets/composer/composer_emoji_panel.h"

#include "core/constants/app_colors.h"
#include "features/emojis/widgets/custom_emoji_picker_dialog.h"
#include "shared/utils/clock_animation.h"

#include <QEasingCurve>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace belmiq {

ComposerEmojiPanel::ComposerEmojiPanel(bool isDm, Picked onPicked, QWidget* parent)
    : QWidget(parent)
    , _isDm(isDm)
    , _onPicked(std::move(onPicked))
    , _resize(new ClockAnimation(kResizeMs, this)) {
    setObjectName(QStringLiteral("composer_emoji_panel"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFixedHeight(0);
    hide();
    connect(_resize, &ClockAnimation::ticked, this, [this](double progress) {
        static const QEasingCurve ease(QEasingCurve::OutCubic);
        // Eased, not linear: going from 0 to 220, half the time gives 220 * 0.875 = 192.5, rounded
        // to 193.
        _height = int(std::lround(_animFrom + (_animTo - _animFrom) * ease.valueForProgress(progress)));
        setFixedHeight(_height);
        // Checking _open here lets a panel reopened during its closing run keep its picker. The
        // QPointer turns null on deletion, so the next setOpen(true) builds a new one.
        if (progress >= 1 && !_open) {
            hide();
            delete _picker.data();
        }
    });
}

int ComposerEmojiPanel::initialHeight(int windowHeight) {
    return std::clamp(windowHeight / 5, 120, 260);
}

int ComposerEmojiPanel::shownHeight(std::optional<int> kept, int windowHeight) {
    const int stored = kept.value_or(std::clamp(windowHeight / 5, kMinHeight, 280));
    // The inner max keeps the clamp's bounds in order: a window 400 high would give an upper bound
    // of 140, below kMinHeight, and std::clamp is undefined for that.
    return std::clamp(stored, kMinHeight, std::max(kMinHeight, windowHeight - 260));
}

int ComposerEmojiPanel::draggedHeight(std::optional<int> kept, int windowHeight, int dy) {
    const int upper = std::max(kMinHeight, std::min(windowHeight - 260, int(windowHeight * 0.9)));
    // Moving up has a negative dy and so adds height: in a window 1000 high, 300 kept and dy -50
    // give 350, with 740 as the upper bound.
    return std::clamp(kept.value_or(windowHeight / 5) - dy, kMinHeight, upper);
}

int ComposerEmojiPanel::windowHeight() const {
    return window() ? window()->height() : 0;
}

void ComposerEmojiPanel::setOpen(bool open) {
    if (open == _open)
        return;
    _open = open;
    if (open) {
        // Set on the first open only; later opens reuse the height kept or dragged since.
        if (!_kept)
            _kept = initialHeight(windowHeight());
        if (!_picker) {
            // A pick stays in the panel; the picker's close action closes the panel.
            _picker = new CustomEmojiPickerDialog(
                {_isDm, true}, _onPicked, [this] { setOpen(false); }, this);
        }
        show();
        animateTo(shownHeight(_kept, windowHeight()));
    } else {
        // The widget stays visible while it shrinks; the last tick hides it.
        animateTo(0);
    }
}

void ComposerEmojiPanel::animateTo(int height) {
    // Starting from the current height lets a run be reversed halfway without a jump.
    _animFrom = _height;
    _animTo = height;
    _resize->start();
    if (_picker)
        _picker->setGeometry(0, kHandleHeight, width(), std::max(0, height - kHandleHeight));
}

QSize ComposerEmojiPanel::sizeHint() const {
    return {QWidget::sizeHint().width(), _height};
}

void ComposerEmojiPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppColors::textTertiary());
    painter.drawRoundedRect(QRectF(width() / 2.0 - 20, (kHandleHeight - 4) / 2.0, 40, 4), 2, 2);
    if (_picker)
        _picker->setGeometry(0, kHandleHeight, width(), std::max(0, height() - kHandleHeight));
}

void ComposerEmojiPanel::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && event->position().y() < kHandleHeight) {
        // Global coordinates stay valid while the panel resizes under the pointer. _dragKept holds
        // the height at the press, so each move is measured from there and rounding does not add
        // up.
        _dragFrom = int(event->globalPosition().y());
        _dragKept = _kept;
    }
}

void ComposerEmojiPanel::mouseMoveEvent(QMouseEvent* event) {
    if (!_dragFrom)
        return;
    _kept = draggedHeight(_dragKept, windowHeight(), int(event->globalPosition().y()) - *_dragFrom);
    // A run still in progress would overwrite the dragged height on its next tick.
    _resize->stop();
    _height = shownHeight(_kept, windowHeight());
    setFixedHeight(_height);
}

void ComposerEmojiPanel::mouseReleaseEvent(QMouseEvent*) {
    _dragFrom.reset();
}

} // namespace belmiq
