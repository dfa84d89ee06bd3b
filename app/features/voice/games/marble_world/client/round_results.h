#pragma once

#include "core/utils/json.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <optional>
#include <vector>

namespace belmiq {

class ApiClient;

// The text of a failure, for the lines the round results print.
QString roundResultsErrorText(const std::exception_ptr& error);

struct RoundRewardItem {
    QString itemId; // kind ":" reference
    QString name;
    QString reason;

    // Before the first ":"; empty without one.
    QString kind() const;
    // After the first ":"; the whole id without one.
    QString ref() const;
    // None without a non-empty "itemId".
    static std::optional<RoundRewardItem> fromJson(const Json& json);
};

struct RoundRewards {
    std::vector<RoundRewardItem> items;
    bool victor = false;
    bool usurper = false;
    qint64 usurperStreak = 0;
    bool gameWonCounted = false;

    // Any JSON value; a non-object gives no rewards.
    static RoundRewards fromJson(const Json& json);
};

// One finished world round as it concerns the user's clan and the user.
struct RoundResult {
    QString gameId;
    QString clanTag;
    QString clanName;
    qint64 place = 0;
    qint64 points = 0;
    qint64 prize = 0;
    bool won = false;
    qint64 clans = 0;
    qint64 score = 0;
    qint64 rank = 0;
    qint64 players = 0;
    RoundRewards rewards;

    QString clanLabel() const { return clanName.isEmpty() ? clanTag : clanName; }
    // None unless the value is an object with a non-empty "gameId".
    static std::optional<RoundResult> fromJson(const Json& json);
};

// The user's unseen round results on the core server. Failures only print their line.
class CoreRoundResultsApi {
public:
    // Without a client, the process's core client at the time of each call.
    explicit CoreRoundResultsApi(std::shared_ptr<ApiClient> client = nullptr) : _client(std::move(client)) {}

    QCoro::Task<std::vector<RoundResult>> unseen() const;
    QCoro::Task<> markSeen(QString gameId) const;

private:
    std::shared_ptr<ApiClient> client() const;

    std::shared_ptr<ApiClient> _client;
};

} // namespace belmiq
