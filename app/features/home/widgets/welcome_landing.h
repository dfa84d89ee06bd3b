#pragma once

#include "shared/widgets/home_icons.h"

#include <QWidget>

class QLabel;

namespace belmiq {

class ClockAnimation;

// A call to action: icon, label and a forward chevron. The whole card is the button; its fill
// and border take the primary colour while the pointer is over it.
class CtaCard : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kHoverFadeMs = 150;

    CtaCard(HomeIcon icon, QWidget* parent = nullptr);
    ~CtaCard() override;

    void setLabel(const QString& label);
    QString label() const { return _label; }
    bool isHovered() const { return _hovered; }
    // 0 at rest, 1 fully hovered.
    double hoverAmount() const { return _hoverAmount; }
    QColor fillColour() const;
    QColor borderColour() const;
    QSize sizeHint() const override { return {340, 60}; }

signals:
    void tapped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setHovered(bool hovered);

    HomeIcon _icon;
    QString _label;
    bool _hovered = false;
    double _hoverAmount = 0;
    double _fadeFrom = 0;
    ClockAnimation* _fade;
};

// What the centre shows in core mode when no conversation, friends view or discover page is
// open: a greeting and the ways to find friends and to discover servers.
class WelcomeLanding : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 380;

    explicit WelcomeLanding(QWidget* parent = nullptr);

    CtaCard* findFriendsCard() const { return _findFriends; }
    CtaCard* discoverServersCard() const { return _discoverServers; }

signals:
    void findFriendsRequested();
    void discoverServersRequested();

private:
    CtaCard* _findFriends;
    CtaCard* _discoverServers;
};

} // namespace belmiq
