/*
 * Shows the row of action buttons for a message and reports which one was clicked.
 * messageActionEntries turns the caller's inputs into an ordered list of actions, and setMessage
 * makes one button for each, or keeps the present ones when they would look the same. Each button
 * paints itself through paintActionGlyph. A click emits the action with the id of the message the
 * bar stands for at that moment. `_entries` and `_buttons` run in parallel, index by index.
 */
#include "features/chat/widgets/actions/message_action_bar.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "shared/widgets/chat_icons.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace belmiq {

namespace {

constexpr int kActionButtonSize = 30;
constexpr int kActionGlyphSize = 18;

} // namespace

void paintActionGlyph(QPainter& painter, MessageAction action, const QRectF& box, const QColor& color,
                      bool filled) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The shapes are drawn on a grid of 24 units, scaled by the width on both axes, so the box
    // should be square. A box of 18 gives a scale of 0.75, and the 1.8 pen comes out 1.35 wide.
    const double s = box.width() / 24.0;
    painter.translate(box.topLeft());
    painter.scale(s, s);
    pen.setWidthF(1.8);
    painter.setPen(pen);
    switch (action) {
    case MessageAction::react: {
        painter.drawEllipse(QPointF(12, 12), 9, 9);
        painter.setBrush(color);
        painter.drawEllipse(QPointF(9, 10), 0.8, 0.8);
        painter.drawEllipse(QPointF(15, 10), 0.8, 0.8);
        painter.setBrush(Qt::NoBrush);
        // Qt counts arcs in sixteenths of a degree, counter-clockwise from three o'clock. From 200
        // through 340 degrees is the lower part of the ellipse: the smile.
        painter.drawArc(QRectF(7.5, 9, 9, 7.5), 200 * 16, 140 * 16);
        break;
    }
    case MessageAction::reply:
    case MessageAction::forward: {
        if (action == MessageAction::forward) {
            // Mirrors the grid, so x becomes 24 - x: the reply arrow's tip at 4 lands at 20 and
            // points right.
            painter.translate(24, 0);
            painter.scale(-1, 1);
        }
        QPainterPath arrow;
        arrow.moveTo(10, 5);
        arrow.lineTo(4, 11);
        arrow.lineTo(10, 17);
        painter.drawPath(arrow);
        QPainterPath tail;
        tail.moveTo(4.5, 11);
        tail.lineTo(14, 11);
        tail.cubicTo(18, 11, 20, 14, 20, 19);
        painter.drawPath(tail);
        break;
    }
    case MessageAction::createThread: {
        QPainterPath bubble;
        bubble.addRoundedRect(QRectF(3, 4, 13, 10), 3, 3);
        painter.drawPath(bubble);
        QPainterPath second;
        second.moveTo(19, 9);
        second.lineTo(21, 9);
        second.lineTo(21, 18);
        second.lineTo(18, 18);
        second.lineTo(15, 21);
        second.lineTo(15, 18);
        second.lineTo(9, 18);
        second.lineTo(9, 16.5);
        painter.drawPath(second);
        break;
    }
    case MessageAction::pinForMe:
    case MessageAction::pin: {
        // paintChatIcon is given `box` in the caller's coordinates, so the grid's shift and scale
        // must go first. The new save pairs with the restore at the end.
        painter.restore();
        painter.save();
        const QColor fill = filled ? color : Qt::transparent;
        paintChatIcon(painter, ChatIcon::pin, box, color);
        if (filled) {
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(fill);
            painter.drawEllipse(box.center() + QPointF(0, -box.height() * 0.12), box.width() * 0.16,
                                box.width() * 0.16);
        }
        if (action == MessageAction::pinForMe) {
            // A small person mark: the pin that only the viewer sees.
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(color);
            // In a box of 18 at the origin the dot has radius 2.16 and its centre at (15.84,
            // 14.4), so it just touches the right edge.
            painter.drawEllipse(QPointF(box.right() - box.width() * 0.12, box.bottom() - box.height() * 0.2),
                                box.width() * 0.12, box.width() * 0.12);
        }
        break;
    }
    case MessageAction::edit: {
        QPainterPath pencil;
        pencil.moveTo(4, 20);
        pencil.lineTo(5, 15.5);
        pencil.lineTo(15.5, 5);
        pencil.lineTo(19, 8.5);
        pencil.lineTo(8.5, 19);
        pencil.closeSubpath();
        painter.drawPath(pencil);
        painter.drawLine(QPointF(13, 7.5), QPointF(16.5, 11));
        break;
    }
    case MessageAction::report: {
        painter.drawLine(QPointF(5, 3), QPointF(5, 21));
        QPainterPath flag;
        flag.moveTo(5, 4);
        flag.lineTo(19, 4);
        flag.lineTo(16, 8.5);
        flag.lineTo(19, 13);
        flag.lineTo(5, 13);
        painter.drawPath(flag);
        break;
    }
    case MessageAction::remove: {
        painter.drawLine(QPointF(4, 6.5), QPointF(20, 6.5));
        painter.drawLine(QPointF(9.5, 6.5), QPointF(10, 3.5));
        painter.drawLine(QPointF(10, 3.5), QPointF(14, 3.5));
        painter.drawLine(QPointF(14, 3.5), QPointF(14.5, 6.5));
        QPainterPath can;
        can.moveTo(6, 6.5);
        can.lineTo(7, 20);
        can.lineTo(17, 20);
        can.lineTo(18, 6.5);
        painter.drawPath(can);
        painter.drawLine(QPointF(10, 10), QPointF(10, 16.5));
        painter.drawLine(QPointF(14, 10), QPointF(14, 16.5));
        break;
    }
    }
    // Gives the caller back its own pen, brush and transform.
    painter.restore();
}

namespace {

// One action of the bar. Action and fill are fixed when it is made, so a changed pin state takes a
// new button, which is why setMessage rebuilds the row.
class MessageActionButton : public QAbstractButton {
public:
    MessageActionButton(MessageAction action, bool filled, QWidget* parent)
        : QAbstractButton(parent)
        , _action(action)
        , _filled(filled) {
        setFixedSize(kActionButtonSize, kActionButtonSize);
        setCursor(Qt::PointingHandCursor);
        // Has Qt repaint the button when the pointer enters or leaves, which the underMouse()
        // checks in paintEvent rely on.
        setAttribute(Qt::WA_Hover);
        // A click leaves the keyboard focus where it was, such as in a text field.
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (underMouse() || isDown()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(AppColors::onSurfaceAlpha(isDown() ? 0.16 : 0.10));
            painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
        }
        // Removal keeps the danger colour with or without the pointer on it; the other actions
        // brighten under the pointer.
        const QColor color = _action == MessageAction::remove ? AppColors::danger()
                             : underMouse()                   ? AppColors::onSurface()
                                                              : AppColors::textSecondary();
        const double inset = (kActionButtonSize - kActionGlyphSize) / 2.0;
        paintActionGlyph(painter, _action, QRectF(inset, inset, kActionGlyphSize, kActionGlyphSize), color,
                         _filled);
    }

private:
    MessageAction _action;
    bool _filled;
};

} // namespace

void placeActionBar(MessageActionBar& bar, const QWidget& list, const QRect& box) {
    // The bar is centred on the box's top edge: a top of 100 and a bar height of 36 give 82. The
    // inner maximum keeps the upper bound from going below 0 when the list is lower than the bar,
    // as std::clamp needs ordered bounds.
    const int y = std::clamp(box.top() - bar.height() / 2, 0, std::max(0, list.height() - bar.height()));
    bar.move(std::max(0, list.width() - bar.width() - 16), y);
    bar.raise();
}

// The order here is the order of the buttons. For someone else's reportable message on a host that
// is not self-hosted, a viewer who may manage messages, but not create threads or pin privately,
// gets react, reply, forward, pin, report and remove.
QList<MessageAction> messageActionEntries(const MessageActionInputs& in) {
    QList<MessageAction> entries{MessageAction::react, MessageAction::reply, MessageAction::forward};
    if (in.canCreateThread)
        entries << MessageAction::createThread;
    if (in.canPinForMe)
        entries << MessageAction::pinForMe;
    if (in.canManageMessages)
        entries << MessageAction::pin;
    if (in.isOwn && !in.mediaOnly && in.canEdit)
        entries << MessageAction::edit;
    if (!in.isOwn && !in.selfHosted && in.reportable)
        entries << MessageAction::report;
    if (in.isOwn || in.canManageMessages)
        entries << MessageAction::remove;
    return entries;
}

// The name serves both as the end of the button's object name and as its default translation key,
// so changing one changes both. `remove` goes by "delete".
QString messageActionName(MessageAction action) {
    switch (action) {
    case MessageAction::react:
        return QStringLiteral("react");
    case MessageAction::reply:
        return QStringLiteral("reply");
    case MessageAction::forward:
        return QStringLiteral("forward");
    case MessageAction::createThread:
        return QStringLiteral("create_thread");
    case MessageAction::pinForMe:
        return QStringLiteral("pin_for_me");
    case MessageAction::pin:
        return QStringLiteral("pin");
    case MessageAction::edit:
        return QStringLiteral("edit");
    case MessageAction::report:
        return QStringLiteral("report");
    case MessageAction::remove:
        return QStringLiteral("delete");
    }
    return {};
}

QString messageActionLabelKey(MessageAction action, const MessageActionInputs& inputs) {
    if (action == MessageAction::pinForMe && inputs.isPinnedForMe)
        return QStringLiteral("unpin_for_me");
    if (action == MessageAction::pin && inputs.isPinned)
        return QStringLiteral("unpin");
    return messageActionName(action);
}

MessageActionBar::MessageActionBar(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("message_action_bar"));
    setAttribute(Qt::WA_Hover);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(3, 3, 3, 3);
    row->setSpacing(0);
    hide();
}

void MessageActionBar::setMessage(const QString& messageId, const MessageActionInputs& inputs) {
    const QList<MessageAction> entries = messageActionEntries(inputs);
    // Compared before `_inputs` is overwritten, as the old pin states are needed. They count
    // because they change the fill and the label while the list of actions stays equal.
    const bool sameLook = entries == _entries && inputs.isPinned == _inputs.isPinned &&
                          inputs.isPinnedForMe == _inputs.isPinnedForMe;
    // Stored even when the buttons are kept, so that their clicks name the new message.
    _messageId = messageId;
    _inputs = inputs;
    if (sameLook)
        return;
    _entries = entries;
    // Deleting a button also takes it out of the layout, so the new ones start from an empty row.
    qDeleteAll(_buttons);
    _buttons.clear();
    for (const MessageAction action : std::as_const(_entries)) {
        const bool filled = (action == MessageAction::pin && inputs.isPinned) ||
                            (action == MessageAction::pinForMe && inputs.isPinnedForMe);
        auto* button = new MessageActionButton(action, filled, this);
        button->setObjectName(QStringLiteral("message_action_") + messageActionName(action));
        const QString label = l10n::tr(messageActionLabelKey(action, inputs));
        button->setToolTip(label);
        button->setAccessibleName(label);
        // The action is captured by value, but `_messageId` is read at the click, which is what
        // lets buttons be reused for another message.
        connect(button, &QAbstractButton::clicked, this,
                [this, action] { emit triggered(action, _messageId); });
        layout()->addWidget(button);
        // A button made while the bar is on screen (a pin under a resting pointer) stays hidden
        // until shown, and the bar would shrink around none.
        button->show();
        _buttons << button;
    }
    // With margins of 3 and no spacing, four buttons of 30 make the bar 126 wide and 36 high.
    adjustSize();
}

QWidget* MessageActionBar::button(MessageAction action) const {
    // Both lists are filled in the same order, so the index fits either. An action that is not
    // offered gives null.
    const qsizetype index = _entries.indexOf(action);
    return index < 0 ? nullptr : _buttons[index];
}

void MessageActionBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(AppColors::divider(), 1));
    painter.setBrush(AppColors::cardBackground());
    // The half-pixel inset puts the one-pixel border on pixel centres, which keeps its straight
    // edges sharp.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

} // namespace belmiq
