#pragma once

#include <QWidget>
#include <array>
#include <functional>

class QAbstractButton;

namespace belmiq {

// A server's, channel's or thread's notification level, in the order the selector shows them.
enum class NotificationMode { all, mentionsOnly, muted };

// The three-stop selector of a notification level that the server and channel menus show: the
// "notifications" heading, a track of three stops joined by bars (filled up to the chosen stop,
// which carries a bell, an at sign or a crossed-out bell) and the stops' names below, the chosen
// one in bold. A stop other than the chosen one calls `onSelect`; the host answers with setMode
// once the change is made. Named "notification_mode_selector"; its stops "notification_mode_" +
// their name key.
class NotificationModeSelector : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 280;

    NotificationModeSelector(NotificationMode mode, std::function<void(NotificationMode)> onSelect,
                             QWidget* parent = nullptr);

    NotificationMode mode() const { return _mode; }
    void setMode(NotificationMode mode);
    QAbstractButton* stop(NotificationMode mode) const { return _stops[size_t(mode)]; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void placeStops();

    NotificationMode _mode;
    std::function<void(NotificationMode)> _onSelect;
    std::array<QAbstractButton*, 3> _stops{};
};

} // namespace belmiq
