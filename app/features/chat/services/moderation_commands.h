#pragma once

#include "features/chat/utils/slash_command_catalogue.h"

#include <QList>
#include <QMap>
#include <QString>
#include <chrono>
#include <optional>
#include <qcoro/qcorotask.h>

namespace belmiq {

struct Member;
class ModerationService;
class ProfileService;

// "/timeout bob 10m spam" and its kin, as read from the composer.
struct ParsedModerationCommand {
    ModerationAction action = ModerationAction::timeout;
    QString target;                                    // as typed, without a leading "@"
    std::optional<std::chrono::microseconds> duration; // only for a time-out
    QString reason;
    // Set when the text cannot run; it is then the outcome's text.
    std::optional<QString> errorKey;

    bool operator==(const ParsedModerationCommand&) const = default;
};

// What running a moderation command came to: the key and arguments of the text the composer
// notice shows.
struct ModerationOutcome {
    bool ok = false;
    QString key;
    QMap<QString, QString> arguments;
    // The server's own words on a refusal, said after the text; empty for none.
    QString serverReason;

    bool operator==(const ModerationOutcome&) const = default;
};

// Who runs the command: the signed-in user and their permission bits in the channel.
struct ModerationActor {
    QString userId;
    qint64 permissions = 0;
};

// The shortest and longest time-out the command takes.
inline constexpr std::chrono::seconds kShortestCommandTimeout{60};
inline constexpr std::chrono::seconds kLongestCommandTimeout{7 * 24 * 3600};
// A time-out without a length.
inline constexpr std::chrono::seconds kDefaultCommandTimeout{600};

// A moderation command of the table, or none for any other text. With `members` the target
// is the longest leading run of words that names exactly one of them; without, the first word.
std::optional<ParsedModerationCommand> parseModerationCommand(const QString& text,
                                                              const QList<Member>* members = nullptr);
// "90", "10m", "2h", "1d", "30s" (any case); none for anything else, and for a count whose
// length does not fit 64-bit microseconds.
std::optional<std::chrono::microseconds> parseTimeoutDuration(const QString& text);
// The one member the text names by id, nickname, username or shown name; none for nobody
// or several.
std::optional<Member> findMemberNamed(const QList<Member>& members, const QString& text);
// Whether the text has the form of an account id.
bool looksLikeAnAccountId(const QString& text);
// Whether `actor` may act on `target` with `action`: the command's right (or Administrator),
// never on oneself or the owner, and, unless the actor owns the server, only on members whose
// highest role stands below the actor's own. The actor's own member comes from `members`.
bool mayModerate(const ModerationActor& actor, ModerationAction action, const Member& target,
                 const QList<Member>& members);

// Runs the parsed command against `members`; every refusal and every failure of the
// services ends as an outcome, never as an exception. A command the actor may not run is
// refused before anything is sent.
QCoro::Task<ModerationOutcome> runModerationCommand(ParsedModerationCommand command, QList<Member> members,
                                                    ModerationActor actor, ModerationService& moderation,
                                                    ProfileService& profiles);

} // namespace belmiq
