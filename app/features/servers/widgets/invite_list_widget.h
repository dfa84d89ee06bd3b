#pragma once

#include "core/models/server.h"

#include <QWidget>
#include <qcoro/qcorotask.h>

class QPushButton;

namespace belmiq {

class BusyRing;
class InvitesNotifier;
class ModerationListArea;

// The Invites tab: Create Invite for those who may, then every invite of the server with its
// link, uses, time left and creation date, to copy or (where allowed) delete.
class InviteListWidget : public QWidget {
    Q_OBJECT
public:
    explicit InviteListWidget(Server server, QWidget* parent = nullptr);

    ModerationListArea* area() const { return _area; }

private:
    void showInvites();
    bool mayDelete(const Invite& invite) const;
    QString linkOf(const Invite& invite) const;
    void copyLink(const QString& inviteId);
    QCoro::Task<> createInvite();
    QCoro::Task<> confirmDelete(QString inviteId);
    void setCreating(bool creating);

    Server _server;
    InvitesNotifier& _invites;
    QPushButton* _create = nullptr;
    BusyRing* _createRing = nullptr;
    bool _creating = false;
    ModerationListArea* _area;
};

} // namespace belmiq
