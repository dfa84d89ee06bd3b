#pragma once

#include <QPushButton>
#include <QString>
#include <qcoro/qcorotask.h>

namespace belmiq {

class BusyRing;

// The small "Join" of a profile's game row: asks the core server how to join that game session,
// opens the game's own client and says so when that cannot be done. One join at a time.
class ActivityJoinButton : public QPushButton {
    Q_OBJECT
public:
    explicit ActivityJoinButton(QString joinId, QWidget* parent = nullptr);

    bool isBusy() const { return _busy; }
    QCoro::Task<> join();

private:
    void setBusy(bool busy);

    QString _joinId;
    bool _busy = false;
    BusyRing* _spinner;
};

} // namespace belmiq
