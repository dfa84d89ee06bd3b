/*
 * Rewrites a sent "/spoiler" command into spoiler markup, telling "not the command" (no value)
 * apart from "nothing to hide" (an empty text).
 */
#include "core/utils/text/spoiler_command.h"

namespace belmiq {

std::optional<QString> spoilerRewrite(const QString& text) {
    static const QString word = QStringLiteral("/spoiler");
    if (text.compare(word, Qt::CaseInsensitive) == 0)
        return QString();
    // The space is part of the match, so "/spoilers" stays an ordinary text.
    if (!text.startsWith(word + u' ', Qt::CaseInsensitive))
        return std::nullopt;
    const QString rest = text.mid(word.size() + 1).trimmed();
    if (rest.isEmpty())
        return QString();
    return QStringLiteral("||") + rest + QStringLiteral("||");
}

} // namespace belmiq
