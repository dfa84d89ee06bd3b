#pragma once

#include <QSet>
#include <QString>
#include <QUrl>

namespace belmiq {

// "localhost" or a loopback address: what goes there does not leave this machine.
bool isLoopbackHost(const QString& host);

// Where a session credential (a bearer token, a refresh token, the socket's auth frame) may
// travel without TLS: anyone on the way can read and alter plain http and ws. Allowed are
// https and wss, this machine, and a server whose plain address the user confirmed.
class ClearTextPolicy {
public:
    static ClearTextPolicy& instance();

    bool allowsCredentials(const QUrl& url) const;
    // The user accepted the warning about this server's plain address (host and port).
    void confirmPlainAddress(const QUrl& url);
    void forgetPlainAddress(const QUrl& url);

    // "Refusing to send the session to <host> over an unencrypted connection".
    static QString refusalText(const QUrl& url);

private:
    QSet<QString> _confirmed;
};

} // namespace belmiq
