#include "core/services/recent_destinations.h"

#include "core/api/token_manager.h"
#include "core/utils/preferences.h"

#include <algorithm>

#include <memory>

namespace belmiq {

namespace {

QString destinationsKey(const QString& userId) {
    return QStringLiteral("recent_destinations.") + userId;
}

} // namespace

RecentDestination RecentDestination::conversation(const QString& id, const QDateTime& at) {
    return {Kind::conversation, QString(), id, at};
}

RecentDestination RecentDestination::channel(const QString& serverId, const QString& id, const QDateTime& at) {
    return {Kind::channel, serverId, id, at};
}

QString RecentDestination::key() const {
    return kind == Kind::conversation ? QStringLiteral("d:") + id : QStringLiteral("c:") + serverId + QLatin1Char(':') + id;
}

Json RecentDestination::toJson() const {
    Json json = Json::object();
    json["k"] = kind == Kind::conversation ? "d" : "c";
    if (kind == Kind::channel)
        json["s"] = serverId;
    json["id"] = id;
    json["t"] = at.toMSecsSinceEpoch();
    return json;
}

std::optional<RecentDestination> RecentDestination::fromJson(const Json& json) {
    if (!json.is_object())
        return std::nullopt;
    const auto id = json.find("id");
    const auto time = json.find("t");
    const auto kind = json.find("k");
    if (id == json.end() || !id->is_string() || time == json.end() || !time->is_number_integer() ||
        kind == json.end() || !kind->is_string())
        return std::nullopt;
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(time->get<qint64>()).toLocalTime();
    if (*kind == "d")
        return conversation(jsonToQString(*id), at);
    const auto server = json.find("s");
    if (*kind == "c" && server != json.end() && server->is_string())
        return channel(jsonToQString(*server), jsonToQString(*id), at);
    return std::nullopt;
}

RecentDestinations& RecentDestinations::instance() {
    // Over the preferences of the moment: a store installed later (a test's) is not left
    // behind for one that is gone.
    static std::unique_ptr<RecentDestinations> process;
    Preferences& preferences = Preferences::instance();
    if (!process || &process->_preferences != &preferences)
        process = std::make_unique<RecentDestinations>(preferences);
    return *process;
}

RecentDestinations::RecentDestinations(Preferences& preferences) : _preferences(preferences) {}

QList<RecentDestination> RecentDestinations::read(const QString& userId) const {
    const QString stored = _preferences.getString(destinationsKey(userId)).value_or(QString());
    if (stored.isEmpty())
        return {};
    QList<RecentDestination> destinations;
    try {
        const Json list = parseJson(stored.toUtf8());
        if (!list.is_array())
            return {};
        for (const Json& entry : list)
            if (std::optional<RecentDestination> destination = RecentDestination::fromJson(entry))
                destinations.append(*destination);
    } catch (const std::exception&) {
        return {};
    }
    std::stable_sort(destinations.begin(), destinations.end(),
                     [](const RecentDestination& a, const RecentDestination& b) { return a.at > b.at; });
    return destinations;
}

// The preferences write at once, so records are serialised by the event loop itself and a
// load always sees every record made before it.
QCoro::Task<QList<RecentDestination>> RecentDestinations::load() {
    const std::optional<QString> userId = TokenManager::instance().currentUserId();
    if (!userId)
        co_return QList<RecentDestination>();
    co_return read(*userId);
}

QCoro::Task<> RecentDestinations::record(RecentDestination destination) {
    const std::optional<QString> userId = TokenManager::instance().currentUserId();
    if (!userId)
        co_return;
    QList<RecentDestination> destinations = read(*userId);
    const QString key = destination.key();
    destinations.removeIf([&key](const RecentDestination& held) { return held.key() == key; });
    destinations.prepend(std::move(destination));
    if (destinations.size() > kMaxEntries)
        destinations.resize(kMaxEntries);
    Json list = Json::array();
    for (const RecentDestination& held : destinations)
        list.push_back(held.toJson());
    _preferences.setString(destinationsKey(*userId), QString::fromUtf8(serializeJson(list)));
}

} // namespace belmiq
