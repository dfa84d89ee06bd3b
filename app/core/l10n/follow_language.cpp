/*
 * Calls the callback once directly, then ties it to the shared language notifier with owner as
 * context, so destroying owner ends the calls.
 */
#include "core/l10n/follow_language.h"

#include "core/l10n/language_changes.h"
#include "core/l10n/translations.h"

namespace belmiq::l10n {

void followLanguage(QObject* owner, std::function<void()> retranslate) {
    retranslate();
    QObject::connect(&languageChanges(), &LanguageChanges::changed, owner,
                     [retranslate = std::move(retranslate)](const QString&) { retranslate(); });
}

} // namespace belmiq::l10n
