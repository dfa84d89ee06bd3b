#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace belmiq {

// One session of the game client as its log tells it.
struct RobloxSession {
    QString jobId;   // the server instance
    QString placeId;
    QDateTime startedAt;
    std::optional<QString> universeId; // the experience, once the load-time line told it
    bool joined = false;
    std::optional<QString> details;
    std::optional<QString> state;
    bool operator==(const RobloxSession&) const = default;
};

// Turns the game client's log lines into the current session. Lines it does not know, and
// lines that do not parse, change nothing.
class RobloxLogParser {
public:
    // Whether the session changed.
    bool feed(const QString& line);
    const std::optional<RobloxSession>& session() const { return _session; }

private:
    bool handle(const QString& line, const QString& category, const QString& message);
    bool applyRichPresence(const QString& payload);
    bool clear();

    std::optional<RobloxSession> _session;
};

} // namespace belmiq
