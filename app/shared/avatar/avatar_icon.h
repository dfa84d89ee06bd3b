#pragma once

#include "shared/avatar/user_avatar.h"

#include <QWidget>

namespace belmiq {

// A painted UserAvatar as a small fixed-size widget, for rows made of widgets (dialog lists,
// search results), with room around the circle for the worn hat and the held weapon; it
// repaints when its picture arrives.
class AvatarIcon : public QWidget {
    Q_OBJECT
public:
    explicit AvatarIcon(UserAvatarSpec spec, QWidget* parent = nullptr);
    const UserAvatarSpec& spec() const { return _spec; }
    // Where the circle's box starts inside the widget.
    QPointF avatarTopLeft() const { return _avatarTopLeft; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    UserAvatarSpec _spec;
    QPointF _avatarTopLeft;
};

} // namespace belmiq
