#include "features/chat/widgets/composer/send_as_file_dialog.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_fonts.h"
#include "features/chat/widgets/composer/composer_limits.h"
#include "shared/widgets/dialog_outcome.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace belmiq {

SendAsFileDialog::SendAsFileDialog(int codePoints, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("send_as_file_dialog"));
    setModal(true);
    setWindowTitle(l10n::tr(QStringLiteral("message_too_long_title")));
    setMinimumWidth(360);

    auto* title = new QLabel(windowTitle());
    title->setObjectName(QStringLiteral("send_as_file_title"));
    QFont titleFont = appFont(17);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);

    const QString limit = QString::number(kMessageCodePointLimit);
    auto* body = new QLabel(l10n::trArgs(QStringLiteral("send_as_file_prompt"),
                                         {{QStringLiteral("count"), QString::number(codePoints)},
                                          {QStringLiteral("max"), limit}}));
    body->setObjectName(QStringLiteral("send_as_file_body"));
    body->setTextFormat(Qt::PlainText);
    body->setWordWrap(true);
    body->setFont(appFont(14));
    body->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::textSecondary().name(QColor::HexArgb)));

    auto* buttons = new QDialogButtonBox;
    auto* cancel = buttons->addButton(l10n::tr(QStringLiteral("cancel")), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("send_as_file_cancel"));
    cancel->setProperty("variant", QStringLiteral("text"));
    cancel->setCursor(Qt::PointingHandCursor);
    auto* confirm = buttons->addButton(l10n::tr(QStringLiteral("send_as_file")), QDialogButtonBox::AcceptRole);
    confirm->setObjectName(QStringLiteral("send_as_file_confirm"));
    confirm->setCursor(Qt::PointingHandCursor);
    confirm->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(12);
    column->addWidget(title);
    column->addWidget(body);
    column->addWidget(buttons);
}

QCoro::Task<bool> SendAsFileDialog::ask(QWidget* parent, int codePoints) {
    QPointer<SendAsFileDialog> dialog = new SendAsFileDialog(codePoints, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const std::optional<int> result = co_await openDialogAndWait(dialog);
    co_return result && *result == QDialog::Accepted;
}

} // namespace belmiq
