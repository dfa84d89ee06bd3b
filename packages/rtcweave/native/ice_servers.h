#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace rtcweave::native {

// The STUN and TURN servers of a connection's configuration ({"iceServers": [{"urls",
// "username", "credential"}]}), in the URI form the engine takes: "stun://host:port" and
// "turn(s)://user:password@host:port?transport=...". Anything else is left out.
struct IceServerUris {
    QString stun; // the first STUN server; the engine takes one
    QStringList turn;
};

IceServerUris iceServerUris(const QVariantMap& configuration);

} // namespace rtcweave::native
