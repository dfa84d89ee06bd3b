/*
 * Keeps a process-wide set of "host:port" strings, filled from base URLs and searched for fetch
 * targets. Both sides build the string with keyOf, so different spellings of one address meet.
 */
#include "core/utils/platform/server_origins.h"

#include <QSet>

namespace belmiq::server_origins {

namespace {

QSet<QString>& known() {
    static QSet<QString> origins;
    return origins;
}

// Host and port only: the same service answers whichever scheme names its port.
QString keyOf(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    const int defaultPort = scheme == QLatin1String("https")  ? 443
                            : scheme == QLatin1String("http") ? 80
                                                              : -1;
    return url.host().toLower() + QLatin1Char(':') + QString::number(url.port(defaultPort));
}

} // namespace

void add(const QString& baseUrl) {
    const QUrl url(baseUrl.trimmed());
    if (url.isValid() && !url.host().isEmpty())
        known().insert(keyOf(url));
}

bool contains(const QUrl& url) {
    return !url.host().isEmpty() && known().contains(keyOf(url));
}

} // namespace belmiq::server_origins
