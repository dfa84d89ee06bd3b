#pragma once

#include <QList>
#include <QString>

#include <utility>

namespace belmiq::l10n {

// Placeholder name -> value, in the caller's order. Values are already formatted.
using TrArgs = QList<std::pair<QString, QString>>;

// Replaces every "{name}" whose name has an argument by that argument's value,
// in one pass over the text: a value that itself holds "{...}" is never expanded
// again. Unknown placeholders keep their braces; when a name is given twice, the
// first value wins.
QString fillPlaceholders(const QString& text, const TrArgs& args);

// The value of the first argument called name, or nullptr.
const QString* findArg(const TrArgs& args, QStringView name);

} // namespace belmiq::l10n
