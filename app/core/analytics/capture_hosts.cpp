/*
 * Decides from a host name alone whether analytics stays silent for a core server. Both tests
 * compare in lower case.
 */
#include "core/analytics/capture_hosts.h"

namespace belmiq {

bool isLocalHost(const QString& host) {
    QString h = host.toLower();
    // An IPv6 host may come in brackets: "[::1]" is compared as "::1".
    if (h.startsWith(QLatin1Char('[')) && h.endsWith(QLatin1Char(']')))
        h = h.mid(1, h.size() - 2);
    return h == QLatin1String("localhost") || h.endsWith(QLatin1String(".localhost")) ||
           h.startsWith(QLatin1String("127.")) || h == QLatin1String("::1") || h == QLatin1String("0.0.0.0");
}

bool isStagingHost(const QString& host) {
    const QString h = host.toLower();
    const QString domain = QString::fromLatin1(kStagingDomain);
    // The added dot limits the match to real subdomains: "api." before the domain matches, "my"
    // directly before it does not.
    return h == domain || h.endsWith(QLatin1Char('.') + domain);
}

bool isNoCaptureHost(const QString& host) {
    return isStagingHost(host) || isLocalHost(host);
}

} // namespace belmiq
