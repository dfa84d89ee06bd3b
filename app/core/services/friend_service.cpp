/*
 * Talks to the core server's friend endpoints through two shared paths, fetchList for the reads
 * and change for most writes. Each wraps its request in a coroutine lambda and hands it to
 * coreOnlyCall with a fallback, none or false, so a failed request reaches the caller as a value.
 * sendFriendRequest stands apart and catches for itself, because its caller gets the server's
 * refusal back. The service keeps no state besides the reference to the endpoints, which must
 * outlive it.
 */
#include "core/services/friend_service.h"

#include "core/api/api_client.h"
#include "core/api/api_config.h"
#include "core/api/safe_api_call.h"
#include "core/config/app_mode_controller.h"
#include "core/services/request_path.h"
#include "core/utils/debug_print.h"

namespace belmiq {

namespace {

// Throws rather than returning null, so it is called where something catches: inside the lambda
// given to coreOnlyCall or the try block of sendFriendRequest. The shared pointer the caller holds
// keeps the client alive across the await.
std::shared_ptr<ApiClient> friendsCoreApi(ApiConfig& endpoints) {
    std::shared_ptr<ApiClient> core = endpoints.coreApi();
    if (!core)
        throw NetworkException(QStringLiteral("the endpoints are not set up yet"));
    return core;
}

} // namespace

FriendService& FriendService::instance() {
    static FriendService process(ApiConfig::instance());
    return process;
}

FriendService::FriendService(ApiConfig& endpoints) : _endpoints(endpoints) {}

// listKey is held as a bare pointer until the answer is in, so it has to be a string literal or
// live as long as the call.
QCoro::Task<std::optional<QList<Friend>>> FriendService::fetchList(QString path, const char* listKey, QString operation) {
    std::function<QCoro::Task<std::optional<QList<Friend>>>()> read =
        [this, path, listKey]() -> QCoro::Task<std::optional<QList<Friend>>> {
        const std::shared_ptr<ApiClient> api = friendsCoreApi(_endpoints);
        const Json answer = co_await api->get(path);
        QList<Friend> rows;
        // A missing or null list counts as an empty one, so {} answers no rows rather than none;
        // {"friends": 5} throws and ends in the fallback.
        const auto list = answer.find(listKey);
        if (list != answer.end() && !list->is_null()) {
            if (!list->is_array())
                throw JsonFormatError(std::string(listKey) + " is not a list");
            for (const Json& row : *list)
                rows.append(Friend::fromJson(row));
        }
        co_return rows;
    };
    QCoro::Task<std::optional<QList<Friend>>> call =
        coreOnlyCall<std::optional<QList<Friend>>>(std::nullopt, std::move(read), std::move(operation));
    co_return co_await std::move(call);
}

QCoro::Task<std::optional<QList<Friend>>> FriendService::fetchFriends() {
    return fetchList(QStringLiteral("/friends"), "friends", QStringLiteral("loadFriends"));
}

QCoro::Task<std::optional<QList<Friend>>> FriendService::fetchFriendRequests() {
    return fetchList(QStringLiteral("/friends/requests/incoming"), "requests", QStringLiteral("loadFriendRequests"));
}

QCoro::Task<std::optional<QList<Friend>>> FriendService::fetchOutgoingRequests() {
    return fetchList(QStringLiteral("/friends/requests/outgoing"), "requests", QStringLiteral("loadOutgoingRequests"));
}

QCoro::Task<QList<Friend>> FriendService::loadBlocked() {
    QCoro::Task<std::optional<QList<Friend>>> read =
        fetchList(QStringLiteral("/friends/blocked"), "blocked", QStringLiteral("loadBlocked"));
    const std::optional<QList<Friend>> rows = co_await std::move(read);
    co_return rows.value_or(QList<Friend>());
}

// Any method other than PUT and POST is sent as a DELETE, and its body is dropped. True means the
// request returned without throwing; the answer itself is not read.
QCoro::Task<bool> FriendService::change(QByteArray method, QString path, Json body, QString operation) {
    std::function<QCoro::Task<bool>()> send = [this, method, path, body]() -> QCoro::Task<bool> {
        const std::shared_ptr<ApiClient> api = friendsCoreApi(_endpoints);
        if (method == "PUT") {
            co_await api->put(path, body);
        } else if (method == "POST") {
            co_await api->post(path, body);
        } else {
            co_await api->remove(path);
        }
        co_return true;
    };
    QCoro::Task<bool> call = coreOnlyCall<bool>(false, std::move(send), std::move(operation));
    co_return co_await std::move(call);
}

QCoro::Task<bool> FriendService::acceptFriendRequest(QString requestId) {
    // The nullptr becomes a JSON null: accepting has nothing to send besides the id in the path.
    return change("PUT", QStringLiteral("/friends/requests/") + pathSegment(requestId) + QStringLiteral("/accept"),
                  nullptr, QStringLiteral("acceptFriendRequest"));
}

QCoro::Task<bool> FriendService::rejectFriendRequest(QString requestId) {
    return change("DELETE", QStringLiteral("/friends/requests/") + pathSegment(requestId), nullptr,
                  QStringLiteral("rejectFriendRequest"));
}

QCoro::Task<bool> FriendService::cancelRequest(QString requestId) {
    return change("DELETE", QStringLiteral("/friends/requests/") + pathSegment(requestId), nullptr,
                  QStringLiteral("cancelRequest"));
}

QCoro::Task<bool> FriendService::removeFriend(QString userId) {
    return change("DELETE", QStringLiteral("/friends/") + pathSegment(userId), nullptr, QStringLiteral("removeFriend"));
}

QCoro::Task<bool> FriendService::blockUser(QString userId) {
    return change("POST", QStringLiteral("/friends/block"), Json{{"user_id", userId}}, QStringLiteral("blockUser"));
}

QCoro::Task<bool> FriendService::unblockUser(QString userId) {
    return change("DELETE", QStringLiteral("/friends/blocked/") + pathSegment(userId), nullptr,
                  QStringLiteral("unblockUser"));
}

QCoro::Task<std::optional<ApiException>> FriendService::sendFriendRequest(QString username) {
    // No request leaves in self-hosted mode; status 0 marks an answer made here and not by the
    // server.
    if (AppModeController::isRivovur())
        co_return ApiException(0, QStringLiteral("Friends are not available on a self-hosted server"));
    try {
        const std::shared_ptr<ApiClient> api = friendsCoreApi(_endpoints);
        const Json body{{"username", username}};
        co_await api->post(QStringLiteral("/friends/request"), body);
        co_return std::nullopt;
    } catch (const ApiException& refusal) {
        // Handed on whole, so the caller keeps the server's own status; the two handlers below
        // only print and fall through to the general answer of status 0.
        co_return refusal;
    } catch (const NetworkException& failure) {
        debugPrint(QStringLiteral("Network error in sendFriendRequest: ") + failure.toString());
    } catch (const std::exception& failure) {
        debugPrint(QStringLiteral("Error sending friend request: ") + errorText(failure));
    }
    co_return ApiException(0, QStringLiteral("Error sending request"));
}

} // namespace belmiq
