#pragma once

#include <QWidget>

namespace belmiq {

// The root of self-hosted mode: the home of the selected server, or the welcome landing
// while no server is bookmarked or selected.
class RivovurGate : public QWidget {
    Q_OBJECT
public:
    explicit RivovurGate(QWidget* parent = nullptr);
};

} // namespace belmiq
