#pragma once

#include <QObject>
#include <qcoro/qcorotask.h>

namespace belmiq {

// Whether the signed-in user is staff, asked of the core server anew on every change of the
// sign-in state. It only decides which entries are shown; the server checks every call.
class StaffAccess : public QObject {
    Q_OBJECT
public:
    static StaffAccess& instance();

    // True only once the answer said so: false while asking and after a failure.
    bool isStaff() const { return _staff; }
    // Asks again (the sign-in state changed).
    void refresh();

signals:
    void changed(bool isStaff);

private:
    StaffAccess();
    QCoro::Task<> ask(int generation);
    void set(bool staff);

    bool _staff = false;
    int _generation = 0;
};

} // namespace belmiq
