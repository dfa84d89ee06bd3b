#pragma once

#include <QWidget>

namespace belmiq {

// The root of self-hosted mode
class RivovurGate : public QWidget {
    Q_OBJECT
public:
    explicit RivovurGate(QWidget* parent = nullptr);
};

} // namespace belmiq
