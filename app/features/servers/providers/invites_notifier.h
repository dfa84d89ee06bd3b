#pragma once

#include "core/models/server.h"
#include "core/utils/provider.h"

#include <QList>
#include <QObject>
#include <optional>

namespace belmiq {

class ModerationService;

// The invites of the selected community, and their creation and deletion, after which the list
// shows the server's view.
class InvitesNotifier : public QObject {
    Q_OBJECT
public:
    explicit InvitesNotifier(ModerationService& moderation, QObject* parent = nullptr);

    Provider<QList<Invite>>& list() { return _invites; }
    void reload() { _invites.refresh(); }
    // `expiresAt` as ISO 8601 text, none for never; `maxUses` none for no limit. The list reloads
    // when an invite came back; true then.
    QCoro::Task<bool> create(std::optional<QString> expiresAt, std::optional<qint64> maxUses);
    // The list reloads when the server deleted it.
    QCoro::Task<bool> deleteInvite(QString inviteId);

private:
    ModerationService& _moderation;
    Provider<QList<Invite>> _invites;
};

} // namespace belmiq
