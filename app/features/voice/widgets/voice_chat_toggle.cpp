#include "features/voice/widgets/voice_chat_toggle.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/services/read_state_service.h"

#include <QPainter>

namespace belmiq {

QString VoiceChatBadge::text() const {
    return count > 99 ? QStringLiteral("99+") : QString::number(count);
}

QColor VoiceChatBadge::fill() const {
    return mention ? AppColors::danger() : AppColors::secondary();
}

std::optional<VoiceChatBadge> VoiceChatBadge::of(bool chatShown, int unread, int mentions) {
    if (chatShown || (unread <= 0 && mentions <= 0))
        return std::nullopt;
    return mentions > 0 ? VoiceChatBadge{mentions, true} : VoiceChatBadge{unread, false};
}

VoiceChatToggle::VoiceChatToggle(QString channelId, bool chatShown, QWidget* parent,
                                 ReadStateService* readState)
    : SegmentedTabs(
          {l10n::tr(QStringLiteral("voice_view_call")), l10n::tr(QStringLiteral("voice_view_chat"))},
          chatShown ? 1 : 0, 32, 98, parent)
    , _channelId(std::move(channelId))
    , _readState(readState ? *readState : ReadStateService::instance()) {
    setObjectName(QStringLiteral("voice_chat_toggle"));
    connect(this, &SegmentedTabs::chosen, this, [this](int index) { emit changed(index == 1); });
    connect(&_readState, &ReadStateService::changed, this, qOverload<>(&QWidget::update));
}

std::optional<VoiceChatBadge> VoiceChatToggle::badge() const {
    return VoiceChatBadge::of(isChatShown(), _readState.getUnreadCount(_channelId),
                              _readState.getMentionCount(_channelId));
}

void VoiceChatToggle::paintEvent(QPaintEvent* event) {
    SegmentedTabs::paintEvent(event);
    const std::optional<VoiceChatBadge> pill = badge();
    if (!pill)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(10);
    p.setFont(font);
    const QString text = pill->text();
    const double w = std::max(16.0, p.fontMetrics().horizontalAdvance(text) + 8.0);
    const QRect segment = segmentRect(1);
    const QRectF box(layoutDirection() == Qt::RightToLeft ? segment.left() + 4 : segment.right() - 4 - w,
                     segment.center().y() - 8, w, 16);
    p.setPen(Qt::NoPen);
    p.setBrush(pill->fill());
    p.drawRoundedRect(box, 8, 8);
    p.setPen(Qt::white);
    p.drawText(box, Qt::AlignCenter, text);
}

} // namespace belmiq
