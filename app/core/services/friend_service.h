#pragma once

#include "core/api/api_exception.h"
#include "core/models/friend.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace belmiq {

class ApiConfig;

// The friend requests of the core server. Core only: in self-hosted mode each call answers its
// fallback at once; a failure is printed and answers the fallback too.
class FriendService {
public:
    static FriendService& instance();
    explicit FriendService(ApiConfig& endpoints);

    // None on failure: the caller keeps the list it holds.
    QCoro::Task<std::optional<QList<Friend>>> fetchFriends();
    QCoro::Task<std::optional<QList<Friend>>> fetchFriendRequests();
    QCoro::Task<std::optional<QList<Friend>>> fetchOutgoingRequests();
    // Empty on failure.
    QCoro::Task<QList<Friend>> loadBlocked();

    QCoro::Task<bool> acceptFriendRequest(QString requestId);
    QCoro::Task<bool> rejectFriendRequest(QString requestId);
    QCoro::Task<bool> cancelRequest(QString requestId);
    QCoro::Task<bool> removeFriend(QString userId);
    QCoro::Task<bool> blockUser(QString userId);
    QCoro::Task<bool> unblockUser(QString userId);
    // None on success; a refusal, or a failure as an ApiException of status 0.
    QCoro::Task<std::optional<ApiException>> sendFriendRequest(QString username);

private:
    QCoro::Task<std::optional<QList<Friend>>> fetchList(QString path, const char* listKey, QString operation);
    QCoro::Task<bool> change(QByteArray method, QString path, Json body, QString operation);

    ApiConfig& _endpoints;
};

} // namespace belmiq
