#pragma once

#include "core/utils/json.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace belmiq {

// The call panel's height for a window and the height the conversation has: 45 % of the window
// within 220..520, when at least 300 are left for the conversation; none otherwise.
std::optional<int> dmCallPanelHeight(int windowHeight, int availableHeight);

// The strip between the conversation's header and its messages that shows its call: the
// ongoing-call banner with its join button while the conversation has a call the user is not
// in; while the user is in it, the call panel at its height, or a thin strip where the
// conversation has no room for the panel.
class DmCallArea : public QWidget {
    Q_OBJECT
public:
    explicit DmCallArea(std::function<void()> onJoin, QWidget* parent = nullptr);

    // `panel` is taken over; the previous one goes unless it is the same.
    void setState(bool canCall, std::optional<Json> activeCall, QWidget* panel);
    // The heights the panel is fitted to.
    void fitTo(int windowHeight, int availableHeight);

    QWidget* panel() const { return _panel; }
    bool showsBanner() const;
    bool showsStrip() const;
    QString bannerText() const;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void relayout();

    std::function<void()> _onJoin;
    bool _canCall = false;
    std::optional<Json> _call;
    QPointer<QWidget> _panel;
    std::optional<int> _panelHeight;
    QWidget* _banner;
    QLabel* _bannerText;
    QPushButton* _joinButton;
    QWidget* _strip;
    QVBoxLayout* _layout;
};

} // namespace belmiq
