#pragma once

#include "core/utils/json.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace belmiq {

enum class CommandOptionType { string, integer, boolean, user, channel, role, unsupported };

// The exact lower-case wire name; anything else is unsupported.
CommandOptionType commandOptionTypeFrom(const Json& value);
// "CommandOptionType." and the value's name.
QString toString(CommandOptionType type);

struct CommandChoice {
    QString name;  // shown
    QString value; // sent
};

// One option of a bot's slash command.
struct CommandOption {
    QString name;
    QString description;
    CommandOptionType type = CommandOptionType::unsupported;
    bool required = false;
    std::optional<qint64> min; // bounds of an integer option
    std::optional<qint64> max;
    QList<CommandChoice> choices;  // the fixed values of a string option
    QStringList channelTypes;      // the channel kinds a channel option takes

    // None for an option without a name. Throws JsonFormatError on a text of the wrong type.
    static std::optional<CommandOption> tryParse(const Json& json);
};

// A slash command a bot installed on a community server offers.
struct BotCommand {
    QString name;
    QString description;
    QString botId;
    QString botName;
    std::optional<QString> botIconUrl;
    QList<CommandOption> options;

    // Throws JsonFormatError on a text of the wrong type, here or in an option.
    static BotCommand fromJson(const Json& json);
    // The named commands of a list, in order; one malformed command fails the whole list.
    static QList<BotCommand> listFrom(const Json& json);

    // The options a user can fill in: every one whose type is supported.
    QList<CommandOption> inputOptions() const;
    bool needsInput() const;
    // The first string input option without choices.
    std::optional<CommandOption> firstTextOption() const;
    // False when a required option has a type this client cannot fill in.
    bool canRun() const;
    // Option values taken from the typed arguments: all of them into the first free-text
    // option, else a choice named or valued by the whole text.
    QMap<QString, QString> optionsFromArgs(const QString& args) const;
    bool needsInputFor(const QString& args) const;

    // The text after the command word, trimmed.
    static QString argsIn(const QString& composerText);
    // The commands that the composer text names after its "/", in list order.
    static QList<BotCommand> matchAll(const QList<BotCommand>& commands, const QString& composerText);
};

// "/name <required> [optional]".
QString commandSignature(const BotCommand& command);
// One line on an option: its name, then its description (or what kind of value it takes) and
// its choices or bounds.
QString optionSummary(const CommandOption& option);

} // namespace belmiq
