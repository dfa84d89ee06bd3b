/*
 * Reads what a server tells about itself and pairs it with the base URL the caller supplies, from
 * which the name to show is derived when the server gives none.
 */
#include "core/models/rivovur_server_info.h"

#include <QUrl>

namespace belmiq {

RivovurServerInfo RivovurServerInfo::fromJson(const QString& url, const Json& json) {
    const JsonReader r(json);
    RivovurServerInfo info;
    info.url = url;
    info.serverId = r.text("server_id");
    info.rivovur = r.boolean("rivovur");
    info.name = r.text("name");
    info.iconUrl = r.text("icon_url");
    info.ownerId = r.text("owner_id");
    // Any mode this client does not know asks for an invite, the safe middle.
    const QString mode = r.nonEmptyText("registration_mode").value_or(QString());
    // Otherwise the initial "invite" stays, which also covers a missing or empty mode.
    if (mode == u"open" || mode == u"closed")
        info.registrationMode = mode;
    info.claimAvailable = r.boolean("claim_available");
    info.memberCount = r.optInteger("member_count");
    info.livekitUrl = r.text("livekit_url");
    return info;
}

// A URL that parses but has no host gives an empty text, not the whole URL.
QString RivovurServerInfo::host() const {
    const QUrl parsed(url, QUrl::StrictMode);
    return parsed.isValid() ? parsed.host() : url;
}

QString RivovurServerInfo::displayName() const {
    return name.isEmpty() ? host() : name;
}

} // namespace belmiq
