/*
 * Loads the ban list through a provider and reloads it after an unban that the service confirms.
 */
#include "features/servers/providers/bans_notifier.h"

#include "core/services/moderation_service.h"

#include <QPointer>

namespace belmiq {

BansNotifier::BansNotifier(ModerationService& moderation, QObject* parent)
    : QObject(parent)
    , _moderation(moderation)
    , _bans(QStringLiteral("loading bans"), [&moderation] { return moderation.listBans(); }) {}

QCoro::Task<bool> BansNotifier::unban(QString userId) {
    QPointer<BansNotifier> self(this);
    QCoro::Task<bool> lifting = _moderation.unbanUser(std::move(userId));
    const bool lifted = co_await std::move(lifting);
    // The notifier may be destroyed during the await, so `self` is tested before `_bans` is
    // touched.
    if (self && lifted)
        _bans.refresh();
    co_return lifted;
}

} // namespace belmiq
