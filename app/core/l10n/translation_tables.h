#pragma once

#include <QHash>
#include <QString>

#include <initializer_list>

namespace belmiq::l10n {

using TranslationTable = QHash<QString, QString>;

// The built-in table of a language, or nullptr when the application carries none
// for it. Tables are compiled in as resources; each is read once, when its language is first
// asked for.
const TranslationTable* translationTable(const QString& language);

// The text of a key in the first of the tables that holds it; null tables are skipped.
const QString* findText(const QString& key, std::initializer_list<const TranslationTable*> tables);

} // namespace belmiq::l10n
