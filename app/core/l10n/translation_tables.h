#pragma once

#include <QHash>
#include <QString>

namespace belmiq::l10n {

using TranslationTable = QHash<QString, QString>;

// The built-in table of a language, or nullptr when the application carries none
// for it. Tables are compiled in as resources and read once, on first use.
const TranslationTable* translationTable(const QString& language);

} // namespace belmiq::l10n
