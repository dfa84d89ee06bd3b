/*
 * Recognises two families of links: join links, with a slug in the path, and server addresses,
 * with the server named by a subdomain. The find functions search running text, and the parse
 * functions take one link apart and answer none when a part does not fit. The two meet in opposite
 * ways: parsing a join link begins with the text search, while searching for a server address
 * hands each candidate to the parser. The functions keep no state between calls beyond patterns
 * and word lists built once.
 */
#include "core/utils/platform/link_recognisers.h"

#include "core/utils/platform/link_parts.h"
#include "core/utils/platform/share_links.h"
#include "core/utils/text/ecma_regex.h"

#include <QRegularExpression>
#include <QSet>
#include <QUrl>

namespace belmiq {

namespace {

constexpr QStringView kSchemeSeparator = u"://";

// Labels that cannot name a community server. They are compared with a label from a lower-cased
// host, so entries must be lower case.
const QSet<QString>& reservedLabels() {
    static const QSet<QString> labels = [] {
        const char* names[] = {
            "api", "app", "www", "core", "community-free", "community-2", "admin", "mail", "cdn", "status",
            "static", "assets", "media", "files", "uploads", "img", "images", "video", "stream", "live",
            "turn", "stun", "sfu", "voice", "ws", "wss", "gateway", "proxy", "edge", "origin",
            "lb", "db", "sql", "redis", "cache", "queue", "metrics", "grafana", "prometheus", "logs",
            "trace", "pay", "billing", "checkout", "invoice", "shop", "store", "id", "auth", "login",
            "signup", "account", "accounts", "sso", "oauth", "help", "support", "docs", "doc", "blog",
            "news", "about", "legal", "terms", "privacy", "press", "careers", "jobs", "contact", "dev",
            "test", "testing", "stage", "staging", "prod", "production", "demo", "sandbox", "preview", "beta",
            "alpha", "canary", "internal", "private", "smtp", "imap", "pop", "mx", "ns", "ns1",
            "ns2", "dns", "ftp", "ssh", "vpn", "git", "belmiq", "official", "team", "staff",
            "root", "security", "abuse", "postmaster", "webmaster", "hostmaster", "noreply", "no-reply",
        };
        QSet<QString> set;
        for (const char* name : names)
            set.insert(QString::fromLatin1(name));
        return set;
    }();
    return labels;
}

// The community server routes that a single path segment may name.
const QSet<QString>& reservedPaths() {
    static const QSet<QString> paths{
        QStringLiteral("categories"), QStringLiteral("channels"), QStringLiteral("commands"),
        QStringLiteral("emojis"),     QStringLiteral("health"),   QStringLiteral("invites"),
        QStringLiteral("members"),    QStringLiteral("settings"), QStringLiteral("threads"),
        QStringLiteral("unfurl"),
    };
    return paths;
}

// The product's domain, and the web app's parent domain when it lives on "app.<domain>".
QStringList serverBaseDomains() {
    QStringList domains{QString::fromLatin1(kProductWebDomain)};
    const QString appHost = QUrl(appBaseUrl()).host().toLower();
    // "app.example.org" adds "example.org". Two dots are required, so that "app.localhost" does
    // not turn the bare "localhost" into a base domain.
    if (appHost.startsWith(QLatin1String("app.")) && appHost.count(QLatin1Char('.')) >= 2)
        domains << appHost.mid(4);
    return domains;
}

bool isServerLabel(const QString& label) {
    // One character at each end and 1 to 30 between them make a label of 3 to 32 characters, with
    // no hyphen first or last. \z is used because $ would also accept a newline at the end.
    static const QRegularExpression shape(QStringLiteral("^[a-z0-9][a-z0-9-]{1,30}[a-z0-9]\\z"));
    static const QRegularExpression digits(QStringLiteral("^[0-9]+\\z"));
    // Refusing "--" also keeps out internationalised labels in their "xn--" form. "club-42"
    // passes, while "42" is too short and "4242" is digits only.
    return shape.match(label).hasMatch() && !label.contains(QLatin1String("--")) &&
           !digits.match(label).hasMatch() && !reservedLabels().contains(label) &&
           !label.startsWith(QLatin1String("community-")) && !label.startsWith(QLatin1String("livekit"));
}

} // namespace

std::optional<QString> findJoinLink(const QString& text) {
    // Every form the pattern knows has a scheme: most messages have none, and are spared the search.
    if (!text.contains(kSchemeSeparator))
        return std::nullopt;
    using ecma_regex::asciiCaseless;
    // The first branch is a web address on any host with a "/j/" path, the others are the app's
    // protocol. The space class stands inside brackets, so it has to be the body of a class and
    // not a class of its own. All markers are filled by one arg() call, so a "%" in an inserted
    // piece is not taken for a marker.
    static const QRegularExpression pattern(QStringLiteral("(?:%2(?:%3)?://[^%1/]+/%4/|%5|%6)[^%1]+")
                                                .arg(ecma_regex::kSpaceClass.toString(), asciiCaseless(u"http"),
                                                     asciiCaseless(u"s"), asciiCaseless(u"j"),
                                                     asciiCaseless(u"belmiq://join/"), asciiCaseless(u"belmiq://j/")));
    const ecma_regex::Subject subject(text);
    const QRegularExpressionMatch match = ecma_regex::matchFrom(pattern, subject.view());
    if (!match.hasMatch())
        return std::nullopt;
    // Positions found in the subject are used on the original text, so the two must match unit for
    // unit.
    return text.mid(match.capturedStart(), match.capturedLength());
}

std::optional<JoinLinkParts> parseJoinLink(const QString& link) {
    // This is a search, not a match of the whole string, so it only settles that a join link is
    // present. The parts below come from the complete link.
    if (!findJoinLink(link))
        return std::nullopt;
    const QUrl url(link);
    if (!url.isValid())
        return std::nullopt;
    const QStringList segments = pathSegments(url);
    // The slug is the last segment. A path ending in "/" has an empty last segment and is refused.
    // In the protocol form "j" or "join" is the URL's host, so the slug is all that is left in the
    // path.
    if (segments.isEmpty() || segments.last().isEmpty())
        return std::nullopt;
    return JoinLinkParts{segments.last(), queryValue(url, QStringLiteral("code")),
                         queryValue(url, QStringLiteral("channel")), queryValue(url, QStringLiteral("channel_name"))};
}

std::optional<SubdomainLink> parseServerSubdomainLink(const QString& text) {
    const QUrl url(text.trimmed());
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        return std::nullopt;
    // The scheme's own port written out is no port of its own.
    const int defaultPort = scheme == QLatin1String("https") ? 443 : 80;
    // On https, port 443 or none passes and 8443 does not; http with 443 is refused too.
    if (url.port(defaultPort) != defaultPort)
        return std::nullopt;
    const QString host = url.host().toLower();
    const qsizetype dot = host.indexOf(QLatin1Char('.'));
    if (dot <= 0)
        return std::nullopt;
    const QString label = host.left(dot);
    // Only the first label is split off, so a server sits exactly one level below a base domain:
    // "a.b.example.org" leaves "b.example.org", which is not the base "example.org".
    if (!serverBaseDomains().contains(host.mid(dot + 1)) || !isServerLabel(label))
        return std::nullopt;

    const QStringList segments = nonEmptyPathSegments(url);
    // A lone "/" has no segments and passes as the server's bare address; "/abc123/" is refused.
    if (url.path().endsWith(QLatin1Char('/')) && !segments.isEmpty())
        return std::nullopt;
    std::optional<QString> code;
    // Accepted paths are none, "/CODE" and "/invite/CODE".
    if (segments.size() == 1)
        code = segments[0];
    else if (segments.size() == 2 && segments[0] == QLatin1String("invite"))
        code = segments[1];
    else if (!segments.isEmpty())
        return std::nullopt;
    if (code) {
        static const QRegularExpression codePattern(QStringLiteral("^[A-Za-z0-9]{6,32}\\z"));
        // "health" and "channels" have the shape of a code, so the single-segment form has to rule
        // them out by name. After "/invite/" the position already tells that a code is meant, and
        // they are accepted.
        if (!codePattern.match(*code).hasMatch() || (segments.size() == 1 && reservedPaths().contains(*code)))
            return std::nullopt;
    }
    return SubdomainLink{code, host};
}

std::optional<QString> findServerSubdomainLink(const QString& text) {
    if (!text.contains(kSchemeSeparator))
        return std::nullopt;
    static const QRegularExpression candidate(
        QStringLiteral("%2(?:%3)?://[^%1<>\"]+")
            .arg(ecma_regex::kSpaceClass.toString(), ecma_regex::asciiCaseless(u"http"), ecma_regex::asciiCaseless(u"s")));
    static const QRegularExpression trailing(QStringLiteral("[.,;:!?)\\]}]+\\z"));
    const ecma_regex::Subject subject(text);
    std::optional<QString> found;
    ecma_regex::forEachMatch(candidate, subject.view(), [&](const QRegularExpressionMatch& match) {
        // The callback runs on for later matches, so this keeps the first valid link from being
        // replaced. Candidates that fail to parse leave it empty and the search goes on.
        if (found)
            return;
        QString url = text.mid(match.capturedStart(), match.capturedLength());
        // Must happen before parsing: "/abc123)." would fail the code pattern, while "/abc123"
        // passes.
        url.remove(trailing);
        if (parseServerSubdomainLink(url))
            found = url;
    });
    return found;
}

bool isOwnLink(const QString& text) {
    const QUrl url(text);
    if (!url.isValid())
        return false;
    if (url.scheme().toLower() == QLatin1String("belmiq"))
        return true;
    // An exact comparison, so appBaseUrl() has to be a bare origin without a closing "/". The
    // authority includes a port and any user name, and a link that differs in either does not
    // count.
    return url.scheme() + QStringLiteral("://") + url.authority() == appBaseUrl();
}

} // namespace belmiq
