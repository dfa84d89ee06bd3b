#pragma once

#include <QString>
#include <QUrl>

namespace belmiq::server_origins {

// The servers the app has a session client for: the core server and each community server it
// talks to. A fetch of a file that a message or profile links to may reach these on this
// machine or the local network (a self-hosted server on the LAN), and no other address there.
// They stay known for the rest of the process.
void add(const QString& baseUrl);
// True when `url` is on the host and port of one of them.
bool contains(const QUrl& url);

} // namespace belmiq::server_origins
