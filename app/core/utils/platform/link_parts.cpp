#include "core/utils/platform/link_parts.h"

#include <QUrlQuery>

namespace belmiq {

QStringList pathSegments(const QUrl& url) {
    QString path = url.path(QUrl::FullyDecoded);
    if (path.isEmpty())
        return {};
    if (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    return path.split(QLatin1Char('/'));
}

QStringList nonEmptyPathSegments(const QUrl& url) {
    QStringList segments = pathSegments(url);
    segments.removeAll(QString());
    return segments;
}

std::optional<QString> queryValue(const QUrl& url, const QString& key) {
    const QUrlQuery query(url);
    const QStringList values = query.allQueryItemValues(key, QUrl::FullyEncoded);
    if (values.isEmpty())
        return std::nullopt;
    // A repeated key counts with its last value, as the links' readers elsewhere take it; "+"
    // stands for a space in a query, as browsers write it.
    QString value = values.last();
    value.replace(QLatin1Char('+'), QLatin1Char(' '));
    return QUrl::fromPercentEncoding(value.toUtf8());
}

} // namespace belmiq
