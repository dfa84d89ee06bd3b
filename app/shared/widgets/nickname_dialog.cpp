/*
 * Builds a dialog around one text field, waits for its outcome in a coroutine and returns what was
 * typed. The text travels in a string shared between the field's signal and the coroutine, since
 * the field cannot be relied on after the wait.
 */
#include "shared/widgets/nickname_dialog.h"

#include "core/l10n/translations.h"
#include "core/theme/app_fonts.h"
#include "shared/widgets/dialog_outcome.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

namespace belmiq {

QCoro::Task<std::optional<QString>> askNickname(QWidget* parent, QString current) {
    auto* dialog = new QDialog(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("change_nickname_dialog"));
    dialog->setWindowTitle(l10n::tr(QStringLiteral("change_nickname")));
    auto* layout = new QVBoxLayout(dialog);
    // Made without a parent: addWidget hands the label to the dialog, which deletes it along with
    // itself. The field and the button box follow the same path.
    auto* title = new QLabel(l10n::tr(QStringLiteral("change_nickname")));
    QFont titleFont = appFont(16);
    titleFont.setBold(true);
    title->setFont(titleFont);
    layout->addWidget(title);
    auto* field = new QLineEdit(current);
    field->setObjectName(QStringLiteral("change_nickname_field"));
    field->setPlaceholderText(l10n::tr(QStringLiteral("nickname")));
    field->setMinimumWidth(320);
    layout->addWidget(field);
    auto* buttons = new QDialogButtonBox;
    QPushButton* cancel =
        buttons->addButton(l10n::tr(QStringLiteral("cancel")), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("change_nickname_cancel"));
    QPushButton* save = buttons->addButton(l10n::tr(QStringLiteral("save")), QDialogButtonBox::AcceptRole);
    save->setObjectName(QStringLiteral("change_nickname_confirm"));
    // Enter in the field does nothing special: only Save saves.
    save->setAutoDefault(false);
    cancel->setAutoDefault(false);
    layout->addWidget(buttons);
    // Read as it changes: the dialog deletes itself as it closes.
    auto typed = std::make_shared<QString>(field->text());
    QObject::connect(field, &QLineEdit::textChanged, dialog, [typed](const QString& text) { *typed = text; });
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    field->setFocus();
    const std::optional<int> result = co_await openDialogAndWait(dialog);
    // An outcome without a value compares unequal too, so it counts as a cancel.
    if (result != QDialog::Accepted)
        co_return std::nullopt;
    // "  fox " returns "fox", while spaces alone return an empty string, which the caller has to
    // tell apart from nullopt.
    co_return typed->trimmed();
}

} // namespace belmiq
