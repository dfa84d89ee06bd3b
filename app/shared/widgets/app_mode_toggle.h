#pragma once

#include "core/config/app_mode_controller.h"

#include <QAbstractButton>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

class QLabel;

namespace belmiq {

// The switch between the two modes: on is self-hosted (amber, a server in the thumb), off is
// the core server (neutral, a cloud).
class ModeSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit ModeSwitch(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {44, 24}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Switches the app between core and self-hosted mode. Compact: a bare switch that follows the
// app's mode and changes it itself. Expanded: a card whose value and action the owner gives.
class AppModeToggle : public QWidget {
    Q_OBJECT
public:
    // The compact form.
    explicit AppModeToggle(QWidget* parent = nullptr);
    // The expanded form.
    AppModeToggle(bool isRivovur, std::function<void(bool)> onChanged, QWidget* parent = nullptr);

    void setRivovur(bool isRivovur);
    bool isCompact() const { return _compact; }
    ModeSwitch* modeSwitch() const { return _switch; }

    // Switches the app to `mode`, upon which the root view shows the new mode's root; nothing
    // when it is the current mode. Errors of the switch reach the caller.
    static QCoro::Task<> setMode(AppMode mode);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void refresh();

    bool _compact;
    bool _isRivovur;
    std::function<void(bool)> _onChanged;
    ModeSwitch* _switch;
    QLabel* _title = nullptr;
    QLabel* _hint = nullptr;
};

// The strip at the top of the server rail holding the compact toggle; empty while the user
// hid it in core mode.
class AppModeToggleBar : public QWidget {
    Q_OBJECT
public:
    explicit AppModeToggleBar(QWidget* parent = nullptr);

private:
    void refresh();
};

// The offgrid accent of the self-hosted side.
QColor rivovurAmber();

} // namespace belmiq
