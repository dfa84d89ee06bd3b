/*
 * Captures one key press and reports it twice over: as Qt's logical key and as the USB usage of
 * the physical key. ask() starts unregistering the global hot keys, opens the dialog, gives it the
 * focus and waits for it to close. event() hands key presses straight to keyPressEvent, which runs
 * the validator, then the callback, and then closes the dialog.
 */
#include "shared/widgets/rebind_key_dialog.h"

#include "core/l10n/translations.h"
#include "core/ptt_global_hotkey_io.h"
#include "core/theme/app_fonts.h"
#include "core/utils/spawn.h"
#include "core/utils/transient_notice.h"
#include "shared/widgets/dialog_outcome.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <array>

namespace belmiq {

namespace {

// Linux input codes (an X11 keycode less 8) to the keyboard page's usage ids.
struct KeyUsage {
    quint16 linuxCode;
    quint8 usage;
};
// The numbers have gaps (84 to 86 and 101, for instance), so the table is searched by code and not
// indexed; a code without a row ends as 0.
constexpr std::array kKeyUsages{
    KeyUsage{1, 0x29},   KeyUsage{2, 0x1E},   KeyUsage{3, 0x1F},   KeyUsage{4, 0x20},   KeyUsage{5, 0x21},
    KeyUsage{6, 0x22},   KeyUsage{7, 0x23},   KeyUsage{8, 0x24},   KeyUsage{9, 0x25},   KeyUsage{10, 0x26},
    KeyUsage{11, 0x27},  KeyUsage{12, 0x2D},  KeyUsage{13, 0x2E},  KeyUsage{14, 0x2A},  KeyUsage{15, 0x2B},
    KeyUsage{16, 0x14},  KeyUsage{17, 0x1A},  KeyUsage{18, 0x08},  KeyUsage{19, 0x15},  KeyUsage{20, 0x17},
    KeyUsage{21, 0x1C},  KeyUsage{22, 0x18},  KeyUsage{23, 0x0C},  KeyUsage{24, 0x12},  KeyUsage{25, 0x13},
    KeyUsage{26, 0x2F},  KeyUsage{27, 0x30},  KeyUsage{28, 0x28},  KeyUsage{29, 0xE0},  KeyUsage{30, 0x04},
    KeyUsage{31, 0x16},  KeyUsage{32, 0x07},  KeyUsage{33, 0x09},  KeyUsage{34, 0x0A},  KeyUsage{35, 0x0B},
    KeyUsage{36, 0x0D},  KeyUsage{37, 0x0E},  KeyUsage{38, 0x0F},  KeyUsage{39, 0x33},  KeyUsage{40, 0x34},
    KeyUsage{41, 0x35},  KeyUsage{42, 0xE1},  KeyUsage{43, 0x31},  KeyUsage{44, 0x1D},  KeyUsage{45, 0x1B},
    KeyUsage{46, 0x06},  KeyUsage{47, 0x19},  KeyUsage{48, 0x05},  KeyUsage{49, 0x11},  KeyUsage{50, 0x10},
    KeyUsage{51, 0x36},  KeyUsage{52, 0x37},  KeyUsage{53, 0x38},  KeyUsage{54, 0xE5},  KeyUsage{55, 0x55},
    KeyUsage{56, 0xE2},  KeyUsage{57, 0x2C},  KeyUsage{58, 0x39},  KeyUsage{59, 0x3A},  KeyUsage{60, 0x3B},
    KeyUsage{61, 0x3C},  KeyUsage{62, 0x3D},  KeyUsage{63, 0x3E},  KeyUsage{64, 0x3F},  KeyUsage{65, 0x40},
    KeyUsage{66, 0x41},  KeyUsage{67, 0x42},  KeyUsage{68, 0x43},  KeyUsage{69, 0x53},  KeyUsage{70, 0x47},
    KeyUsage{71, 0x5F},  KeyUsage{72, 0x60},  KeyUsage{73, 0x61},  KeyUsage{74, 0x56},  KeyUsage{75, 0x5C},
    KeyUsage{76, 0x5D},  KeyUsage{77, 0x5E},  KeyUsage{78, 0x57},  KeyUsage{79, 0x59},  KeyUsage{80, 0x5A},
    KeyUsage{81, 0x5B},  KeyUsage{82, 0x62},  KeyUsage{83, 0x63},  KeyUsage{87, 0x44},  KeyUsage{88, 0x45},
    KeyUsage{96, 0x58},  KeyUsage{97, 0xE4},  KeyUsage{98, 0x54},  KeyUsage{99, 0x46},  KeyUsage{100, 0xE6},
    KeyUsage{102, 0x4A}, KeyUsage{103, 0x52}, KeyUsage{104, 0x4B}, KeyUsage{105, 0x50}, KeyUsage{106, 0x4F},
    KeyUsage{107, 0x4D}, KeyUsage{108, 0x51}, KeyUsage{109, 0x4E}, KeyUsage{110, 0x49}, KeyUsage{111, 0x4C},
    KeyUsage{119, 0x48}, KeyUsage{125, 0xE3}, KeyUsage{126, 0xE7},
};

// The page sits above the 8-bit usage, so the two combine with a plain OR: 0x70000 | 0x04 =
// 0x70004.
constexpr qint64 kKeyboardPage = qint64(7) << 16;

} // namespace

qint64 usbHidUsageOfX11Keycode(quint32 keycode) {
    // The keycode is unsigned, so subtracting 8 from a smaller one would wrap around to a huge
    // number.
    if (keycode < 8)
        return 0;
    // X11 keycode 38 gives Linux code 30, whose row holds usage 0x04, and the result is 0x70004.
    for (const KeyUsage& key : kKeyUsages)
        if (key.linuxCode == keycode - 8)
            return kKeyboardPage | key.usage;
    return 0;
}

// Either callback may be empty: without a validator any key with a logical id is accepted, and
// without onBound the dialog just closes.
RebindKeyDialog::RebindKeyDialog(QString title, QString cancelLabel, KeyValidator validate, KeyBound onBound,
                                 QWidget* parent)
    : QDialog(parent)
    , _validate(std::move(validate))
    , _onBound(std::move(onBound)) {
    setObjectName(QStringLiteral("rebind_key_dialog"));
    setModal(true);
    setWindowTitle(title);
    setMinimumWidth(320);
    auto* heading = new QLabel(title);
    heading->setObjectName(QStringLiteral("rebind_key_title"));
    QFont headingFont = appFont(17);
    headingFont.setWeight(QFont::DemiBold);
    heading->setFont(headingFont);
    auto* prompt = new QLabel(l10n::tr(QStringLiteral("press_any_key")));
    prompt->setObjectName(QStringLiteral("rebind_key_prompt"));
    prompt->setFont(appFont(14));
    auto* cancel = new QPushButton(cancelLabel);
    cancel->setObjectName(QStringLiteral("rebind_key_cancel"));
    cancel->setProperty("variant", QStringLiteral("text"));
    cancel->setCursor(Qt::PointingHandCursor);
    // Every key belongs to the capture, Space and Enter too.
    cancel->setFocusPolicy(Qt::NoFocus);
    // Cancelling goes through reject and never reaches onBound.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(16);
    column->addWidget(heading);
    column->addWidget(prompt);
    column->addWidget(cancel, 0, Qt::AlignRight);
    // The dialog itself must be able to hold the focus, because its one button refuses it and key
    // presses go to the focused widget.
    setFocusPolicy(Qt::StrongFocus);
}

// Tab and Backtab would move the focus instead of reaching keyPressEvent.
bool RebindKeyDialog::event(QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        keyPressEvent(static_cast<QKeyEvent*>(event));
        return true;
    }
    return QDialog::event(event);
}

// The base class is not called: QDialog would close on Escape and press a default button on Enter,
// while here both are keys to capture.
void RebindKeyDialog::keyPressEvent(QKeyEvent* event) {
    event->accept();
    // Skipping repeats keeps a key that was already held down when the dialog opened from being
    // taken as the answer.
    if (event->isAutoRepeat() || event->key() == 0 || event->key() == Qt::Key_unknown)
        return;
    // This is the key alone, without the modifiers held with it. A modifier counts as a key of its
    // own, so pressing Ctrl offers Qt::Key_Control before another key can follow.
    const qint64 keyId = event->key();
    if (const std::optional<QString> refusal = _validate ? _validate(keyId) : std::nullopt) {
        showTransientNotice(*refusal);
        return;
    }
    // The callback runs before accept(), so the caller has the key by the time ask() returns. The
    // physical code may be 0 for a key outside the table; the logical id is never 0 here.
    if (_onBound)
        _onBound(keyId, usbHidUsageOfX11Keycode(event->nativeScanCode()));
    accept();
}

QCoro::Task<> RebindKeyDialog::ask(QWidget* parent, QString title, QString cancelLabel, KeyValidator validate,
                                   KeyBound onBound) {
    // Started but not awaited, so the dialog opens without waiting for it. Nothing here registers
    // the keys again, whether a key was bound or the dialog was cancelled.
    spawn(PttGlobalHotKeys::instance().clearHotKeys(), nullptr, QStringLiteral("unregistering the hot keys"));
    QPointer<RebindKeyDialog> dialog =
        new RebindKeyDialog(std::move(title), std::move(cancelLabel), std::move(validate), std::move(onBound), parent);
    // The dialog deletes itself on closing, which is why it is held by a QPointer.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The focus is set on a later pass of the event loop, after the dialog has been asked to open.
    // Having the dialog as its context drops the call if the dialog is deleted first.
    QTimer::singleShot(0, dialog, [dialog] {
        if (dialog)
            dialog->setFocus();
    });
    co_await openDialogAndWait(dialog);
}

} // namespace belmiq
