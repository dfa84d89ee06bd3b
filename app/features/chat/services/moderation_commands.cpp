#include "features/chat/services/moderation_commands.h"

#include "core/models/member.h"
#include "core/models/member_names.h"
#include "core/services/moderation_service.h"
#include "core/services/profile_service.h"

#include <QRegularExpression>
#include <algorithm>
#include <limits>

namespace belmiq {

namespace {

const ModerationCommandSpec* moderationSpecNamed(const QString& word) {
    for (const ModerationCommandSpec& spec : moderationCommands())
        if (spec.name == word)
            return &spec;
    return nullptr;
}

const ModerationCommandSpec& moderationSpecOf(ModerationAction action) {
    for (const ModerationCommandSpec& spec : moderationCommands())
        if (spec.action == action)
            return spec;
    return moderationCommands().front();
}

QString withoutOneAt(const QString& text) {
    return text.startsWith(QLatin1Char('@')) ? text.mid(1) : text;
}

ParsedModerationCommand needsAMember(ModerationAction action) {
    ParsedModerationCommand parsed;
    parsed.action = action;
    parsed.errorKey = QStringLiteral("cmd_needs_a_member");
    return parsed;
}

ModerationOutcome moderationOutcome(bool ok, const QString& key,
                                    const std::optional<QString>& name = std::nullopt) {
    ModerationOutcome outcome;
    outcome.ok = ok;
    outcome.key = key;
    if (name)
        outcome.arguments.insert(QStringLiteral("name"), *name);
    return outcome;
}

// The name a member list shows: nickname, display name, username, else "User".
QString moderationShownName(const Member& member) {
    if (member.nickname && !member.nickname->isEmpty())
        return *member.nickname;
    return memberProfileName(member);
}

// The highest position among the member's roles; -1 for a member who holds none.
qint64 highestRolePosition(const Member& member) {
    qint64 highest = -1;
    for (const Role& role : member.roles)
        highest = std::max(highest, role.position);
    return highest;
}

bool hasModerationRight(const ModerationActor& actor, ModerationAction action) {
    const qint64 bit = moderationSpecOf(action).permission;
    return (actor.permissions & (bit | kAdministratorPermission)) != 0;
}

// What a refused or failed action says.
QString moderationFailureKey(ModerationAction action) {
    switch (action) {
    case ModerationAction::timeout:
        return QStringLiteral("timeout_failed");
    case ModerationAction::untimeout:
        return QStringLiteral("clear_timeout_failed");
    default:
        return QStringLiteral("action_failed");
    }
}

ModerationOutcome moderationFailure(ModerationAction action) {
    return moderationOutcome(false, moderationFailureKey(action));
}

ModerationOutcome memberNotFound(const QString& target) {
    return moderationOutcome(false, QStringLiteral("cmd_member_not_found"), target);
}

} // namespace

std::optional<std::chrono::microseconds> parseTimeoutDuration(const QString& text) {
    static const QRegularExpression shape(QStringLiteral("^(\\d+)([smhd]?)\\z"));
    const QRegularExpressionMatch match = shape.match(text.trimmed().toLower());
    if (!match.hasMatch())
        return std::nullopt;
    bool fits = false;
    const qint64 count = match.captured(1).toLongLong(&fits);
    if (!fits)
        return std::nullopt;
    const QString unit = match.captured(2);
    const qint64 seconds = unit == u"s" ? 1 : unit == u"h" ? 3600 : unit == u"d" ? 86400 : 60;
    // A count whose length overflows would wrap round into an ordinary-looking length.
    qint64 micros = 0;
    if (__builtin_mul_overflow(count, seconds * 1'000'000, &micros))
        return std::nullopt;
    return std::chrono::microseconds(micros);
}

bool looksLikeAnAccountId(const QString& text) {
    static const QRegularExpression shape(QStringLiteral("^[0-9a-fA-F-]{32,40}\\z"));
    return shape.match(text.trimmed()).hasMatch();
}

std::optional<Member> findMemberNamed(const QList<Member>& members, const QString& text) {
    const QString key = text.trimmed().toLower();
    if (key.isEmpty())
        return std::nullopt;
    std::optional<Member> found;
    for (const Member& member : members) {
        const bool matches = member.userId.toLower() == key ||
                             (member.nickname && member.nickname->toLower() == key) ||
                             (member.profile && member.profile->username.toLower() == key) ||
                             moderationShownName(member).toLower() == key;
        if (!matches)
            continue;
        if (found)
            return std::nullopt;
        found = member;
    }
    return found;
}

std::optional<ParsedModerationCommand> parseModerationCommand(const QString& text,
                                                              const QList<Member>* members) {
    const QString trimmed = text.trimmed();
    if (!trimmed.startsWith(QLatin1Char('/')))
        return std::nullopt;
    const qsizetype space = trimmed.indexOf(QLatin1Char(' '));
    const QString word = trimmed.mid(1, space < 0 ? -1 : space - 1).toLower();
    const ModerationCommandSpec* spec = moderationSpecNamed(word);
    if (!spec)
        return std::nullopt;
    const QString rest = space < 0 ? QString() : trimmed.mid(space + 1).trimmed();
    if (rest.isEmpty())
        return needsAMember(spec->action);

    QString target;
    QString remainder;
    if (rest.startsWith(QLatin1Char('"'))) {
        const qsizetype closing = rest.indexOf(QLatin1Char('"'), 1);
        if (closing < 0)
            return needsAMember(spec->action);
        target = rest.mid(1, closing - 1);
        remainder = rest.mid(closing + 1).trimmed();
    } else {
        static const QRegularExpression whitespace(QStringLiteral("\\s+"));
        const QStringList words = rest.split(whitespace, Qt::SkipEmptyParts);
        qsizetype taken = 1;
        if (members)
            for (qsizetype n = words.size(); n >= 2; --n)
                if (findMemberNamed(*members, withoutOneAt(words.first(n).join(QLatin1Char(' '))))) {
                    taken = n;
                    break;
                }
        target = words.first(taken).join(QLatin1Char(' '));
        remainder = words.sliced(taken).join(QLatin1Char(' '));
    }
    target = withoutOneAt(target);
    if (target.isEmpty())
        return needsAMember(spec->action);

    ParsedModerationCommand parsed;
    parsed.action = spec->action;
    parsed.target = target;
    if (!spec->takesDuration) {
        parsed.reason = remainder;
        return parsed;
    }
    if (remainder.isEmpty()) {
        parsed.duration = kDefaultCommandTimeout;
        return parsed;
    }
    const qsizetype durationEnd = remainder.indexOf(QLatin1Char(' '));
    const std::optional<std::chrono::microseconds> duration =
        parseTimeoutDuration(remainder.left(durationEnd < 0 ? remainder.size() : durationEnd));
    if (!duration || *duration < kShortestCommandTimeout || *duration > kLongestCommandTimeout) {
        parsed.errorKey = QStringLiteral("cmd_bad_duration");
        return parsed;
    }
    parsed.duration = duration;
    parsed.reason = durationEnd < 0 ? QString() : remainder.mid(durationEnd + 1).trimmed();
    return parsed;
}

bool mayModerate(const ModerationActor& actor, ModerationAction action, const Member& target,
                 const QList<Member>& members) {
    if (!hasModerationRight(actor, action))
        return false;
    if (target.userId == actor.userId || target.isOwner)
        return false;
    const auto own = std::find_if(members.cbegin(), members.cend(),
                                  [&](const Member& member) { return member.userId == actor.userId; });
    // Without the actor's own entry the ranks cannot be compared here; the server still does.
    if (own == members.cend() || own->isOwner)
        return true;
    // A member who holds no role is below every moderator.
    return target.roles.isEmpty() || highestRolePosition(*own) > highestRolePosition(target);
}

QCoro::Task<ModerationOutcome> runModerationCommand(ParsedModerationCommand command, QList<Member> members,
                                                    ModerationActor actor, ModerationService& moderation,
                                                    ProfileService& profiles) {
    if (command.errorKey)
        co_return moderationOutcome(false, *command.errorKey, command.target);
    if (command.action == ModerationAction::unban) {
        if (!hasModerationRight(actor, command.action))
            co_return moderationFailure(command.action);
        QString id;
        if (looksLikeAnAccountId(command.target)) {
            id = command.target.trimmed();
        } else {
            const QList<User> found = co_await profiles.searchByUsername(command.target);
            if (!found.isEmpty())
                id = found.first().id;
        }
        if (id.isEmpty())
            co_return memberNotFound(command.target);
        const bool unbanned = co_await moderation.unbanUser(id);
        if (!unbanned)
            co_return moderationFailure(command.action);
        co_return moderationOutcome(true, QStringLiteral("cmd_unbanned"), command.target);
    }

    const std::optional<Member> member = findMemberNamed(members, command.target);
    if (!member)
        co_return memberNotFound(command.target);
    if (!mayModerate(actor, command.action, *member, members))
        co_return moderationFailure(command.action);
    bool done = false;
    QString okKey;
    switch (command.action) {
    case ModerationAction::timeout: {
        const qint64 seconds = std::chrono::duration_cast<std::chrono::seconds>(
                                   command.duration.value_or(kDefaultCommandTimeout))
                                   .count();
        const ModerationAnswer answer =
            co_await moderation.timeoutMember(member->userId, seconds, command.reason);
        // A refusal says why: a member who left meanwhile is not found, else the server's words.
        if (answer.status == 404)
            co_return memberNotFound(command.target);
        if (!answer) {
            ModerationOutcome refused = moderationFailure(command.action);
            refused.serverReason = answer.refusal;
            co_return refused;
        }
        done = true;
        okKey = QStringLiteral("cmd_timed_out");
        break;
    }
    case ModerationAction::untimeout:
        done = co_await moderation.clearTimeout(member->userId);
        okKey = QStringLiteral("cmd_timeout_cleared");
        break;
    case ModerationAction::kick:
        done = co_await moderation.kickMember(member->userId);
        okKey = QStringLiteral("cmd_kicked");
        break;
    case ModerationAction::ban:
        done = co_await moderation.banMember(member->userId, command.reason, QStringLiteral("none"));
        okKey = QStringLiteral("cmd_banned");
        break;
    case ModerationAction::unban:
        break;
    }
    if (!done)
        co_return moderationFailure(command.action);
    co_return moderationOutcome(true, okKey, member->effectiveName());
}

} // namespace belmiq
