/*
 * Loads the invite list through a provider and reloads it after a creation or deletion that the
 * service reports as done.
 */
#include "features/servers/providers/invites_notifier.h"

#include "core/services/moderation_service.h"

#include <QPointer>

namespace belmiq {

InvitesNotifier::InvitesNotifier(ModerationService& moderation, QObject* parent)
    : QObject(parent)
    , _moderation(moderation)
    , _invites(QStringLiteral("loading invites"), [&moderation] { return moderation.listInvites(); }) {}

QCoro::Task<bool> InvitesNotifier::create(std::optional<QString> expiresAt, std::optional<qint64> maxUses) {
    QPointer<InvitesNotifier> self(this);
    QCoro::Task<std::optional<Invite>> creating = _moderation.createInvite(std::move(expiresAt), maxUses);
    const std::optional<Invite> created = co_await std::move(creating);
    // The notifier may be gone once the await returns, so `self` is tested before `_invites` is
    // touched; the caller gets its answer either way.
    if (self && created)
        _invites.refresh();
    co_return created.has_value();
}

QCoro::Task<bool> InvitesNotifier::deleteInvite(QString inviteId) {
    QPointer<InvitesNotifier> self(this);
    QCoro::Task<bool> deleting = _moderation.deleteInvite(std::move(inviteId));
    const bool deleted = co_await std::move(deleting);
    // A deletion that failed leaves the list alone, without another request.
    if (self && deleted)
        _invites.refresh();
    co_return deleted;
}

} // namespace belmiq
