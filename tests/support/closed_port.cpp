#include "tests/support/closed_port.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace belmiq::testing {

ClosedPort::ClosedPort() : _socket(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The zeroed address asks for port 0, so bind picks a free port and getsockname writes it back
    // in network byte order.
    if (_socket < 0 || ::bind(_socket, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::getsockname(_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("cannot reserve a loopback port");
    _port = ntohs(address.sin_port);
}

ClosedPort::~ClosedPort() {
    ::close(_socket);
}

QString ClosedPort::url(const QString& scheme) const {
    return QStringLiteral("%1://127.0.0.1:%2").arg(scheme).arg(_port);
}

} // namespace belmiq::testing
