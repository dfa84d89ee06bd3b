#include "features/voice/widgets/voice_chat_toggle.h"

#include "core/l10n/translations.h"

namespace belmiq {

VoiceChatToggle::VoiceChatToggle(QString channelId, bool chatShown, QWidget* parent)
    : SegmentedTabs({l10n::tr(QStringLiteral("voice_view_call")), l10n::tr(QStringLiteral("voice_view_chat"))},
                    chatShown ? 1 : 0, 32, 88, parent),
      _channelId(std::move(channelId)) {
    setObjectName(QStringLiteral("voice_chat_toggle"));
    connect(this, &SegmentedTabs::chosen, this, [this](int index) { emit changed(index == 1); });
}

} // namespace belmiq
