#pragma once

#include <QString>

namespace belmiq::testing {

// A loopback port that refuses every connection for as long as this object lives: the socket
// is bound (so no other test, even under parallel ctest, can take the port) but never listens.
class ClosedPort {
public:
    ClosedPort();
    ~ClosedPort();

    ClosedPort(const ClosedPort&) = delete;
    ClosedPort& operator=(const ClosedPort&) = delete;

    quint16 port() const { return _port; }
    // "<scheme>://127.0.0.1:<port>"
    QString url(const QString& scheme = QStringLiteral("http")) const;

private:
    int _socket = -1;
    quint16 _port = 0;
};

} // namespace belmiq::testing
