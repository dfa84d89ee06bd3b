/*
 * Picks the first of the user's preferred locales whose language the app supports, compared by
 * lower-case language code, and falls back to English when none matches, an empty list included.
 */
#include "core/l10n/device_language.h"

#include "core/l10n/translations.h"

#include <QLocale>

namespace belmiq::l10n {

QString detectDeviceLanguage(const QStringList& preferredLocales) {
    for (const QString& name : preferredLocales) {
        const QLocale locale(name);
        // QLocale turns a name it does not know into the C locale.
        if (locale.language() == QLocale::C)
            continue;
        const QString code = QLocale::languageToCode(locale.language()).toLower();
        if (supportedLanguages().contains(code))
            return code;
    }
    return QStringLiteral("en");
}

QString detectDeviceLanguage() {
    return detectDeviceLanguage(QLocale::system().uiLanguages());
}

} // namespace belmiq::l10n
