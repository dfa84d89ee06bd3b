#pragma once

#include <QString>
#include <QStringList>

namespace belmiq::l10n {

// The first of the given locale names (BCP 47 or POSIX form, most preferred
// first) whose language is one the application translates, else "en".
// Deprecated language subtags are read as their current ones ("iw" as "he").
QString detectDeviceLanguage(const QStringList& preferredLocales);

// The same over the operating system's list of preferred UI languages.
QString detectDeviceLanguage();

} // namespace belmiq::l10n
