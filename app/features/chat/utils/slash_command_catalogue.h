#pragma once

#include "core/utils/json.h"

#include <QList>
#include <QString>
#include <optional>

namespace belmiq {

// One row of the composer's command list: a built-in command, a moderation command, a kaomoji
// shortcut, a bot's command or (while a bot command's argument is typed) a suggested value.
struct SlashCommand {
    QString name; // as inserted, with its "/": "/roll"; a suggested value as it is
    QString description;
    QString usage;                  // shown while the command is typed; equal to the name: nothing to add
    QString glyph;                  // the emoji the row starts with, when it has no bot picture
    std::optional<QString> iconUrl; // the bot's picture
    bool isBot = false;
    std::optional<QString> botId;

    bool operator==(const SlashCommand&) const = default;
};

// A value offered for a bot command's argument: `label` is inserted.
struct ArgSuggestion {
    QString label;
    QString optionName;

    bool operator==(const ArgSuggestion&) const = default;
};

enum class ModerationAction { timeout, untimeout, kick, ban, unban };

struct ModerationCommandSpec {
    ModerationAction action;
    QString name; // without "/"
    qint64 permission;
    QString glyph;
    bool takesDuration;
};

inline constexpr qint64 kAdministratorPermission = 0x40;

// The five moderation commands, in the order the list shows them.
const QList<ModerationCommandSpec>& moderationCommands();
// Those the permission bits allow: the command's own bit, or Administrator.
QList<ModerationCommandSpec> moderationCommandsFor(qint64 permissions);

// One row per bot command map with a name (one leading "/" dropped), in the maps' order.
QList<SlashCommand> botSlashCommands(const QList<Json>& botCommands);
// "/name <required> [optional]", options without a name left out.
QString botCommandUsage(const QString& name, const Json& options);
// The choices of the first string option with choices of every bot command the text names
// before its first space, that start with what follows it; none once that ends in a space.
QList<ArgSuggestion> argSuggestions(const QList<Json>& botCommands, const QString& text);

// What decides which commands a composer offers.
struct SlashCommandContext {
    bool canCreatePoll = false;
    bool isDm = false;
    qint64 permissions = 0;  // always 0 in direct messages
    QList<Json> botCommands; // empty in direct messages
};

// Every command the composer offers, in list order: /poll, /roll, /spoiler, /style, /tiphat,
// the allowed moderation commands, the kaomoji and the bots' commands.
QList<SlashCommand> availableSlashCommands(const SlashCommandContext& context);

// The commands whose name after its "/" starts with `query` (already lower case; exact on the
// names as stored, so "Echo" is not found by "e").
QList<SlashCommand> matchSlashCommands(const QList<SlashCommand>& commands, const QString& query);

// The usage of the first command whose name and a space begin `text`; empty when none.
QString slashUsageFor(const QList<SlashCommand>& commands, const QString& text);

} // namespace belmiq
