/*
 * Plays a server build as a list of timed status records written in advance. Starting a build
 * stores the whole sequence, and each later read picks the record the clock has reached, so no
 * timer is needed. The clock follows the system time until a test first advances it.
 */
#include "tools/devserver/hosting_state.h"

#include "tools/devserver/http_helpers.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTimeZone>

namespace belmiq::devserver {

namespace {

std::string isoAt(qint64 seconds) {
    return QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc()).toString(Qt::ISODate).toStdString();
}

// "Gnome Caves!" becomes "gnome-caves".
QString subdomainOf(const QString& name) {
    // "Gnome Caves!" is lowercased, becomes "gnome-caves-" and then loses the end hyphen. A name
    // without ASCII letters or digits gives an empty string.
    static const QRegularExpression others(QStringLiteral("[^a-z0-9]+"));
    static const QRegularExpression edges(QStringLiteral("^-+|-+$"));
    return name.toLower().replace(others, QStringLiteral("-")).remove(edges);
}

} // namespace

qint64 HostingState::now() const {
    return clockAt.value_or(QDateTime::currentSecsSinceEpoch());
}

void HostingState::advance(qint64 seconds) {
    // From the first call on the clock is pinned and moves only through further calls.
    clockAt = now() + seconds;
}

Json HostingState::statusOf(const Json& hosted) const {
    const Json sequence = hosted.value("sequence", Json());
    // Without a sequence the record has one fixed status, which the clock does not affect.
    if (!sequence.is_array() || sequence.empty())
        return hosted.value("status", Json::object());
    const qint64 at = now();
    Json reached = sequence.front()["status"];
    // The last step whose time has come wins, so steps must be stored in rising time order. With
    // steps at 10, 20 and 30 and the clock at 25, the second applies; before 10 the first one
    // does.
    for (const Json& step : sequence)
        if (step.value("at", qint64(0)) <= at)
            reached = step["status"];
    return reached;
}

void HostingState::startBuild(const QString& serverId, const QString& ownerId, const QString& name,
                              const QString& url) {
    // Read once, so all steps count from the same moment.
    const qint64 start = now();
    const Json base = {{"subdomain", subdomainOf(name)}, {"size", "small"}, {"url", url}};
    Json sequence = Json::array();
    const auto step = [&](int index, Json status) {
        Json record = base;
        record.update(status);
        sequence.push_back({{"at", start + index * kStepSeconds}, {"status", record}});
    };
    int index = 0;
    for (const char* phase : {"pool_selected", "container_ready", "dns_synced"}) {
        step(index, {{"status", "provisioning"},
                     {"phase", phase},
                     {"phase_at", isoAt(start + index * kStepSeconds)}});
        ++index;
    }
    // Here index is 3. Both running records carry this start time, though the server becomes
    // reachable only one step later, at start + 4 * kStepSeconds.
    const std::string startedAt = isoAt(start + index * kStepSeconds);
    step(index++, {{"status", "running"}, {"done", true}, {"started_at", startedAt}, {"reachable", false}});
    step(index, {{"status", "running"}, {"done", true}, {"started_at", startedAt}, {"reachable", true}});
    servers[serverId.toStdString()] = {{"owner_id", ownerId}, {"sequence", sequence}};
}

// Running alone is not enough: the fourth build step is running but not yet reachable, and a
// missing "reachable" counts as false.
bool isOnline(const Json& status) {
    return textMember(status, "status") == QLatin1String("running") &&
           status.value("reachable", false) == true;
}

} // namespace belmiq::devserver
