#pragma once

#include <QHash>
#include <QString>

namespace belmiq {

// Reads dotenv text: KEY=VALUE lines, "#" comments, an optional "export " prefix,
// single quotes taken literally, double quotes with \n escapes, and $KEY / ${KEY}
// references to keys defined earlier (not inside single quotes).
QHash<QString, QString> parseDotenv(const QString& text);

} // namespace belmiq
