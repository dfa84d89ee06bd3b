#pragma once

#include <QPointer>
#include <QWidget>

class QDialog;

namespace belmiq {

// Covers a window while a dialog over it is open, dimmed: it takes the window's clicks and keys,
// so the dialog stays modal, and with `closesOnClick` a click on it rejects the dialog. Qt's own
// window modality drops such clicks before any widget sees them, which would leave no way to
// close the dialog from outside. It removes itself when the dialog finishes or goes, and gives
// the window's focus back.
class DismissBarrier : public QWidget {
    Q_OBJECT
public:
    DismissBarrier(QDialog& dialog, QWidget& window, bool closesOnClick = true);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void lift();

    QPointer<QDialog> _dialog;
    QPointer<QWidget> _focusBefore;
    bool _closesOnClick;
};

} // namespace belmiq
