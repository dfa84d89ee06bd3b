#pragma once

#include <QWidget>

#include <qcoro/qcorotask.h>

namespace belmiq {

// The root of self-hosted mode: the home of the selected server, or the welcome landing
// while no server is bookmarked or selected.
class RivovurGate : public QWidget {
    Q_OBJECT
public:
    explicit RivovurGate(QWidget* parent = nullptr);

private:
    void refresh();
    QCoro::Task<> openConnectDialog();

    QWidget* _current = nullptr;
    // A sign-in from the connect dialog whose server demands a new password first.
    bool _mustChangePassword = false;
};

} // namespace belmiq
