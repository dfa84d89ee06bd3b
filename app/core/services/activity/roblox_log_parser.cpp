/*
 * Follows the game client's log line by line and keeps at most one session from it. feed() splits
 * a line into category and message, and handle() picks the step by category: a join starts a
 * session, later lines add the universe id, the joined flag and the presence texts, and a
 * disconnect or leave line ends it. The steps report whether there is something new, so a caller
 * reads session() only after true. Lines must come in log order, since those that add details are
 * ignored while no session exists.
 */
#include "core/services/activity/roblox_log_parser.h"

#include "core/utils/clock.h"
#include "core/utils/json.h"

#include <QRegularExpression>

namespace belmiq {

namespace {

constexpr qsizetype kMaxRichPresencePayload = 4'096;
constexpr qsizetype kMaxRichPresenceCodePoints = 128;

const QRegularExpression& robloxRichPresencePattern() {
    static const QRegularExpression pattern(QStringLiteral("^\\[(?:Bloxstrap|Belmiq)RPC\\] (.*)\\z"));
    return pattern;
}

// The time a join line was written, when it is a time and not in the future; else now.
QDateTime robloxJoinTime(const QString& line) {
    static const QRegularExpression stamp(QStringLiteral("^([0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9:.]+Z)"));
    const QDateTime now = Clock::instance().now();
    const QRegularExpressionMatch match = stamp.match(line);
    if (!match.hasMatch())
        return now.toLocalTime();
    const QDateTime written = QDateTime::fromString(match.captured(1), Qt::ISODateWithMs);
    // A stamp in the future would give a negative playing time, so it is replaced by now like an
    // unreadable one.
    if (!written.isValid() || written > now)
        return now.toLocalTime();
    return written.toLocalTime();
}

// A rich-presence line: accepted when it is text with something in it (cut to 128 code
// points) or null (clears it); none when the value is not accepted.
std::optional<std::optional<QString>> robloxPresenceLine(const Json& value) {
    // The outer optional says whether the value is accepted, the inner one is the new text. Null
    // therefore gives a filled outer and an empty inner optional, which is not the same as
    // std::nullopt.
    if (value.is_null())
        return std::optional<QString>();
    if (!value.is_string())
        return std::nullopt;
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    const QString clean = jsonToQString(value).replace(spaces, QStringLiteral(" ")).trimmed();
    if (clean.isEmpty())
        return std::nullopt;
    // Counted in code points so that the cut cannot split a surrogate pair: 130 emoji outside the
    // basic plane are 260 UTF-16 units but 130 code points, and are cut to 128.
    const auto codePoints = clean.toUcs4();
    if (codePoints.size() <= kMaxRichPresenceCodePoints)
        return std::optional(clean);
    return std::optional(
        QString::fromUcs4(reinterpret_cast<const char32_t*>(codePoints.constData()), kMaxRichPresenceCodePoints));
}

} // namespace

bool RobloxLogParser::feed(const QString& line) {
    // Captures the category after "FLog::" and the rest of the line as the message. Continuation
    // lines without the leading timestamp do not match and are dropped.
    static const QRegularExpression entry(
        QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9:.]+Z,\\S* \\[FLog::(\\w+)\\] (.*)\\z"));
    if (line.isEmpty())
        return false;
    const QRegularExpressionMatch match = entry.match(line);
    if (!match.hasMatch())
        return false;
    try {
        return handle(line, match.captured(1), match.captured(2));
    } catch (const std::exception&) {
        return false; // a line that does not parse leaves the session as it was
    }
}

bool RobloxLogParser::handle(const QString& line, const QString& category, const QString& message) {
    static const QRegularExpression joining(
        QStringLiteral("^! Joining game '([0-9a-f\\-]{36})' place ([0-9]+) at ([0-9\\.]+)"));
    static const QRegularExpression universe(QStringLiteral("universeid:([0-9]+)"));

    if (category == QLatin1String("Output") || category == QLatin1String("CreatorOutput")) {
        const QRegularExpressionMatch rpc = robloxRichPresencePattern().match(message);
        if (rpc.hasMatch())
            return applyRichPresence(rpc.captured(1));
        // Presence lines are taken from both output categories, join lines from "Output" alone.
        if (category == QLatin1String("CreatorOutput"))
            return false;
        const QRegularExpressionMatch join = joining.match(message);
        if (!join.hasMatch())
            return false;
        // The whole session is replaced, so the universe id, joined flag and presence texts of the
        // previous game cannot leak into the new one.
        _session = RobloxSession{join.captured(1), join.captured(2), robloxJoinTime(line), std::nullopt, false,
                                 std::nullopt, std::nullopt};
        return true;
    }
    if (category == QLatin1String("GameJoinLoadTime")) {
        if (!_session || !message.startsWith(QLatin1String("Report game_join_loadtime:")))
            return false;
        const QRegularExpressionMatch found = universe.match(message);
        // A repeated report of the same universe id is no change, which spares the caller a second
        // update.
        if (!found.hasMatch() || _session->universeId == found.captured(1))
            return false;
        _session->universeId = found.captured(1);
        return true;
    }
    if (category == QLatin1String("Network")) {
        if (message.startsWith(QLatin1String("Time to disconnect replication data:")))
            return clear();
        if (message.startsWith(QLatin1String("Replicator created:")) && _session && !_session->joined) {
            _session->joined = true;
            return true;
        }
        return false;
    }
    if (category == QLatin1String("SingleSurfaceApp") && message.startsWith(QLatin1String("leaveUGCGameInternal")))
        return clear();
    return false;
}

// True only when there was a session to end, so a disconnect line followed by a leave line counts
// as one change.
bool RobloxLogParser::clear() {
    const bool hadSession = _session.has_value();
    _session.reset();
    return hadSession;
}

bool RobloxLogParser::applyRichPresence(const QString& payload) {
    if (!_session)
        return false;
    const QString trimmed = payload.trimmed();
    if (trimmed.isEmpty() || trimmed.size() > kMaxRichPresencePayload)
        return false;
    const Json document = parseJson(trimmed.toUtf8());
    if (!document.is_object())
        return false;
    const auto command = document.find("command");
    const auto data = document.find("data");
    if (command == document.end() || !command->is_string() || data == document.end() || !data->is_object())
        return false;
    // Edits go to a copy that is stored only at the end, so a payload that is refused or throws
    // midway leaves the session untouched.
    RobloxSession changed = *_session;
    bool accepted = false;
    // The two texts are independent: data with details "Level 3" and state 7 sets the details and
    // keeps the old state, because a number is not accepted. An absent key also keeps its old
    // text.
    for (const auto& [key, field] : {std::pair{"details", &changed.details}, std::pair{"state", &changed.state}}) {
        const auto value = data->find(key);
        if (value == data->end())
            continue;
        if (const auto line = robloxPresenceLine(*value)) {
            *field = *line;
            accepted = true;
        }
    }
    if (!accepted)
        return false;
    _session = changed;
    return true;
}

} // namespace belmiq
