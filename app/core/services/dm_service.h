#pragma once

#include "core/models/conversation.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace belmiq {

class ApiConfig;

// The direct-message conversations of the signed-in user on the core server.
class DMService {
public:
    // Over the process's endpoints unless a test installed another one.
    static DMService& instance();
    // Not owning; nullptr restores the process's service.
    static void setInstance(DMService* service);
    explicit DMService(ApiConfig& endpoints);

    // From a fresh conversation list; none when absent, on failure and in self-hosted mode.
    QCoro::Task<std::optional<Conversation>> getConversation(QString conversationId);
    // The user's conversations; none on failure and in self-hosted mode.
    QCoro::Task<std::optional<QList<Conversation>>> loadConversations();
    // The one-to-one conversation with the user, made when there is none yet; none on failure
    // and in self-hosted mode.
    QCoro::Task<std::optional<Conversation>> getOrCreateConversation(QString userId);

private:
    ApiConfig& _endpoints;
};

} // namespace belmiq
