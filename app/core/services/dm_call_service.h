#pragma once

#include "core/utils/json.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace belmiq {

class ApiClient;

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

    // A call record the server sent: an ended call ("ended_at" set or "active" false) is forgotten.
    void applyCall(const QString& conversationId, const Json& call);
    void forget() { _calls.clear(); }

signals:
    void callsChanged();

private:
    std::function<std::shared_ptr<ApiClient>()> _core;
    QHash<QString, Json> _calls;
};

} // namespace belmiq
