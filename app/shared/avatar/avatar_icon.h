#pragma once

#include "shared/avatar/user_avatar.h"

#include <QWidget>

namespace belmiq {

// A painted UserAvatar as a small fixed-size widget, for rows made of widgets (dialog lists,
// search results); it repaints when its picture arrives.
class AvatarIcon : public QWidget {
    Q_OBJECT
public:
    explicit AvatarIcon(UserAvatarSpec spec, QWidget* parent = nullptr);
    const UserAvatarSpec& spec() const { return _spec; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    UserAvatarSpec _spec;
};

} // namespace belmiq
