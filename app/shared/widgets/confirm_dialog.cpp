/*
 * Builds a modal question dialog from a ConfirmQuestion and turns its ending into a bool that a
 * coroutine can await. The constructor lays out the title, body and button box and routes the
 * box's signals to the dialog's own slots. ask() creates the dialog, hands it to openDialogAndWait
 * and compares the result code with Accepted.
 */
#include "shared/widgets/confirm_dialog.h"

#include "core/constants/app_colors.h"
#include "core/theme/app_fonts.h"
#include "shared/widgets/dialog_outcome.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace belmiq {

ConfirmDialog::ConfirmDialog(const ConfirmQuestion& question, QWidget* parent) : QDialog(parent) {
    const auto named = [&](const char* part) { return question.name + QLatin1Char('_') + QLatin1String(part); };
    setObjectName(named("dialog"));
    setModal(true);
    setWindowTitle(question.title);
    setMinimumWidth(360);

    auto* title = new QLabel(question.title);
    title->setObjectName(named("title"));
    QFont titleFont = appFont(17);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);

    auto* body = new QLabel(question.text);
    body->setObjectName(named("body"));
    // Plain text shows markup characters in the question literally; left to itself, QLabel guesses
    // whether a text is rich.
    body->setTextFormat(Qt::PlainText);
    body->setWordWrap(true);
    body->setFont(appFont(14));
    // HexArgb writes #AARRGGBB, so a translucent colour keeps its alpha in the style sheet.
    body->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::textSecondary().name(QColor::HexArgb)));

    auto* buttons = new QDialogButtonBox;
    auto* cancel = buttons->addButton(question.cancelText, QDialogButtonBox::RejectRole);
    cancel->setObjectName(named("cancel"));
    cancel->setProperty("variant", QStringLiteral("text"));
    cancel->setCursor(Qt::PointingHandCursor);
    // Without a confirm button the box can only report a rejection, so its clicks make ask()
    // answer false.
    if (!question.confirmText.isEmpty()) {
        auto* confirm = buttons->addButton(question.confirmText, QDialogButtonBox::AcceptRole);
        confirm->setObjectName(named("confirm"));
        confirm->setCursor(Qt::PointingHandCursor);
        confirm->setDefault(true);
        if (question.destructive) {
            confirm->setProperty("variant", QStringLiteral("text"));
            confirm->setStyleSheet(
                QStringLiteral("color: %1;").arg(AppColors::danger().name(QColor::HexArgb)));
        }
    }
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(12);
    column->addWidget(title);
    column->addWidget(body);
    column->addWidget(buttons);
}

QCoro::Task<bool> ConfirmDialog::ask(QWidget* parent, ConfirmQuestion question) {
    QPointer<ConfirmDialog> dialog = new ConfirmDialog(question, parent);
    // Closing deletes the dialog, so nothing after the wait may touch it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const std::optional<int> result = co_await openDialogAndWait(dialog);
    // No result means the dialog was destroyed before it finished, which counts as a no, just like
    // Rejected.
    co_return result && *result == QDialog::Accepted;
}

} // namespace belmiq
