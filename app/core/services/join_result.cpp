/*
 * Turns the status of a refused join, and for 400 and 403 also its error text, into one JoinResult
 * alternative. What matches no case ends as JoinFailed with the server's text.
 */
#include "core/services/join_result.h"

#include "core/api/api_exception.h"
#include "core/utils/json.h"
#include "core/utils/number_text.h"

namespace belmiq {

namespace {

// The body's "limit": an integer as it is, anything else only when its text is an integer.
std::optional<qint64> memberLimitOf(const Json& body) {
    if (!body.is_object())
        return std::nullopt;
    const auto limit = body.find("limit");
    if (limit == body.end() || limit->is_null())
        return std::nullopt;
    if (limit->is_number_integer())
        return limit->get<qint64>();
    return parseInteger(jsonTextForm(*limit));
}

} // namespace

JoinResult joinResultFromApiException(const ApiException& error) {
    const QString lowered = error.error.toLower();
    switch (error.status) {
    case 409:
        // A conflict counts as joined, but carries neither server id nor name.
        return JoinOk{};
    case 400:
        if (lowered.contains(QLatin1String("invite")))
            return JoinInviteInvalid{};
        break;
    case 403:
        // The two codes must match exactly, case included, while "banned" may stand anywhere in
        // the text in either case, as in "You are Banned here".
        if (error.error == QLatin1String("member_limit_reached"))
            return JoinFull{memberLimitOf(error.body)};
        if (error.error == QLatin1String("guests_not_allowed"))
            return JoinGuestsNotAllowed{};
        if (lowered.contains(QLatin1String("banned")))
            return JoinBanned{};
        break;
    case 429:
        return JoinRateLimited{};
    default:
        break;
    }
    return JoinFailed{error.error};
}

} // namespace belmiq
