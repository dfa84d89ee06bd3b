/*
 * Holds at most one running call per conversation and tells listeners through callsChanged() when
 * that may have changed. refresh() replaces the whole set from the server, while join() and the
 * socket's call_state events feed single calls through applyCall(). callIn() and incoming() read
 * only what is held and send nothing. Calls the user turned down stay in the set but are marked by
 * id, so that incoming() passes them over.
 */
#include "core/services/dm_call_service.h"

#include "core/api/api_client.h"
#include "core/api/api_config.h"
#include "core/api/api_exception.h"
#include "core/api/ws_client.h"
#include "core/services/request_path.h"
#include "core/utils/debug_print.h"
#include "core/utils/spawn.h"

namespace belmiq {

namespace {
DmCallService* installedDmCallService = nullptr;

QString dmCallPath(const QString& conversationId) {
    return QStringLiteral("/dm/conversations/") + pathSegment(conversationId) + QStringLiteral("/call");
}

// A call counts as running unless something says otherwise: {"active": true, "ended_at": null}
// runs, and so does an object with neither field. A value that is not an object counts as ended.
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
    // The client is asked for anew by each request, so a changed API configuration takes effect
    // without building the service again.
    static DmCallService process([] { return ApiConfig::instance().coreApi(); });
    return process;
}

void DmCallService::setInstance(DmCallService* service) {
    installedDmCallService = service;
}

DmCallService::DmCallService(std::function<std::shared_ptr<ApiClient>()> core, QObject* parent)
    : QObject(parent)
    , _core(std::move(core)) {}

// Errors of the request are not caught here and reach the awaiting caller, unlike in leave(). An
// answer lacking the call, the token or the address gives none and leaves the held calls alone.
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
    // Applied at once, so the call shows without waiting for its socket event.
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
    if (!dmCallEnded(call)) {
        _calls.insert(conversationId, call);
        emit callsChanged();
        return;
    }
    // Only the end of the call that is held takes it away: a late end of an earlier call of the
    // conversation must not hide the one running now.
    const auto held = _calls.constFind(conversationId);
    // With call "b" held, a late end of "a" stops at the comparison below. A missing id reads as
    // an empty string on both sides.
    const QString id = call.is_object() ? jsonToQString(call.value("id", Json(""))) : QString();
    if (held == _calls.cend() || jsonToQString(held->value("id", Json(""))) != id)
        return;
    // The mark is needed only while its call is held, so both go together.
    _declined.remove(id);
    _calls.remove(conversationId);
    emit callsChanged();
}

QCoro::Task<> DmCallService::refresh() {
    const std::shared_ptr<ApiClient> api = _core();
    if (!api)
        co_return;
    try {
        QCoro::Task<Json> asking = api->get(QStringLiteral("/dm/calls"));
        const Json answer = co_await std::move(asking);
        _enabled = answer.value("enabled", Json(false)) == Json(true);
        // Cleared only after the answer has arrived, so a request that fails leaves the earlier
        // calls in place.
        _calls.clear();
        const Json calls = answer.value("calls", Json::array());
        if (calls.is_array())
            for (const Json& call : calls)
                if (call.is_object() && !dmCallEnded(call))
                    _calls.insert(jsonToQString(call.value("conversation_id", Json(""))), call);
        emit callsChanged();
    } catch (const ApiException& error) {
        // A 404 is taken to mean that the server offers no calls, which empties the set. Other
        // failures say nothing about the calls, so the held ones stay.
        if (error.status == 404) {
            _enabled = false;
            _calls.clear();
            emit callsChanged();
        }
    } catch (...) {
    }
}

QCoro::Task<> DmCallService::decline(QString conversationId) {
    // Marked before the request is sent, so the card goes away without waiting for the network.
    // With no call held there is nothing to mark, but the request is still sent.
    if (const std::optional<Json> call = callIn(conversationId)) {
        _declined.insert(jsonToQString(call->value("id", Json(""))));
        emit callsChanged();
    }
    const std::shared_ptr<ApiClient> api = _core();
    if (!api)
        co_return;
    try {
        QCoro::Task<Json> posting =
            api->post(dmCallPath(conversationId) + QStringLiteral("/decline"), Json::object());
        co_await std::move(posting);
    } catch (const std::exception& error) {
        // The mark stays: the card must not come back for a call the user turned down.
        debugPrint(QStringLiteral("Error declining a call: ") + QString::fromUtf8(error.what()));
    }
}

std::optional<Json> DmCallService::incoming(const std::optional<QString>& userId) const {
    if (!userId)
        return std::nullopt;
    // A QHash has no fixed order, so when several calls ring at once, which one is returned is not
    // defined.
    for (auto it = _calls.cbegin(); it != _calls.cend(); ++it) {
        if (_declined.contains(jsonToQString(it->value("id", Json("")))))
            continue;
        for (const Json& member : it->value("members", Json::array()))
            if (member.is_object() && jsonToQString(member.value("user_id", Json(""))) == *userId) {
                if (member.value("state", Json("")) == Json("ringing"))
                    return *it;
                // The user's first entry decides; if it is not ringing, the search moves on to the
                // next call.
                break;
            }
    }
    return std::nullopt;
}

void DmCallService::follow(WsClient* socket) {
    // Dropping the earlier connections keeps a previous socket from feeding this service, and
    // keeps events from being handled twice when the same socket is passed again.
    for (const QMetaObject::Connection& connection : std::as_const(_followed))
        disconnect(connection);
    _followed.clear();
    if (!socket)
        return;
    _followed << connect(socket->on(QStringLiteral("call_state")), &WsEventChannel::event, this,
                         [this](const Json& event) {
                             const auto call = event.find("call");
                             if (call != event.end() && call->is_object())
                                 applyCall(jsonToQString(call->value("conversation_id", Json(""))), *call);
                         });
    _followed << connect(socket, &WsClient::connectionStateChanged, this, [this](WsConnectionState state) {
        // Events sent while the socket was down are lost to this service, so each new connection
        // fetches the full list.
        if (state == WsConnectionState::connected)
            spawn(refresh(), this, QStringLiteral("refreshing calls"));
    });
}

} // namespace belmiq
