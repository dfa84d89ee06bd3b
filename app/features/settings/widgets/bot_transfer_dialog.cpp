/*
 * Asks in a small modal dialog for the address a bot is to be transferred to. address() is the one
 * place where the input is trimmed, and the button state, the submit check and the value ask()
 * returns all rely on it. The dialog only collects the address and does not carry out the
 * transfer.
 */
#include "features/settings/widgets/bot_transfer_dialog.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_fonts.h"
#include "shared/widgets/dialog_outcome.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace belmiq {

BotTransferDialog::BotTransferDialog(const QString& botName, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("bot_transfer_dialog"));
    setModal(true);
    setWindowTitle(l10n::tr(QStringLiteral("bot_transfer")));
    setFixedWidth(380);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(12);
    auto* title = new QLabel(l10n::tr(QStringLiteral("bot_transfer")));
    QFont titleFont = appFont(17);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    column->addWidget(title);
    auto* body =
        new QLabel(l10n::trArgs(QStringLiteral("bot_transfer_body"), {{QStringLiteral("name"), botName}}));
    // The body contains the bot's name, which may hold characters such as "<". Plain text shows
    // them literally.
    body->setTextFormat(Qt::PlainText);
    body->setWordWrap(true);
    body->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::textSecondary().name(QColor::HexArgb)));
    column->addWidget(body);
    _email = new QLineEdit;
    _email->setObjectName(QStringLiteral("bot_transfer_email"));
    _email->setPlaceholderText(l10n::tr(QStringLiteral("bot_transfer_email")));
    // This is a hint for input methods such as on-screen keyboards. It does not validate what is
    // typed.
    _email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    column->addWidget(_email);
    auto* buttons = new QDialogButtonBox;
    QPushButton* cancel =
        buttons->addButton(l10n::tr(QStringLiteral("cancel")), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("bot_transfer_cancel"));
    cancel->setProperty("variant", QStringLiteral("text"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    QPushButton* confirm =
        buttons->addButton(l10n::tr(QStringLiteral("bot_transfer")), QDialogButtonBox::AcceptRole);
    confirm->setObjectName(QStringLiteral("bot_transfer_confirm"));
    confirm->setCursor(Qt::PointingHandCursor);
    // Enter in the field reaches this without passing the confirm button, so the disabled button
    // alone would not stop a blank address. The check is therefore repeated here.
    const auto submit = [this] {
        if (!address().isEmpty())
            accept();
    };
    connect(confirm, &QPushButton::clicked, this, submit);
    connect(_email, &QLineEdit::returnPressed, this, submit);
    const auto follow = [this, confirm] { confirm->setEnabled(!address().isEmpty()); };
    connect(_email, &QLineEdit::textChanged, this, follow);
    // Sets the starting state: the field opens empty and textChanged has not fired yet, so the
    // button would otherwise begin enabled.
    follow();
    column->addWidget(buttons);
    _email->setFocus();
}

QString BotTransferDialog::address() const {
    return _email->text().trimmed();
}

QCoro::Task<std::optional<QString>> BotTransferDialog::ask(QWidget* parent, QString botName) {
    // Accepted only with an address that is not blank.
    return askAccepted<QString>(
        new BotTransferDialog(botName, parent), [](BotTransferDialog& dialog) { return dialog.address(); },
        OutsideClick::closes);
}

} // namespace belmiq
