#pragma once

#include <QDialog>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace belmiq {

// The USB HID usage (usage page 7 in the upper 16 bits) of the physical key an X11 key event
// names by its keycode; 0 for a key outside the keyboard page's table.
qint64 usbHidUsageOfX11Keycode(quint32 keycode);

// What the key-capture dialog reports of an accepted key: the toolkit's logical key id and the
// physical key's USB HID usage.
using KeyValidator = std::function<std::optional<QString>(qint64 keyId)>;
using KeyBound = std::function<void(qint64 keyId, qint64 physicalCode)>;

// Asks for one key press for a global hot key. Each key-down that is not a repeat and has a
// logical key is offered to `validate`, Escape included (the cancel button is the way out): an
// accepted key reaches `onBound` and closes the dialog; a refused one shows the refusal as a
// notice and the dialog keeps waiting. A click beside it does not close it.
class RebindKeyDialog : public QDialog {
    Q_OBJECT
public:
    RebindKeyDialog(QString title, QString cancelLabel, KeyValidator validate, KeyBound onBound,
                    QWidget* parent = nullptr);

    // Opens it window-modal over `parent`, the global hot keys unregistered while it listens
    // (registering them again is the caller's); returns when it closed.
    static QCoro::Task<> ask(QWidget* parent, QString title, QString cancelLabel, KeyValidator validate,
                             KeyBound onBound);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    KeyValidator _validate;
    KeyBound _onBound;
};

} // namespace belmiq
