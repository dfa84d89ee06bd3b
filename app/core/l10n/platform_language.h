#pragma once

#include <QString>

namespace belmiq::l10n {

// Makes the toolkit follow a language: the default locale (number and date
// texts of standard controls) of every open window, the layout direction (right
// to left for Arabic) and Qt's own texts of standard controls (dialog buttons,
// context menus) from the system's Qt translation files, where installed. A code
// outside the nine reads as English. Swapping Qt's translation sends the widgets
// QEvent::LanguageChange, on which standard controls retranslate themselves.
void applyPlatformLanguage(const QString& language);

} // namespace belmiq::l10n
