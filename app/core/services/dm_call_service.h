#pragma once

#include "core/utils/json.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace belmiq {

class ApiClient;
class WsClient;

// What a joined call hands the voice session: the call record and the room it lives in.
struct DmCallJoin {
    Json call;
    QString token;
    QString url;
};

// The signed-in user's calls in direct-message conversations: joining and leaving one, and the
// active call of each conversation as the core server last described it.
class DmCallService : public QObject {
    Q_OBJECT
public:
    static DmCallService& instance();
    // Not owning; nullptr restores the process's service.
    static void setInstance(DmCallService* service);
    explicit DmCallService(std::function<std::shared_ptr<ApiClient>()> core, QObject* parent = nullptr);

    // POST /dm/conversations/<id>/call; none when the answer lacks the call, token or url.
    // ApiException and NetworkException reach the caller.
    QCoro::Task<std::optional<DmCallJoin>> join(QString conversationId);
    // POST /dm/conversations/<id>/call/leave; errors are ignored.
    QCoro::Task<> leave(QString conversationId);
    // The active call of the conversation, or none.
    std::optional<Json> callIn(const QString& conversationId) const;
    // Whether the core server offers calls (its last "/dm/calls" answer).
    bool enabled() const { return _enabled; }
    // GET /dm/calls: the open calls replace what is held; a 404 means no call feature. Never throws.
    QCoro::Task<> refresh();
    // Marks the conversation's open call declined on this device at once, then tells the
    // server; a failure is logged and the mark stays, so the card does not come back.
    QCoro::Task<> decline(QString conversationId);
    // The open call that rings for `userId` and was not declined here, or none.
    std::optional<Json> incoming(const std::optional<QString>& userId) const;
    // Follows the socket's "call_state" events and refreshes on every reconnect; once per socket.
    void follow(WsClient* socket);

    // A call record the server sent: an open one replaces the conversation's entry; an ended
    // one ("ended_at" set or "active" false) removes it and its declined mark when it is the
    // entry's call, and changes nothing otherwise.
    void applyCall(const QString& conversationId, const Json& call);
    void forget() {
        _calls.clear();
        _declined.clear();
        _enabled = false;
    }

signals:
    void callsChanged();

private:
    std::function<std::shared_ptr<ApiClient>()> _core;
    QHash<QString, Json> _calls;
    QSet<QString> _declined; // call ids
    bool _enabled = false;
    QList<QMetaObject::Connection> _followed;
};

} // namespace belmiq
