/*
 * Picks one of two translation keys by the copy's result and hands the translated text to the
 * shared transient notice.
 */
#include "features/chat/widgets/actions/image_copy_notice.h"

#include "core/l10n/translations.h"
#include "core/utils/transient_notice.h"

namespace belmiq {

void showImageCopyOutcome(bool copied) {
    showTransientNotice(TransientNotice{
        l10n::tr(copied ? QStringLiteral("image_copied") : QStringLiteral("clipboard_permission_denied")),
        1000,
        {},
        {}});
}

} // namespace belmiq
