/*
 * Checks the trimmed username for being empty, too short, too long or wrongly formed, in that
 * order, and returns the text of the first rule that fails.
 */
#include "core/models/username_rule.h"

#include "core/constants/identity_constants.h"

#include <QRegularExpression>

namespace belmiq {

namespace {

bool isSeparator(QChar c) {
    return QLatin1String(identity::usernameSeparators).contains(c);
}

bool hasValidCharacters(const QString& name) {
    static const QRegularExpression allowed(QString::fromLatin1(identity::usernameAllowedPattern));
    // front() and back() need a non-empty name, which the caller's earlier checks ensure.
    if (!allowed.match(name).hasMatch() || isSeparator(name.front()) || isSeparator(name.back()))
        return false;
    // Two neighbouring separators are refused even when they are different characters.
    for (qsizetype i = 1; i < name.size(); ++i)
        if (isSeparator(name[i]) && isSeparator(name[i - 1]))
            return false;
    return true;
}

} // namespace

std::optional<QString> usernameFieldError(const QString& text, const TextLookup& tr) {
    // Only the error is returned, so a caller that accepts the input has to trim it itself before
    // using it.
    const QString name = text.trimmed();
    if (name.isEmpty())
        return tr(QStringLiteral("enter_username"));
    if (name.size() < identity::usernameMinLength)
        return tr(QStringLiteral("username_too_short"));
    if (name.size() > identity::usernameMaxLength)
        return tr(QStringLiteral("username_too_long"));
    if (!hasValidCharacters(name))
        return tr(QStringLiteral("username_invalid_chars"));
    return std::nullopt;
}

} // namespace belmiq
