#pragma once

#include "core/utils/json.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace belmiq {

class Preferences;

// A conversation or channel the user last sent a message to.
struct RecentDestination {
    enum class Kind { conversation, channel };
    Kind kind = Kind::conversation;
    QString serverId; // channels only
    QString id;
    QDateTime at;     // local time of the last send

    static RecentDestination conversation(const QString& id, const QDateTime& at);
    static RecentDestination channel(const QString& serverId, const QString& id, const QDateTime& at);

    // "d:" + id, or "c:" + server id + ":" + id.
    QString key() const;
    // {"k": "d" or "c", "s" (channels), "id", "t": epoch milliseconds}.
    Json toJson() const;
    // None for anything but a well-formed entry.
    static std::optional<RecentDestination> fromJson(const Json& json);
};

// Per signed-in user, the destinations of the last 50 sends, newest first, for the share sheet
// to offer first. Kept in the preference "recent_destinations." + user id.
class RecentDestinations {
public:
    static constexpr int kMaxEntries = 50;

    static RecentDestinations& instance();
    explicit RecentDestinations(Preferences& preferences);

    // Empty when nobody is signed in.
    QCoro::Task<QList<RecentDestination>> load();
    // Moves the destination to the front of the signed-in user's list; nothing when signed out.
    QCoro::Task<> record(RecentDestination destination);

private:
    QList<RecentDestination> read(const QString& userId) const;

    Preferences& _preferences;
};

} // namespace belmiq
