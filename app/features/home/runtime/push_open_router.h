#pragma once

#include "core/models/server.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

namespace belmiq {

class HomeState;
class LastViewRestore;
class LastViewStore;
struct RuntimeServices;

using PushPayload = QHash<QString, QString>;

// Turns the data of an opened notification into navigation, by its "type": a conversation,
// a call, the friends view, a server's Sparks wallet, a world-game result or a channel. A
// payload that names nothing the user has is dropped, never retried.
class PushOpenRouter : public QObject {
    Q_OBJECT
public:
    // Opens a server of the list with a linked channel already set, without joining voice.
    using ServerOpener = std::function<QCoro::Task<>(Server server)>;

    PushOpenRouter(HomeState& state, RuntimeServices& runtime, LastViewRestore& restore, LastViewStore& lastView,
                   ServerOpener openServer, QObject* parent = nullptr);

    // The payload the push client keeps, once.
    void applyPending();
    void apply(const PushPayload& payload);

signals:
    // The call of a conversation: rung, or joined when `accept`.
    void callOpenRequested(const QString& conversationId, bool accept);
    void sparksWalletRequested(const belmiq::Server& server);
    // The unseen round results, the one of `gameId` first.
    void roundResultsRequested(const QString& gameId);

private:
    void openChannel(const PushPayload& payload, bool showVoiceChat);

    HomeState& _state;
    RuntimeServices& _runtime;
    LastViewRestore& _restore;
    LastViewStore& _lastView;
    ServerOpener _openServer;
};

} // namespace belmiq
