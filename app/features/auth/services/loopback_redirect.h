#pragma once

#include "core/utils/completion.h"

#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <optional>
#include <stdexcept>

class QTcpSocket;

namespace belmiq {

// The browser hand-off ended without a redirect; code "CANCELED" when none came in time.
class BrowserHandOffError : public std::runtime_error {
public:
    explicit BrowserHandOffError(QString code) : std::runtime_error(code.toStdString()), code(std::move(code)) {}
    QString code;
};

// Receives the identity provider's redirect on the loopback interface: listens on 127.0.0.1
// at a port the system picks (the redirect URI names the same address and port, so nothing
// else can take the port in between), opens the provider's page in the browser and gives the
// URI of the first request that arrives.


class LoopbackRedirect : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kWaitMs = 300'000;

    explicit LoopbackRedirect(QObject* parent = nullptr);

    // False when no port could be had.
    bool listen();
    // "http://127.0.0.1:<port>", without a path.
    QString redirectUri() const;
    // Throws BrowserHandOffError: "CANCELED" after kWaitMs on the app's clock without a
    // request, "BROWSER" when the page could not be opened.
    QCoro::Task<QUrl> waitForRedirect(QUrl authorizationUrl);

private:
    void readRequest(QTcpSocket* socket);
    void finish();

    QTcpServer _server;
    std::optional<QUrl> _received;
    Completion _ended;
    int _timer = 0;
};

} // namespace belmiq
