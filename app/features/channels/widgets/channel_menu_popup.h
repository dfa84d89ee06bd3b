#pragma once

#include "features/channels/widgets/channel_icons.h"
#include "features/channels/widgets/channel_notification_mode.h"
#include "shared/widgets/notification_mode_selector.h"

#include <QFrame>
#include <QPointer>
#include <functional>
#include <optional>

class QAbstractButton;
class QVBoxLayout;

namespace belmiq {

struct ChannelMenuEntry {
    QString key; // the entry's object name
    ChannelIcon icon = ChannelIcon::more;
    QString label;
    bool danger = false;        // drawn in red
    bool dividerBefore = false;
    std::function<void()> action; // runs after the menu closed
};

// The small menu of a channel, thread or server: a title, optionally the notification mode
// selector (which leaves the menu open; its host fills it again with the new mode), and
// entries that close the menu before they act. Clicking outside closes it without action.
class ChannelMenuPopup : public QFrame {
    Q_OBJECT
public:
    explicit ChannelMenuPopup(QWidget* parent = nullptr);

    // Replaces the whole content.
    void setContent(const QString& title, std::optional<NotificationMode> mode,
                    std::function<void(NotificationMode)> onModeChosen, const QList<ChannelMenuEntry>& entries);
    void popupAt(const QPoint& globalPosition);

    QAbstractButton* entry(const QString& key) const;
    QAbstractButton* modeStop(NotificationMode mode) const;
    QStringList entryKeys() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void addModeSelector(NotificationMode mode, std::function<void(NotificationMode)> onModeChosen);

    QVBoxLayout* _layout;
    QPointer<NotificationModeSelector> _modes;
};

} // namespace belmiq
