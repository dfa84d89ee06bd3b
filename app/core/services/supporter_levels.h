#pragma once

#include "core/api/shared_result.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace belmiq {

// The members' supporter levels per server, fetched at most every 300 s, for the member list.
// A failed fetch wipes what was known of that server and is not retried for 300 s.
class SupporterLevels : public QObject {
    Q_OBJECT
public:
    using LevelMap = QHash<QString, qint64>;
    using Fetch = std::function<QCoro::Task<LevelMap>(QString serverId)>;

    static SupporterLevels& instance();
    // Not owning; nullptr restores the app's cache.
    static void setInstance(SupporterLevels* levels);
    // `fetch` empty: SparksService::memberLevels.
    explicit SupporterLevels(Fetch fetch = {});

    // Completes once the server's levels are fresh enough; callers during a fetch share it.
    QCoro::Task<> ensure(QString serverId);
    // Stale from now on; the known levels stay readable until the next fetch.
    void forget(const QString& serverId);
    std::optional<qint64> levelOf(const QString& serverId, const std::optional<QString>& userId) const;
    // Raised by one whenever a server's levels changed.
    int changes() const { return _changes; }

    static constexpr qint64 kFreshMs = 300'000;

signals:
    void changed(int changes);

private:
    QCoro::Task<Done> load(QString serverId, qint64 startedAtMs);

    Fetch _fetch;
    QHash<QString, LevelMap> _byServer;
    QHash<QString, qint64> _fetchedAt;
    QHash<QString, std::shared_ptr<SharedResult<Done>>> _inFlight;
    int _changes = 0;
};

} // namespace belmiq
