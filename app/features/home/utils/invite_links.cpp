/*
 * Picks an invite that can be handed out again, dates new ones, and builds the links for a code
 * according to the server's mode, slug and public flag.
 */
#include "features/home/utils/invite_links.h"

#include "core/utils/platform/share_links.h"

namespace belmiq {

namespace {

// One day and seven days. An invite picked for reuse must have more than the first left, so a link
// shared now does not lapse within hours.
constexpr qint64 kReuseMarginSeconds = 86'400;
constexpr qint64 kNewInviteSeconds = 604'800;

bool unlimited(const Invite& invite) {
    // A missing, zero or negative limit all count as no limit.
    return !invite.maxUses || *invite.maxUses <= 0;
}

bool outlives(const Invite& invite, const QDateTime& deadline) {
    if (!invite.expiresAt || invite.expiresAt->isEmpty())
        return true;
    const QDateTime expires = QDateTime::fromString(*invite.expiresAt, Qt::ISODateWithMs);
    // An expiry that cannot be parsed rules the invite out, whereas a missing or empty one means
    // it does not expire.
    return expires.isValid() && expires > deadline;
}

} // namespace

std::optional<Invite> pickReusableInvite(const QList<Invite>& invites, const std::optional<QString>& userId,
                                         const QDateTime& nowUtc) {
    if (!userId || userId->isEmpty())
        return std::nullopt;
    const QDateTime deadline = nowUtc.addSecs(kReuseMarginSeconds);
    for (const Invite& invite : invites)
        if (invite.createdBy == *userId && unlimited(invite) && !invite.code.isEmpty() &&
            outlives(invite, deadline))
            return invite;
    return std::nullopt;
}

QString newInviteExpiry(const QDateTime& nowUtc) {
    // Converted to UTC first, because the appended Z claims UTC whatever zone the argument was in.
    const QDateTime at = nowUtc.toUTC().addSecs(kNewInviteSeconds);
    // QDateTime holds milliseconds only, so there are never microseconds to write.
    return at.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
}

bool isPublicEffective(const Server& server) {
    return server.isPublicEffective.value_or(server.isPublic);
}

// Builds the web link first, then looks for a vanity host, which takes over as the main link and
// moves the web link to otherLink. In core mode a private server with slug "s" and code "c" gets a
// join link from both, a public one from the slug alone.
InviteLinks inviteLinksFor(const Server& server, const QString& code, bool selfHosted,
                           const QString& communityBaseUrl) {
    InviteLinks links;
    links.isPublic = isPublicEffective(server);
    QString webLink;
    if (selfHosted)
        webLink = buildRivovurInviteLink(communityBaseUrl, code);
    else if (!server.slug.isEmpty())
        webLink = links.isPublic ? buildJoinLink(server.slug) : buildJoinLink(server.slug, code);
    const std::optional<QString> host =
        selfHosted ? std::nullopt : vanityInviteHost(server.apiUrl, server.tier.value_or(QString()));
    if (host) {
        links.inviteLink = buildVanityInviteLink(*host, links.isPublic ? std::nullopt : std::optional(code));
        if (!webLink.isEmpty())
            links.otherLink = webLink;
    } else {
        // Without a slug or a vanity host this stays empty in core mode.
        links.inviteLink = webLink;
    }
    return links;
}

QString withoutScheme(const QString& link) {
    static const QString scheme = QStringLiteral("https://");
    return link.startsWith(scheme) ? link.mid(scheme.size()) : link;
}

} // namespace belmiq
