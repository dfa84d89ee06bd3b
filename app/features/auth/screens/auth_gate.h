#pragma once

#include <QWidget>

namespace belmiq {

// The sign-in gate
class AuthGate : public QWidget {
    Q_OBJECT
public:
    explicit AuthGate(QWidget* parent = nullptr);
};

} // namespace belmiq
