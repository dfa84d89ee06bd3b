/*
 * Builds the invite links the app hands out and reads an invite code back from typed text. Reading
 * goes from the most explicit form to the least: a "code" query value first, then the shape of the
 * path, whose candidate must also look like a code. Text without a slash skips all of that and is
 * the code itself.
 */
#include "core/utils/platform/share_links.h"

#include "core/config/env.h"
#include "core/utils/platform/link_parts.h"

#include <QRegularExpression>
#include <QUrl>

namespace belmiq {

namespace {

const QString kDefaultAppUrl = QStringLiteral("https://app.belmiq.app");

QString withoutTrailingSlashes(QString text) {
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return text;
}

// Everything but the unreserved characters (and !*'() for a path component) percent-encoded.
QString encodeComponent(const QString& text) {
    // A "/" in the text becomes "%2F", so a slug or code stays a single path segment.
    return QString::fromLatin1(QUrl::toPercentEncoding(text, "!*'()"));
}

QString encodeQueryComponent(const QString& text) {
    // Spaces are spared by the encoder so that only they turn into "+"; a typed "+" is "%2B" by
    // then. "a+b c" gives "a%2Bb+c".
    return QString::fromLatin1(QUrl::toPercentEncoding(text, " ")).replace(QLatin1Char(' '), QLatin1Char('+'));
}

// Qt refuses some host names that generic URI syntax allows ("-club.example"); the host plays
// no part in reading a code, so such an input is read by its path and query alone.
QUrl typedInviteUrl(const QString& text) {
    const QString link = text.contains(QLatin1String("://")) ? text : QStringLiteral("https://") + text;
    const QUrl url(link);
    if (url.isValid())
        return url;
    static const QRegularExpression parts(QStringLiteral("^(?:[^:/?#]+:)?(?://[^/?#]*)?([^?#]*)(?:\\?([^#]*))?"));
    const QRegularExpressionMatch match = parts.match(link);
    QUrl withoutHost;
    withoutHost.setScheme(QStringLiteral("https"));
    withoutHost.setPath(match.captured(1));
    if (match.hasCaptured(2))
        withoutHost.setQuery(match.captured(2));
    return withoutHost;
}

} // namespace

QString appBaseUrl() {
    const QString configured = env(QStringLiteral("APP_URL"));
    return withoutTrailingSlashes(configured.isEmpty() ? kDefaultAppUrl : configured);
}

QString buildJoinLink(const QString& slug, const std::optional<QString>& code) {
    QString link = appBaseUrl() + QStringLiteral("/j/") + encodeComponent(slug);
    if (code && !code->isEmpty())
        link += QStringLiteral("?code=") + encodeQueryComponent(*code);
    return link;
}

QString buildRivovurInviteLink(const QString& serverBaseUrl, const QString& code) {
    QString base = withoutTrailingSlashes(serverBaseUrl.trimmed());
    if (base.startsWith(QLatin1String("https://")))
        base = base.mid(8);
    return code.isEmpty() ? base : base + QLatin1Char('/') + code;
}

QString buildVanityInviteLink(const QString& host, const std::optional<QString>& code) {
    QString link = QStringLiteral("https://") + host;
    if (code && !code->isEmpty())
        link += QLatin1Char('/') + encodeComponent(*code);
    return link;
}

std::optional<QString> vanityInviteHost(const std::optional<QString>& apiUrl, const QString& tier) {
    if (tier != QLatin1String("hosted") || !apiUrl)
        return std::nullopt;
    const QUrl url(apiUrl->trimmed());
    // port() is -1 only when the address names no port, so even an explicit ":443" is refused, as
    // is a path beyond "/".
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.port() != -1 || url.hasQuery() ||
        url.hasFragment() || (!url.path().isEmpty() && url.path() != QLatin1String("/")))
        return std::nullopt;
    const QString host = url.host().toLower();
    // At least three labels are needed: "club.example.org" passes, "example.org" does not.
    if (host.split(QLatin1Char('.')).size() < 3 || host.endsWith(QLatin1String(".local")))
        return std::nullopt;
    return host;
}

std::optional<QString> inviteCodeFromInput(const QString& input) {
    const QString text = input.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    if (!text.contains(QLatin1Char('/')))
        return text;
    const QUrl url = typedInviteUrl(text);
    if (!url.isValid())
        return text;
    // A code in the query wins over the path and is returned without the pattern check below.
    if (const auto code = queryValue(url, QStringLiteral("code")); code && !code->isEmpty())
        return code;
    const QStringList segments = nonEmptyPathSegments(url);
    // "/j/club" without a code carries only the slug that buildJoinLink put there, which must not
    // be taken for a code.
    if (segments.size() == 2 && segments[0] == QLatin1String("j"))
        return std::nullopt;
    std::optional<QString> candidate;
    if (segments.size() == 1)
        candidate = segments[0];
    else if (segments.size() == 2 && segments[0] == QLatin1String("invite"))
        candidate = segments[1];
    else
        return segments.isEmpty() ? std::nullopt : std::optional(text);
    // The pattern keeps ordinary pages out: "/about-us" fails on its hyphen and gives none. "\\z"
    // matches only at the very end, where "$" would also accept a final line break.
    static const QRegularExpression codePattern(QStringLiteral("^[A-Za-z0-9]{4,32}\\z"));
    if (!codePattern.match(*candidate).hasMatch())
        return std::nullopt;
    return candidate;
}

} // namespace belmiq
