#pragma once

#include "core/models/server.h"
#include "core/utils/json.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

namespace belmiq {

struct SparksGift;

// The Sparks news of the signed-in shell: each gift to one of the user's communities becomes a
// notice whose Open action leads to that community's Sparks wallet, which opens from here.
class SparksShell : public QObject {
    Q_OBJECT
public:
    using ServerList = std::function<QList<Server>()>;

    SparksShell(QWidget& host, ServerList servers, QObject* parent = nullptr);

    // "sparks_received" as the core socket sent it.
    void showGiftEvent(const Json& event);
    void showGift(const SparksGift& gift);
    // A community's Sparks wallet (the server menu, a gift notice, a push).
    void openServerSparks(const Server& server);

    QWidget* serverWalletDialog() const { return _serverDialog; }

private:
    QWidget& _host;
    ServerList _servers;
    QPointer<QWidget> _serverDialog;
};

} // namespace belmiq
