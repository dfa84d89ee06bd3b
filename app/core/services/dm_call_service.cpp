#include "core/services/dm_call_service.h"

#include "core/api/api_client.h"
#include "core/api/api_config.h"
#include "core/services/request_path.h"

namespace belmiq {

namespace {
DmCallService* installedDmCallService = nullptr;

QString dmCallPath(const QString& conversationId) {
    return QStringLiteral("/dm/conversations/") + pathSegment(conversationId) + QStringLiteral("/call");
}

bool dmCallEnded(const Json& call) {
    if (!call.is_object())
        return true;
    const auto ended = call.find("ended_at");
    if (ended != call.end() && !ended->is_null())
        return true;
    const auto active = call.find("active");
    return active != call.end() && active->is_boolean() && !active->get<bool>();
}
} // namespace

DmCallService& DmCallService::instance() {
    if (installedDmCallService)
        return *installedDmCallService;
    static DmCallService process([] { return ApiConfig::instance().coreApi(); });
    return process;
}

void DmCallService::setInstance(DmCallService* service) {
    installedDmCallService = service;
}

DmCallService::DmCallService(std::function<std::shared_ptr<ApiClient>()> core, QObject* parent)
    : QObject(parent)
    , _core(std::move(core)) {}

QCoro::Task<std::optional<DmCallJoin>> DmCallService::join(QString conversationId) {
    const std::shared_ptr<ApiClient> api = _core();
    if (!api)
        co_return std::nullopt;
    const QString path = dmCallPath(conversationId);
    auto posting = api->post(path, Json::object());
    const Json answer = co_await std::move(posting);
    const auto call = answer.find("call");
    const auto token = answer.find("token");
    const auto url = answer.find("url");
    if (call == answer.end() || !call->is_object() || token == answer.end() || !token->is_string() ||
        url == answer.end() || !url->is_string())
        co_return std::nullopt;
    applyCall(conversationId, *call);
    co_return DmCallJoin{*call, jsonToQString(*token), jsonToQString(*url)};
}

QCoro::Task<> DmCallService::leave(QString conversationId) {
    const std::shared_ptr<ApiClient> api = _core();
    if (!api)
        co_return;
    try {
        // The server's next call event brings the change.
        const QString path = dmCallPath(conversationId) + QStringLiteral("/leave");
        auto posting = api->post(path, Json::object());
        co_await std::move(posting);
    } catch (...) {
        // Leaving is best effort: the server ends a call nobody keeps alive.
    }
}

std::optional<Json> DmCallService::callIn(const QString& conversationId) const {
    const auto found = _calls.constFind(conversationId);
    if (found == _calls.constEnd())
        return std::nullopt;
    return *found;
}

void DmCallService::applyCall(const QString& conversationId, const Json& call) {
    if (dmCallEnded(call))
        _calls.remove(conversationId);
    else
        _calls.insert(conversationId, call);
    emit callsChanged();
}

} // namespace belmiq
