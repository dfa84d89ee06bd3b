#pragma once

#include "core/l10n/placeholders.h"

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

namespace belmiq::l10n {

class LanguageChanges;

// The nine language codes the application translates and declares to the platform.
const QStringList& supportedLanguages();

// The text of a key in the current language, else in English, else the key itself.
QString tr(const QString& key);

// As tr, with the plural variant that the "count" (or "n") argument selects and
// every "{name}" placeholder filled from args.
QString trArgs(const QString& key, const TrArgs& args);

// As tr, but the fallback instead of the key when no table holds the key.
QString trOr(const QString& key, const QString& fallback);

// The date-format locale of the current language ("en_US" for anything unknown).
QString getDateLocale();
QString dateLocaleFor(const QString& language);

// The language all lookups use. A code outside the nine is kept and reads as English.
const QString& currentLanguage();

// Sets the current language, makes the toolkit follow it (applyPlatformLanguage)
// and notifies languageChanges() listeners when the code differs.
void setCurrentLanguage(const QString& language);

LanguageChanges& languageChanges();

// Start-up: the stored "language" preference, else the device language.
// The detected language is not stored.
QCoro::Task<> loadLanguagePreference();

} // namespace belmiq::l10n
