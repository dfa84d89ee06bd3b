#include "core/services/dm_service.h"

#include "core/api/api_client.h"
#include "core/api/api_config.h"
#include "core/config/app_mode_controller.h"
#include "core/utils/debug_print.h"

namespace belmiq {

namespace {
DMService* installedDmService = nullptr;
}

DMService& DMService::instance() {
    static DMService service(ApiConfig::instance());
    return installedDmService ? *installedDmService : service;
}

void DMService::setInstance(DMService* service) {
    installedDmService = service;
}

DMService::DMService(ApiConfig& endpoints) : _endpoints(endpoints) {}

QCoro::Task<std::optional<Conversation>> DMService::getConversation(QString conversationId) {
    const std::optional<QList<Conversation>> conversations = co_await loadConversations();
    if (!conversations)
        co_return std::nullopt;
    for (const Conversation& conversation : *conversations)
        if (conversation.id == conversationId)
            co_return conversation;
    co_return std::nullopt;
}

QCoro::Task<std::optional<QList<Conversation>>> DMService::loadConversations() {
    const std::shared_ptr<ApiClient> core = _endpoints.coreApi();
    if (AppModeController::isRivovur() || !core)
        co_return std::nullopt;
    try {
        const Json answer = co_await core->get(QStringLiteral("/dm/conversations"));
        const Json& list = answer.is_object() && answer.contains("conversations") ? answer["conversations"] : answer;
        if (!list.is_array())
            co_return std::nullopt;
        QList<Conversation> conversations;
        // One malformed entry does not hide the others.
        for (const Json& entry : list) {
            try {
                conversations.append(Conversation::fromJson(entry));
            } catch (const JsonFormatError&) {
            }
        }
        co_return conversations;
    } catch (const std::exception& error) {
        debugPrint(QStringLiteral("Error loading conversations: ") + QString::fromUtf8(error.what()));
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<Conversation>> DMService::getOrCreateConversation(QString userId) {
    const std::shared_ptr<ApiClient> core = _endpoints.coreApi();
    if (AppModeController::isRivovur() || !core || userId.isEmpty())
        co_return std::nullopt;
    try {
        const Json body{{"participant_ids", Json::array({userId.toStdString()})}};
        const Json answer = co_await core->post(QStringLiteral("/dm/conversations"), body);
        const Json& record = answer.is_object() && answer.contains("conversation") ? answer["conversation"] : answer;
        if (record.is_object())
            co_return Conversation::fromJson(record);
    } catch (const std::exception& error) {
        debugPrint(QStringLiteral("Error in getOrCreateConversation: ") + QString::fromUtf8(error.what()));
    }
    co_return std::nullopt;
}

} // namespace belmiq
