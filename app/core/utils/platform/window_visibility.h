#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace belmiq {

// Whether the person can see the window that holds a view: it is out of sight when closed to
// the tray, minimised, or covered whole by other windows (as the runner's host reports), and
// also when the platform reports the application hidden or suspended. Qt's xcb platform
// reports none of the first three as an application state, so they are read off the window.
// A window that was never shown yet counts as in sight: it is about to be.
class WindowVisibility : public QObject {
    Q_OBJECT
public:
    // Follows the top-level window of `view`, also when the view moves into another one.
    explicit WindowVisibility(QWidget* view, QObject* parent = nullptr);

    bool isOutOfSight() const { return _outOfSight; }

signals:
    void outOfSightChanged(bool outOfSight);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow(QWidget* window);
    bool computeOutOfSight();
    void update();

    QPointer<QWidget> _view;
    QPointer<QWidget> _window;
    QMetaObject::Connection _covered;
    bool _shownOnce = false;
    bool _outOfSight = false;
};

} // namespace belmiq
