/*
 * Offers a pin and a close button for one thread and sends their clicks to the channel service as
 * coroutines. The thread's id and pinned state are read from JSON once, at construction; after
 * that _isPinned changes only when the service has confirmed a toggle. Closing changes nothing
 * here but reports success through the callback.
 */
#include "features/chat/widgets/thread_action_buttons.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/services/channel_service.h"
#include "core/theme/follow_palette.h"
#include "core/utils/spawn.h"
#include "shared/widgets/chat_icons.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace belmiq {

namespace {

// A bookmark, filled while the thread is pinned.
QIcon threadBookmarkIcon(bool filled, const QColor& color) {
    return paintedIcon(20, [filled, color](QPainter& painter, const QRectF& box) {
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath mark;
        const double w = box.width();
        // Both axes scale with the width, which suits the square icon box. At 20 px the lower
        // corners lie at 17.6 and the notch between them at 13.2.
        mark.moveTo(box.left() + w * 0.25, box.top() + w * 0.15);
        mark.lineTo(box.left() + w * 0.75, box.top() + w * 0.15);
        mark.lineTo(box.left() + w * 0.75, box.top() + w * 0.88);
        mark.lineTo(box.center().x(), box.top() + w * 0.66);
        mark.lineTo(box.left() + w * 0.25, box.top() + w * 0.88);
        mark.closeSubpath();
        painter.setPen(QPen(color, 1.7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(filled ? QBrush(color) : Qt::NoBrush);
        painter.drawPath(mark);
    });
}

} // namespace

ThreadActionButtons::ThreadActionButtons(const Json& thread, std::function<void()> onClosed,
                                         ChannelService& channels, QWidget* parent)
    : QWidget(parent)
    , _onClosed(std::move(onClosed))
    , _channels(channels) {
    setObjectName(QStringLiteral("thread_action_buttons"));
    // Without a string id, _threadId stays empty.
    if (const auto id = thread.find("id"); id != thread.end() && id->is_string())
        _threadId = jsonToQString(*id);
    const auto pinned = thread.find("is_pinned");
    // The checks run left to right, so get<bool>() is reached only for a real boolean; a missing
    // or other value counts as not pinned.
    _isPinned = pinned != thread.end() && pinned->is_boolean() && pinned->get<bool>();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    const auto button = [this](const QString& name) {
        auto* made = new QToolButton(this);
        made->setObjectName(name);
        made->setAutoRaise(true);
        made->setIconSize(QSize(20, 20));
        made->setCursor(Qt::PointingHandCursor);
        return made;
    };
    _pin = button(QStringLiteral("thread_pin_button"));
    _close = button(QStringLiteral("thread_close_button"));
    followPalette(_close, [close = _close] { close->setIcon(chatIcon(ChatIcon::archive, AppColors::textSecondary(), 20)); });
    _close->setToolTip(l10n::tr(QStringLiteral("close_thread")));
    connect(_pin, &QToolButton::clicked, this,
            [this] { spawn(togglePin(), this, QStringLiteral("pinning a thread")); });
    connect(_close, &QToolButton::clicked, this,
            [this] { spawn(close(), this, QStringLiteral("closing a thread")); });
    row->addWidget(_pin);
    row->addWidget(_close);
    // Registered after _pin and _isPinned are set, since refreshPin() reads both.
    followPalette(_pin, [this] { refreshPin(); });
}

void ThreadActionButtons::refreshPin() {
    _pin->setIcon(
        threadBookmarkIcon(_isPinned, _isPinned ? AppColors::onSurface() : AppColors::textSecondary()));
    _pin->setToolTip(l10n::tr(_isPinned ? QStringLiteral("unpin_thread") : QStringLiteral("pin_thread")));
}

// The wanted state is fixed before the wait and taken over only on success. An unpinned thread
// asks for true; if that is refused, the icon stays an outline and the tooltip still offers
// pinning.
QCoro::Task<> ThreadActionButtons::togglePin() {
    StillShown shown(this);
    const bool pinned = !_isPinned;
    QCoro::Task<bool> request = _channels.pinThread(_threadId, pinned);
    const bool ok = co_await std::move(request);
    // Members may be touched only after this test, as the widget can go away during the wait.
    if (!shown || !ok)
        co_return;
    _isPinned = pinned;
    refreshPin();
}

QCoro::Task<> ThreadActionButtons::close() {
    StillShown shown(this);
    QCoro::Task<bool> request = _channels.closeThread(_threadId);
    const bool ok = co_await std::move(request);
    // shown comes first for the same reason, and an empty callback is skipped because calling it
    // would throw.
    if (shown && ok && _onClosed)
        _onClosed();
}

} // namespace belmiq
