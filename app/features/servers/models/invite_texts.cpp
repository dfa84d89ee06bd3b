/*
 * Turns an invite's raw fields into the short texts and the link shown for it, each function
 * working on its own.
 */
#include "features/servers/models/invite_texts.h"

#include "core/l10n/translations.h"
#include "core/utils/platform/share_links.h"

namespace belmiq {

QString isoDatePart(const QString& isoTime) {
    return isoTime.size() >= 10 ? isoTime.left(10) : isoTime;
}

QString inviteUsesText(const Invite& invite) {
    const QString limit = invite.maxUses ? QString::number(*invite.maxUses) : QStringLiteral("∞");
    return QString::number(invite.uses) + QStringLiteral(" / ") + limit;
}

QString inviteExpiryText(const std::optional<QString>& expiresAt, const QDateTime& now) {
    const QDateTime end = expiresAt && !expiresAt->isEmpty()
                              ? QDateTime::fromString(*expiresAt, Qt::ISODateWithMs)
                              : QDateTime();
    if (!end.isValid())
        return l10n::tr(QStringLiteral("never"));
    const qint64 seconds = now.secsTo(end);
    // Compared as times because whole seconds are too coarse: an end half a second ago can still
    // give 0 seconds. An end equal to `now` has not expired and reads "0m".
    if (end < now)
        return l10n::tr(QStringLiteral("expired"));
    // Integer division drops the remainder: 90000 seconds (25 hours) reads "1d", while 86399 falls
    // through to the hours and reads "23h".
    if (seconds >= 86400)
        return QString::number(seconds / 86400) + u'd';
    if (seconds >= 3600)
        return QString::number(seconds / 3600) + u'h';
    return QString::number(seconds / 60) + u'm';
}

QString inviteLink(const Invite& invite, const InviteLinkPlace& place) {
    const QString code = invite.code.isEmpty() ? QStringLiteral("?") : invite.code;
    if (place.selfHosted)
        return buildRivovurInviteLink(place.communityBaseUrl, code);
    if (!place.slug.isEmpty())
        return buildJoinLink(place.slug, code);
    return code;
}

} // namespace belmiq
