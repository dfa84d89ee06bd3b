#pragma once

#include "shared/widgets/chat_icons.h"

#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QToolButton;

namespace belmiq {

// The 64 px bar above a wide chat view: the channel kind, the thread's parent, the name, the
// notification level and the pins, threads and search buttons.
class ChatHeader : public QWidget {
    Q_OBJECT
public:
    struct Content {
        ChatIcon kind = ChatIcon::hash;
        std::optional<QString> parentName;
        QString name;
        QWidget* voiceChatToggle = nullptr;
        QWidget* threadActions = nullptr; // a managed thread's pin and close buttons; the header takes it
        std::function<void()> onTogglePinned;
        std::function<void()> onToggleThreads; // none hides the button
        std::function<void()> onToggleSearch;
    };
    enum class NotificationLevel { normal, muted, mentionsOnly };

    explicit ChatHeader(Content content, QWidget* parent = nullptr);

    // Shows the muted or mentions-only button; its press calls `onClear`.
    void setNotificationLevel(NotificationLevel level, std::function<void()> onClear);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QToolButton* iconButton(ChatIcon icon, const QString& name, std::function<void()> onPress);

    QToolButton* _levelButton = nullptr;
    std::function<void()> _onClearLevel;
};

} // namespace belmiq
