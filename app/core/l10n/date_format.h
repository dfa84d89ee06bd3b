#pragma once

#include <QDateTime>
#include <QString>

namespace belmiq::l10n {

// Date and time texts in the date locale of the current language (getDateLocale),
// built at the moment of the call. The fields are those of the given time in its
// own offset, so pass local time to show local time. Arabic uses Western digits.

// An explicit pattern in the common date-pattern letters ("d MMMM yyyy", "EEEE HH:mm").
QString formatDate(const QDateTime& time, const QString& pattern);

// A skeleton ("yMMMd"): the fields it names, ordered and punctuated as the locale does.
QString formatDateSkeleton(const QDateTime& time, const QString& skeleton);

// Start-up: loads the date data of the language shown, before the first date is written.
void initializeDateFormatting();

} // namespace belmiq::l10n
