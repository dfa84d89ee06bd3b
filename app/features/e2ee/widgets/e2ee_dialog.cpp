#include "features/e2ee/widgets/e2ee_dialog.h"

#include "core/l10n/translations.h"
#include "shared/widgets/rivovur_dialog_body.h"
#include "shared/widgets/rivovur_dialog_shell.h"

#include <any>

namespace belmiq {

QCoro::Task<std::optional<bool>> showE2eeDialog(QWidget* context, QString titleKey,
                                                std::function<QWidget*()> content) {
    const std::any result = co_await showRivovurDialog(context, [titleKey, content] {
        return new RivovurDialogBody(l10n::tr(titleKey), content());
    });
    if (const bool* answer = std::any_cast<bool>(&result))
        co_return *answer;
    co_return std::nullopt;
}

} // namespace belmiq
