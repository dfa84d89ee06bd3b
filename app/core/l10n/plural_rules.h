#pragma once

#include "core/l10n/placeholders.h"
#include "core/l10n/translation_tables.h"

#include <QString>

namespace belmiq::l10n {

// The plural form name ("zero", "one", "two", "few", "many" or "other") that a
// language uses for the count n. Remainders are Euclidean, so negative counts
// map into 0..9 and 0..99 like their positive counterparts.
QString pluralForm(const QString& language, qint64 n);

// The key to look up for a call with arguments: the variant "key.form" when the
// count (argument "count", else "n") is a decimal integer and the language's own
// table holds that variant; otherwise the key unchanged, whose base entry reads
// correctly for the general case.
QString pluralKey(const QString& key, const TrArgs& args, const QString& language,
                  const TranslationTable* table);

} // namespace belmiq::l10n
