#pragma once

#include <QWidget>

namespace belmiq {

// The root of self-hosted mode: the home screen, which shows the welcome landing while no
// server is bookmarked, with room above it for the pages it opens (a forced password change).
class RivovurGate : public QWidget {
    Q_OBJECT
public:
    explicit RivovurGate(QWidget* parent = nullptr);
};

} // namespace belmiq
