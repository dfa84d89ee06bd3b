/*
 * Masks the parts of a link that may hold secrets before it is logged. Path, query and fragment
 * are rewritten in turn, and user info is dropped at the end.
 */
#include "engine/log_links.h"

#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

namespace belmiq::engine {

namespace {

// The words of the app's own link routes; every other path segment may be a code.
bool isRouteWord(const QString& segment) {
    return segment == QLatin1String("j") || segment == QLatin1String("join") || segment == QLatin1String("invite");
}

} // namespace

QString linkForLog(const QString& argument) {
    if (!argument.contains(QStringLiteral("://")))
        return argument;
    QUrl url(argument);
    // Without a parse the secret parts can't be told apart, so everything after the scheme goes.
    if (!url.isValid())
        return argument.section(QStringLiteral("://"), 0, 0) + QStringLiteral("://...");
    QStringList segments = url.path().split(QLatin1Char('/'));
    // "/join/abc" splits into "", "join" and "abc" and becomes "/join/..."; the empty segments
    // stay because they keep the slashes in place.
    for (QString& segment : segments)
        if (!segment.isEmpty() && !isRouteWord(segment))
            segment = QStringLiteral("...");
    url.setPath(segments.join(QLatin1Char('/')));
    if (url.hasQuery()) {
        QUrlQuery elided;
        for (const auto& [key, value] : QUrlQuery(url).queryItems())
            elided.addQueryItem(key, value.isEmpty() ? QString() : QStringLiteral("..."));
        url.setQuery(elided);
    }
    if (url.hasFragment())
        url.setFragment(url.fragment().isEmpty() ? QString() : QStringLiteral("..."));
    return url.toString(QUrl::RemoveUserInfo);
}

} // namespace belmiq::engine
