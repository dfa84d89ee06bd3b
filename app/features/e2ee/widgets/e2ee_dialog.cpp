/*
 * Puts encryption screens in a titled dialog body and reads their closing value back.
 */
#include "features/e2ee/widgets/e2ee_dialog.h"

#include "core/l10n/translations.h"
#include "shared/widgets/rivovur_dialog_body.h"

namespace belmiq {

QWidget* e2eeDialogPage(const QString& titleKey, QWidget* content) {
    return new RivovurDialogBody(l10n::tr(titleKey), content);
}

std::optional<bool> e2eeDialogAnswer(const std::any& closedWith) {
    // The pointer form of any_cast gives null, not an exception, for an empty or differently typed
    // value.
    if (const bool* answer = std::any_cast<bool>(&closedWith))
        return *answer;
    return std::nullopt;
}

} // namespace belmiq
