#pragma once

#include <QObject>

namespace belmiq {

// Whether the person can see the app's window, for the work that only matters while they can.
// The home screen's lifecycle says so; without one the app counts as in sight.
class AppSight : public QObject {
    Q_OBJECT
public:
    static AppSight& instance();

    bool isInSight() const { return _inSight; }
    void setInSight(bool inSight);

signals:
    void inSightChanged(bool inSight);

private:
    AppSight() = default;

    bool _inSight = true;
};

} // namespace belmiq
