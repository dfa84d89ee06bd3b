#pragma once

#include "core/models/dm_message.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace belmiq {

// The last shown messages of each conversation in this run, so a reopened conversation
// shows its messages at once while the newest page loads. Never persisted.
class DmMessagesCache {
public:
    static DmMessagesCache& instance();

    std::optional<QList<DmMessage>> get(const QString& conversationId) const;
    void set(const QString& conversationId, QList<DmMessage> messages) {
        _lists.insert(conversationId, messages);
    }
    void clear(const QString& conversationId) { _lists.remove(conversationId); }
    void clearAll() { _lists.clear(); }

private:
    QHash<QString, QList<DmMessage>> _lists;
};

} // namespace belmiq
