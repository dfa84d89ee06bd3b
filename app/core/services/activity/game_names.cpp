#include "core/services/activity/game_names.h"

#include <QRegularExpression>
#include <QStringList>

namespace belmiq {

namespace {

constexpr qsizetype kMaxGameNameLength = 64;

} // namespace

QString normalizeProcessName(const QString& name) {
    const QString key = name.trimmed().toLower();
    for (const QLatin1String suffix : {QLatin1String(".exe"), QLatin1String(".app"), QLatin1String(".x86_64"),
                                       QLatin1String(".x86"), QLatin1String(".bin")}) {
        if (key.endsWith(suffix))
            return key.chopped(suffix.size());
    }
    return key;
}

QString gameNameKey(const QString& name) {
    return name.trimmed().toLower();
}

QString sanitizeGameName(const QString& name) {
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    QString clean = QString(name).replace(spaces, QStringLiteral(" ")).trimmed();
    if (clean.size() > kMaxGameNameLength) {
        clean.truncate(kMaxGameNameLength);
        while (!clean.isEmpty() && clean.back().isSpace())
            clean.chop(1);
    }
    return clean;
}

bool gameProcessIsReportable(const QString& processKey) {
    static const QRegularExpression reportable(QStringLiteral("^[a-z0-9._\\-' ]{1,64}\\z"));
    return reportable.match(processKey).hasMatch();
}

QString guessGameName(const QString& process) {
    static const QRegularExpression separators(QStringLiteral("[_\\-.]+"));
    const QString spaced = normalizeProcessName(process).replace(separators, QStringLiteral(" "));
    QStringList words = spaced.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (QString& word : words)
        word[0] = word[0].toUpper();
    return sanitizeGameName(words.join(QLatin1Char(' ')));
}

std::optional<GameAddRefusal> checkGameAddition(bool alreadyAdded, const QString& name, const QString& processKey) {
    if (processKey.isEmpty())
        return GameAddRefusal::emptyProcess;
    if (!gameProcessIsReportable(processKey))
        return GameAddRefusal::unreportableProcess;
    if (name.trimmed().isEmpty())
        return GameAddRefusal::emptyName;
    if (alreadyAdded)
        return GameAddRefusal::alreadyAdded;
    return std::nullopt;
}

} // namespace belmiq
