#pragma once

#include "shared/widgets/segmented_tabs.h"

namespace belmiq {

// The two-segment switch between a voice channel's call view and its text chat.
class VoiceChatToggle : public SegmentedTabs {
    Q_OBJECT
public:
    VoiceChatToggle(QString channelId, bool chatShown, QWidget* parent = nullptr);

    QString channelId() const { return _channelId; }
    bool isChatShown() const { return selected() == 1; }

signals:
    // True: show the chat.
    void changed(bool showChat);

private:
    QString _channelId;
};

} // namespace belmiq
