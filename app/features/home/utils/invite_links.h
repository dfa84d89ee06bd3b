#pragma once

#include "core/models/server.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace belmiq {

// The first of the user's own invites that has no use limit, a code, and stays valid for more
// than one day after `nowUtc`; none without a user.
std::optional<Invite> pickReusableInvite(const QList<Invite>& invites, const std::optional<QString>& userId,
                                         const QDateTime& nowUtc);

// A new invite's expiry, seven days from `nowUtc`: ISO 8601 in UTC with milliseconds, and
// microseconds when there are any.
QString newInviteExpiry(const QDateTime& nowUtc);

// The links the invite dialog hands out for one code.
struct InviteLinks {
    QString inviteLink;               // shown, copied, shared; empty when the server has none
    std::optional<QString> otherLink; // the web join link beside a hosted server's own address
    bool isPublic = false;            // the links carry no code and the code is not shown
};

// The server's public flag as it is in effect.
bool isPublicEffective(const Server& server);

// `communityBaseUrl` is the self-hosted server's address, used only when `selfHosted`.
InviteLinks inviteLinksFor(const Server& server, const QString& code, bool selfHosted,
                           const QString& communityBaseUrl);

// Without a leading "https://" (that exact prefix only).
QString withoutScheme(const QString& link);

} // namespace belmiq
