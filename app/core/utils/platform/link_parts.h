#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace belmiq {

// Path segments as the URL writes them, decoded: "/a/b/" gives "a", "b", "".
QStringList pathSegments(const QUrl& url);
// The same without empty segments.
QStringList nonEmptyPathSegments(const QUrl& url);
// The decoded last value of a query key; none when the key is absent.
std::optional<QString> queryValue(const QUrl& url, const QString& key);

} // namespace belmiq
