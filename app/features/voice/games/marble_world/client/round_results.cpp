/*
 * Loads the round results that the server lists as unseen and reports single ones back as seen.
 * Reading is lenient: an entry without its id is skipped and the others are kept. Request failures
 * end in the debug log and are not thrown, so callers cannot tell a failed load from an empty
 * list.
 */
#include "features/voice/games/marble_world/client/round_results.h"

#include "core/api/api_client.h"
#include "core/api/api_config.h"
#include "core/config/app_mode_controller.h"
#include "core/utils/debug_print.h"
#include "features/voice/widgets/marble_world/world_json_readers.h"

#include <QUrl>

namespace belmiq {

namespace {

// Any value but null in its text form: a number reads as its digits.
QString resultText(const Json& value) { return value.is_null() ? QString() : jsonTextForm(value); }

} // namespace

// `error` must not be null, since rethrowing a null pointer is undefined; the callers here test it
// first.
QString roundResultsErrorText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

// The part before the first colon: "skin:gold:2" gives "skin", and an id without a colon gives an
// empty kind.
QString RoundRewardItem::kind() const {
    const qsizetype colon = itemId.indexOf(u':');
    return colon < 0 ? QString() : itemId.left(colon);
}

// Whatever follows the first colon, later colons included: "skin:gold:2" gives "gold:2". Without a
// colon the whole id is returned, so no id is lost.
QString RoundRewardItem::ref() const {
    const qsizetype colon = itemId.indexOf(u':');
    return colon < 0 ? itemId : itemId.mid(colon + 1);
}

std::optional<RoundRewardItem> RoundRewardItem::fromJson(const Json& json) {
    if (!json.is_object())
        return std::nullopt;
    // Fields are read as text, so an id sent as the number 7 becomes "7".
    RoundRewardItem item{resultText(worldMember(json, "itemId")), resultText(worldMember(json, "name")),
                         resultText(worldMember(json, "reason"))};
    if (item.itemId.isEmpty())
        return std::nullopt;
    return item;
}

RoundRewards RoundRewards::fromJson(const Json& json) {
    RoundRewards rewards;
    // Anything but an object gives the default rewards, so a result without rewards is still
    // usable.
    if (!json.is_object())
        return rewards;
    for (const Json& entry : worldList(worldMember(json, "items"))) {
        // A malformed item is left out and does not spoil the rest of the list.
        if (std::optional<RoundRewardItem> item = RoundRewardItem::fromJson(entry))
            rewards.items.push_back(std::move(*item));
    }
    rewards.victor = worldFlag(worldMember(json, "victor"));
    rewards.usurper = worldFlag(worldMember(json, "usurper"));
    rewards.usurperStreak = worldInt(worldMember(json, "usurperStreak"));
    rewards.gameWonCounted = worldFlag(worldMember(json, "gameWonCounted"));
    return rewards;
}

std::optional<RoundResult> RoundResult::fromJson(const Json& json) {
    if (!json.is_object())
        return std::nullopt;
    RoundResult result;
    result.gameId = resultText(worldMember(json, "gameId"));
    // The one field that must be there: without it markSeen() could not name the result.
    if (result.gameId.isEmpty())
        return std::nullopt;
    const Json& clan = worldMember(json, "clan");
    result.clanTag = resultText(worldMember(clan, "tag"));
    result.clanName = resultText(worldMember(clan, "name"));
    result.place = worldInt(worldMember(clan, "place"));
    result.points = worldInt(worldMember(clan, "points"));
    result.prize = worldInt(worldMember(clan, "prize"));
    result.won = worldFlag(worldMember(clan, "won"));
    result.clans = worldInt(worldMember(json, "clans"));
    result.score = worldInt(worldMember(json, "score"));
    result.rank = worldInt(worldMember(json, "rank"));
    result.players = worldInt(worldMember(json, "players"));
    result.rewards = RoundRewards::fromJson(worldMember(json, "rewards"));
    return result;
}

// Looked up at each call unless a client was given, so a core client that is set later is still
// found. It can be null, which both requests test for.
std::shared_ptr<ApiClient> CoreRoundResultsApi::client() const {
    return _client ? _client : ApiConfig::instance().coreApi();
}

QCoro::Task<std::vector<RoundResult>> CoreRoundResultsApi::unseen() const {
    std::vector<RoundResult> results;
    // Held in a local for the whole request, so the client stays alive across the co_await.
    const std::shared_ptr<ApiClient> core = client();
    if (AppModeController::isRivovur() || !core)
        co_return results;
    std::exception_ptr failure;
    try {
        const Json answer = co_await core->get(QStringLiteral("/marble-world/results"));
        for (const Json& entry : worldList(worldMember(answer, "results"))) {
            // Entries that cannot be read are skipped, so the list may be shorter than the
            // server's.
            if (std::optional<RoundResult> result = RoundResult::fromJson(entry))
                results.push_back(std::move(*result));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        debugPrint(QStringLiteral("[marble-results] unseen: ") + roundResultsErrorText(failure));
    co_return results;
}

// The id is taken by value because the coroutine still needs it after the co_await, when a
// caller's string could be gone.
QCoro::Task<> CoreRoundResultsApi::markSeen(QString gameId) const {
    const std::shared_ptr<ApiClient> core = client();
    if (AppModeController::isRivovur() || !core)
        co_return;
    std::exception_ptr failure;
    try {
        // Encoding keeps the id within one path segment: "a/b" becomes "a%2Fb". The encoded bytes
        // are plain ASCII, so fromLatin1 loses nothing.
        const QString path = QStringLiteral("/marble-world/results/") +
                             QString::fromLatin1(QUrl::toPercentEncoding(gameId)) + QStringLiteral("/seen");
        co_await core->post(path);
    } catch (...) {
        failure = std::current_exception();
    }
    // The caller is not told of the failure, so a normal return does not prove that the server has
    // marked the result.
    if (failure)
        debugPrint(QStringLiteral("[marble-results] seen ") + gameId + QStringLiteral(": ") + roundResultsErrorText(failure));
}

} // namespace belmiq
