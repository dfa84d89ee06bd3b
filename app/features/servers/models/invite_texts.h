#pragma once

#include "core/models/server.h"

#include <QDateTime>
#include <QString>

namespace belmiq {

// The date part of an ISO 8601 time: its first 10 characters, or the whole text when shorter.
QString isoDatePart(const QString& isoTime);

// "3 / 10", or "3 / ∞" without a limit.
QString inviteUsesText(const Invite& invite);
// The time left before `expiresAt`, truncated to whole days ("1d"), else hours ("5h"), else
// minutes ("0m"); the `never` text when there is no readable time, `expired` once it passed.
QString inviteExpiryText(const std::optional<QString>& expiresAt, const QDateTime& now);

// Where an invite is shared from: the self-hosted server's host and path with the code, else
// the join link of the server's slug, else the bare code ("?" for an empty one).
struct InviteLinkPlace {
    bool selfHosted = false;
    QString communityBaseUrl; // for a self-hosted server
    QString slug;
};
QString inviteLink(const Invite& invite, const InviteLinkPlace& place);

} // namespace belmiq
