#pragma once

#include "core/utils/json.h"

#include <QString>

#include <optional>

namespace belmiq {

// The public information a self-hosted server gives about itself.
struct RivovurServerInfo {
    QString url; // the server's normalised base URL, given by the caller
    QString serverId;
    bool rivovur = false; // the server runs in self-hosted mode
    QString name;
    QString iconUrl;
    QString ownerId;
    QString registrationMode = QStringLiteral("invite"); // "open", "invite" or "closed"
    bool claimAvailable = false; // ownership can still be claimed with an owner claim token
    std::optional<qint64> memberCount;
    QString livekitUrl; // the server's media server URL

    static RivovurServerInfo fromJson(const QString& url, const Json& json);

    // The host of `url`; the whole `url` when it is not a URI.
    QString host() const;
    QString displayName() const;
    bool isClosed() const { return registrationMode == u"closed"; }
    bool needsInvite() const { return registrationMode == u"invite"; }
};

} // namespace belmiq
