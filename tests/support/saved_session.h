#pragma once

#include "tools/devserver/dev_server.h"

#include <QString>
#include <QUrl>

namespace belmiq::testing {

// Signs `email` in on `server` and saves the session where a booting app restores it from
// (the installed secure storage, under the server's namespace); returns the user's id.
QString saveSignedInSession(devserver::DevServer& server, const QString& email = QStringLiteral("ada@example.com"));
// The same for a server in another process, signed in over HTTP.
QString saveSignedInSession(const QUrl& server, const QString& email = QStringLiteral("ada@example.com"));

} // namespace belmiq::testing
