/*
 * Shows a secret and, if one is given, a key in a modal dialog, each as selectable text with its
 * own copy button. The constructor lays out everything from the values it is handed, and show() is
 * the awaitable way in: it creates the dialog and resumes once it is closed. Ways of dismissing it
 * are restricted in two separate places, the key handler for Escape and the OutsideClick::ignored
 * that show() passes, so both have to be kept when either changes.
 */
#include "features/settings/widgets/bot_credentials_dialog.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_fonts.h"
#include "core/utils/transient_notice.h"
#include "shared/widgets/dialog_outcome.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace belmiq {

namespace {

// A labelled value in a monospace box with a copy button.
QWidget* botCredentialField(const QString& name, const QString& labelKey, const QString& value) {
    auto* field = new QWidget;
    auto* column = new QVBoxLayout(field);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* label = new QLabel(l10n::tr(labelKey));
    QFont labelFont = appFont(11);
    labelFont.setBold(true);
    labelFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
    label->setFont(labelFont);
    column->addWidget(label);
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("bot_credential_box"));
    // The id selector keeps the background on the frame itself. A bare declaration would be
    // inherited by the label and the copy button inside.
    box->setStyleSheet(QStringLiteral("#bot_credential_box { background: %1; border-radius: 8px; }")
                           .arg(AppColors::inputFill().name(QColor::HexArgb)));
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(10, 6, 4, 6);
    auto* shown = new QLabel(value);
    shown->setObjectName(name);
    // Plain text makes a value containing "<" or "&" appear exactly as it is, where the label
    // could otherwise take it for rich text.
    shown->setTextFormat(Qt::PlainText);
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    shown->setWordWrap(true);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(13);
    shown->setFont(mono);
    line->addWidget(shown, 1);
    auto* copy = new QToolButton;
    copy->setObjectName(name + QStringLiteral("_copy"));
    copy->setText(QStringLiteral("\u2398"));
    copy->setToolTip(l10n::tr(QStringLiteral("copy")));
    copy->setAutoRaise(true);
    copy->setCursor(Qt::PointingHandCursor);
    // The lambda holds its own copy of the value, because the reference parameter may be gone by
    // the time of the click. With the button as context, the connection ends when the button is
    // destroyed.
    QObject::connect(copy, &QToolButton::clicked, copy, [value] {
        QApplication::clipboard()->setText(value);
        showTransientNotice(l10n::tr(QStringLiteral("copied")));
    });
    line->addWidget(copy, 0, Qt::AlignTop);
    column->addWidget(box);
    return field;
}

} // namespace

BotCredentialsDialog::BotCredentialsDialog(std::optional<QString> key, const QString& secret, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("bot_credentials_dialog"));
    setModal(true);
    setWindowTitle(l10n::tr(QStringLiteral("bot_credentials_title")));
    setMaximumWidth(440);
    setMinimumWidth(380);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(12);
    auto* title = new QLabel(l10n::tr(QStringLiteral("bot_credentials_title")));
    QFont titleFont = appFont(17);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    column->addWidget(title);

    auto* warning = new QFrame;
    warning->setObjectName(QStringLiteral("secret_shown_once_warning"));
    QColor tint = AppColors::danger();
    tint.setAlphaF(0.12);
    QColor edge = AppColors::danger();
    edge.setAlphaF(0.4);
    // HexArgb writes the alpha into the colour, which a plain name() would drop, making the faint
    // tint opaque. The frame is matched by id, while the QLabel rule colours both the sign and the
    // text inside it.
    warning->setStyleSheet(
        QStringLiteral("#secret_shown_once_warning { background: %1; border: 1px solid %2;"
                       " border-radius: 8px; } QLabel { color: %3; }")
            .arg(tint.name(QColor::HexArgb), edge.name(QColor::HexArgb), AppColors::danger().name()));
    auto* warningLine = new QHBoxLayout(warning);
    warningLine->setContentsMargins(10, 8, 10, 8);
    warningLine->addWidget(new QLabel(QStringLiteral("\u26A0")), 0, Qt::AlignTop);
    auto* warningText = new QLabel(l10n::tr(QStringLiteral("bot_secret_shown_once")));
    warningText->setWordWrap(true);
    warningLine->addWidget(warningText, 1);
    column->addWidget(warning);

    // Without a key there is no empty box, just the secret.
    if (key)
        column->addWidget(
            botCredentialField(QStringLiteral("bot_credentials_key"), QStringLiteral("bot_key"), *key));
    column->addWidget(
        botCredentialField(QStringLiteral("bot_credentials_secret"), QStringLiteral("bot_secret"), secret));

    auto* done = new QPushButton(l10n::tr(QStringLiteral("bot_credentials_saved_them")));
    done->setObjectName(QStringLiteral("bot_credentials_saved"));
    done->setCursor(Qt::PointingHandCursor);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    column->addWidget(done, 0, Qt::AlignRight);
}

// Escape is swallowed here because QDialog's own handler would reject the dialog. Other keys still
// go to the base class, which keeps Enter working on the default button.
void BotCredentialsDialog::keyPressEvent(QKeyEvent* event) {
    // Escape would close it before the secret was saved.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Key and secret are taken by value, so the coroutine owns them while it is suspended and does not
// depend on the caller's strings.
QCoro::Task<> BotCredentialsDialog::show(QWidget* parent, std::optional<QString> key, QString secret) {
    // WA_DeleteOnClose or the parent can delete the dialog during the wait. The QPointer then
    // turns null instead of dangling.
    QPointer<BotCredentialsDialog> dialog = new BotCredentialsDialog(std::move(key), secret, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    co_await openDialogAndWait(dialog, OutsideClick::ignored);
}

} // namespace belmiq
