/*
 * Fills a confirm question with translated texts and hands it to the shared confirm dialog, whose
 * answer goes back to the caller.
 */
#include "features/chat/widgets/composer/send_as_file_dialog.h"

#include "core/l10n/translations.h"
#include "features/chat/widgets/composer/composer_limits.h"
#include "shared/widgets/confirm_dialog.h"

namespace belmiq {

QCoro::Task<bool> SendAsFileDialog::ask(QWidget* parent, int codePoints) {
    ConfirmQuestion question;
    question.name = QStringLiteral("send_as_file");
    question.title = l10n::tr(QStringLiteral("message_too_long_title"));
    // Both numbers count code points, the unit of the limit; QString::size() would count an emoji
    // outside the basic plane twice.
    question.text = l10n::trArgs(QStringLiteral("send_as_file_prompt"),
                                 {{QStringLiteral("count"), QString::number(codePoints)},
                                  {QStringLiteral("max"), QString::number(kMessageCodePointLimit)}});
    question.cancelText = l10n::tr(QStringLiteral("cancel"));
    question.confirmText = l10n::tr(QStringLiteral("send_as_file"));
    return ConfirmDialog::ask(parent, std::move(question));
}

} // namespace belmiq
