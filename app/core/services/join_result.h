#pragma once

#include <QString>

#include <optional>
#include <variant>

namespace belmiq {

class ApiException;

// Joined, or a member already; the id and name are those of the invite when it had them.
struct JoinOk {
    std::optional<QString> serverId;
    std::optional<QString> name;
};
// The server has reached its member limit.
struct JoinFull {
    std::optional<qint64> limit;
};
// Refused or failed for another reason; `reason` is the server's error text when it sent one.
struct JoinFailed {
    std::optional<QString> reason;
};
struct JoinInviteInvalid {};
struct JoinGuestsNotAllowed {};
struct JoinBanned {};
struct JoinRateLimited {};

using JoinResult =
    std::variant<JoinOk, JoinFull, JoinFailed, JoinInviteInvalid, JoinGuestsNotAllowed, JoinBanned, JoinRateLimited>;

// A refused join, told apart by status and the error text (never the code).
JoinResult joinResultFromApiException(const ApiException& error);

} // namespace belmiq
