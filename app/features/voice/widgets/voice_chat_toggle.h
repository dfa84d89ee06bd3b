#pragma once

#include "shared/widgets/segmented_tabs.h"

#include <optional>

namespace belmiq {

class ReadStateService;

// The pill on the chat segment: mentions when there are any, else unread messages.
struct VoiceChatBadge {
    int count = 0;
    bool mention = false;

    // "99+" above 99.
    QString text() const;
    QColor fill() const;
    bool operator==(const VoiceChatBadge&) const = default;
    // None while the chat is on screen or nothing waits there.
    static std::optional<VoiceChatBadge> of(bool chatShown, int unread, int mentions);
};

// The two-segment switch between a voice channel's call view and its text chat, with the
// count of what waits in the chat on the chat segment.
class VoiceChatToggle : public SegmentedTabs {
    Q_OBJECT
public:
    // `readState`: none, the app's.
    VoiceChatToggle(QString channelId, bool chatShown, QWidget* parent = nullptr,
                    ReadStateService* readState = nullptr);

    QString channelId() const { return _channelId; }
    bool isChatShown() const { return selected() == 1; }
    std::optional<VoiceChatBadge> badge() const;

signals:
    // True: show the chat.
    void changed(bool showChat);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString _channelId;
    ReadStateService& _readState;
};

} // namespace belmiq
