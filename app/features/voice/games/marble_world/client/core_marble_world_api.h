#pragma once

#include "core/utils/json.h"
#include "features/voice/games/marble_world/client/marble_world_error.h"
#include "features/voice/widgets/marble_world/marble_world_models.h"

#include <QDateTime>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

namespace belmiq {

class ApiClient;

struct WorldPastGame {
    QString id;
    std::optional<QDateTime> finishedAt;
    std::optional<QString> winnerServerId;
    QString winnerTag;
    QString winnerName;
    qint64 prize = 0;
    std::optional<QString> usurperUserId;
    QString usurperName;
    qint64 usurperScore = 0;

    // Throws JsonFormatError when "winnerServerId" is neither a string nor null.
    static WorldPastGame fromJson(const Json& json);
};

struct WorldRankRow {
    QString serverId;
    QString tag;
    QString name;
    qint64 points = 0;
    qint64 wins = 0;
    qint64 games = 0;

    static WorldRankRow fromJson(const Json& json);
};

// The world game's REST calls on the core server. Every failure of a request arrives as a
// MarbleWorldError; a response the record readers reject fails with their JsonFormatError.
class CoreMarbleWorldApi {
public:
    // Without a client, the process's core client at the time of each call.
    explicit CoreMarbleWorldApi(std::shared_ptr<ApiClient> client = nullptr) : _client(std::move(client)) {}

    QCoro::Task<WorldSnapshot> get(bool withMap = true) const;
    QCoro::Task<Json> watch() const;
    QCoro::Task<WorldMe> join() const;
    QCoro::Task<WorldMe> leave() const;
    QCoro::Task<WorldMe> move(qint64 from, qint64 to, std::optional<qint64> count = std::nullopt) const;
    QCoro::Task<WorldMe> attack(qint64 from, qint64 to, std::optional<qint64> count = std::nullopt) const;
    QCoro::Task<WorldMe> muster(qint64 city, std::optional<qint64> count = std::nullopt) const;
    QCoro::Task<std::vector<WorldPastGame>> games() const;
    QCoro::Task<std::vector<WorldRankRow>> ranking(QString season) const;

private:
    enum class Verb { get, post };
    QCoro::Task<Json> call(Verb verb, QString path, Json body = nullptr, QList<std::pair<QString, QString>> query = {}) const;
    QCoro::Task<WorldMe> order(QString path, Json body) const;

    std::shared_ptr<ApiClient> _client;
};

} // namespace belmiq
