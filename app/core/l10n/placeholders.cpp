/*
 * Scans the text once from left to right, copying plain stretches and resolving each brace pair
 * through findArg, which searches the arguments in order.
 */
#include "core/l10n/placeholders.h"

namespace belmiq::l10n {

const QString* findArg(const TrArgs& args, QStringView name) {
    for (const auto& [argName, value] : args) {
        if (argName == name)
            return &value;
    }
    return nullptr;
}

QString fillPlaceholders(const QString& text, const TrArgs& args) {
    if (args.isEmpty())
        return text;
    QString result;
    result.reserve(text.size());
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype open = text.indexOf(u'{', pos);
        const qsizetype close = open < 0 ? -1 : text.indexOf(u'}', open + 1);
        // No complete pair is left, so the rest is copied as it stands: "a {b" comes out
        // unchanged.
        if (close < 0) {
            result += QStringView(text).mid(pos);
            break;
        }
        result += QStringView(text).mid(pos, open - pos);
        // For "{{name}" the first lookup asks for "{name" and misses; the second starts at the
        // inner brace.
        if (const QString* value = findArg(args, QStringView(text).mid(open + 1, close - open - 1))) {
            result += *value;
            pos = close + 1;
        } else {
            // Keep the brace and look again from the next character, so "{{name}" still fills "{name}".
            result += u'{';
            pos = open + 1;
        }
    }
    return result;
}

} // namespace belmiq::l10n
