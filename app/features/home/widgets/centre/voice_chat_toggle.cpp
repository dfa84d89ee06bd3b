/*
 * Draws a switch of two segments and turns clicks and keys into a choice between call and chat.
 * segmentRect is the one source of the geometry: painting uses it directly, and hover and clicks
 * use it through segmentAt. Both kinds of input end in choose, which updates the state and reports
 * it.
 */
#include "features/home/widgets/centre/voice_chat_toggle.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace belmiq {

namespace {

QString voiceChatSegmentLabel(int segment) {
    return l10n::tr(segment == 0 ? QStringLiteral("voice_view_call") : QStringLiteral("voice_view_chat"));
}

} // namespace

VoiceChatToggle::VoiceChatToggle(QString channelId, bool chatShown, QWidget* parent)
    : QWidget(parent), _channelId(std::move(channelId)), _chatShown(chatShown) {
    setObjectName(QStringLiteral("voice_chat_toggle"));
    setFixedSize(sizeHint());
    // Without tracking, move events come only while a button is held, and hover would not show.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(voiceChatSegmentLabel(0) + QStringLiteral(" / ") + voiceChatSegmentLabel(1));
}

// At 176 by 32 the inner area is 170 by 26, so the halves are 85 wide and start at x 3 and x 88.
// At an odd width the right half takes the spare pixel. Right-to-left layouts swap the sides, so
// the call is then on the right.
QRect VoiceChatToggle::segmentRect(int segment) const {
    const QRect inner = rect().adjusted(3, 3, -3, -3);
    const int half = inner.width() / 2;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const bool left = (segment == 0) != rtl;
    return left ? QRect(inner.left(), inner.top(), half, inner.height())
                : QRect(inner.left() + half, inner.top(), inner.width() - half, inner.height());
}

// The 3-pixel border belongs to neither segment and gives -1.
int VoiceChatToggle::segmentAt(const QPoint& point) const {
    for (int segment = 0; segment < 2; ++segment)
        if (segmentRect(segment).contains(point))
            return segment;
    return -1;
}

void VoiceChatToggle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(hasFocus() ? AppColors::primary() : AppColors::divider(), 1));
    painter.setBrush(AppColors::inputFill());
    // Half a pixel inwards, so the 1-pixel outline falls on whole pixels and is not cut at the
    // edge.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    QFont font = this->font();
    font.setPixelSize(13);
    for (int segment = 0; segment < 2; ++segment) {
        // Segment 1 is selected while the chat is shown, segment 0 otherwise.
        const bool selected = (segment == 1) == _chatShown;
        const QRect box = segmentRect(segment);
        if (selected || segment == _hovered) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(selected ? AppColors::primary() : AppColors::hover());
            painter.drawRoundedRect(box, 6, 6);
        }
        font.setWeight(selected ? QFont::DemiBold : QFont::Normal);
        painter.setFont(font);
        painter.setPen(selected ? AppColors::onFill(AppColors::primary()) : AppColors::textSecondary());
        painter.drawText(box, Qt::AlignCenter, voiceChatSegmentLabel(segment));
    }
}

void VoiceChatToggle::mouseMoveEvent(QMouseEvent* event) {
    const int hovered = segmentAt(event->position().toPoint());
    if (hovered != _hovered) {
        _hovered = hovered;
        update();
    }
}

void VoiceChatToggle::leaveEvent(QEvent* event) {
    _hovered = -1;
    update();
    QWidget::leaveEvent(event);
}

void VoiceChatToggle::mouseReleaseEvent(QMouseEvent* event) {
    // The place of the release decides, so dragging off the switch before letting go chooses
    // nothing.
    const int segment = segmentAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && segment >= 0)
        choose(segment == 1);
}

void VoiceChatToggle::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // With two segments each of these keys means the other one, so the arrows need no regard
        // for the layout direction.
        choose(!_chatShown);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

// Choosing the shown segment again emits nothing. The state changes before the signal, so a slot
// that asks isChatShown gets the new value.
void VoiceChatToggle::choose(bool showChat) {
    if (showChat == _chatShown)
        return;
    _chatShown = showChat;
    update();
    emit changed(showChat);
}

} // namespace belmiq
