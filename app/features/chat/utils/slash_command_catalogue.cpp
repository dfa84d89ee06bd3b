/*
 * Builds the composer's command list and answers questions about what is being typed.
 * availableSlashCommands joins the built-in, moderation, kaomoji and bot rows into one list;
 * matchSlashCommands and slashUsageFor then work on such a list. argSuggestions goes back to the
 * bots' raw maps instead, because the rows keep no option data. Text in those maps is read through
 * slashText, so a missing or wrongly typed member arrives as an empty string and is handled as
 * absent.
 */
#include "features/chat/utils/slash_command_catalogue.h"

#include "core/l10n/translations.h"
#include "core/utils/text/kaomoji.h"

#include <QSet>

namespace belmiq {

namespace {

// A text member of a command map; empty when absent or of another type.
QString slashText(const Json& map, const char* key) {
    if (!map.is_object())
        return {};
    const auto found = map.find(key);
    return found != map.end() && found->is_string() ? jsonToQString(*found) : QString();
}

QString withoutLeadingSlash(QString name) {
    if (name.startsWith(u'/'))
        name.remove(0, 1);
    return name;
}

// The word is the stem of the name and of both translation keys: "roll" gives "/roll",
// "cmd_roll_desc" and "cmd_roll_usage".
SlashCommand builtInCommand(const QString& word, const QString& glyph) {
    return {u'/' + word,
            l10n::tr(QStringLiteral("cmd_") + word + QStringLiteral("_desc")),
            l10n::tr(QStringLiteral("cmd_") + word + QStringLiteral("_usage")),
            glyph,
            std::nullopt,
            false,
            std::nullopt};
}

} // namespace

const QList<ModerationCommandSpec>& moderationCommands() {
    static const QList<ModerationCommandSpec> table = {
        {ModerationAction::timeout, QStringLiteral("timeout"), 0x40000, QStringLiteral("⏱️"), true},
        {ModerationAction::untimeout, QStringLiteral("untimeout"), 0x40000, QStringLiteral("⏹️"), false},
        {ModerationAction::kick, QStringLiteral("kick"), 0x20, QStringLiteral("👢"), false},
        {ModerationAction::ban, QStringLiteral("ban"), 0x20, QStringLiteral("🔨"), false},
        {ModerationAction::unban, QStringLiteral("unban"), 0x20, QStringLiteral("🔓"), false},
    };
    return table;
}

QList<ModerationCommandSpec> moderationCommandsFor(qint64 permissions) {
    QList<ModerationCommandSpec> allowed;
    // The table's order is kept. Permissions of 0x20 give kick, ban and unban; 0x40 alone gives
    // all five.
    for (const ModerationCommandSpec& spec : moderationCommands())
        if ((permissions & kAdministratorPermission) || (permissions & spec.permission))
            allowed.append(spec);
    return allowed;
}

QString botCommandUsage(const QString& name, const Json& options) {
    QStringList parts{u'/' + name};
    if (options.is_array()) {
        for (const Json& option : options) {
            // An option that is not an object also yields an empty name here, so it is skipped
            // before its members are looked up.
            const QString optionName = slashText(option, "name");
            if (optionName.isEmpty())
                continue;
            const auto required = option.find("required");
            // A "required" that is missing or not a boolean counts as optional. With a required
            // "song" and an optional "volume", "play" becomes "/play <song> [volume]".
            const bool isRequired =
                required != option.end() && required->is_boolean() && required->get<bool>();
            parts << (isRequired ? u'<' + optionName + u'>' : u'[' + optionName + u']');
        }
    }
    return parts.join(u' ');
}

QList<SlashCommand> botSlashCommands(const QList<Json>& botCommands) {
    QList<SlashCommand> rows;
    for (const Json& map : botCommands) {
        const QString name = withoutLeadingSlash(slashText(map, "name"));
        if (name.isEmpty())
            continue;
        const QString botName = slashText(map, "bot_name");
        const QString icon = slashText(map, "bot_icon_url");
        const QString botId = slashText(map, "bot_id");
        QString description = slashText(map, "description");
        // The name stands in before the bot's name is put in front, so a bot "Helper" with an
        // undescribed "play" reads "Helper · play".
        if (description.isEmpty())
            description = name;
        if (!botName.isEmpty())
            description = botName + QStringLiteral(" · ") + description;
        const auto options = map.find("options");
        // Missing options are passed as a null Json, which is not an array, so the usage is then
        // just the name.
        rows.append({u'/' + name, description,
                     botCommandUsage(name, options != map.end() ? *options : Json()), QStringLiteral("🤖"),
                     icon.isEmpty() ? std::nullopt : std::optional(icon), true,
                     botId.isEmpty() ? std::nullopt : std::optional(botId)});
    }
    return rows;
}

QList<ArgSuggestion> argSuggestions(const QList<Json>& botCommands, const QString& text) {
    const qsizetype space = text.indexOf(u' ');
    if (!text.startsWith(u'/') || space < 0)
        return {};
    // For "/play Ro" the space is at 5, so the command is "play" and the rest is "Ro", lowered to
    // "ro" for the comparison.
    const QString command = text.mid(1, space - 1).trimmed().toLower();
    const QString rest = text.mid(space + 1);
    if (command.isEmpty() || (!rest.isEmpty() && rest.back().isSpace()))
        return {};
    const QString query = rest.trimmed().toLower();
    QList<ArgSuggestion> suggestions;
    QSet<QString> seen;
    for (const Json& map : botCommands) {
        if (slashText(map, "name").toLower() != command)
            continue;
        const auto options = map.find("options");
        if (options == map.end() || !options->is_array())
            continue;
        // Points into `botCommands`, which stays unchanged while the pointer is used.
        const Json* chosen = nullptr;
        for (const Json& option : *options) {
            if (!option.is_object())
                continue;
            // An option without a type counts as a string; one whose type is not text gets an
            // empty type and is passed over.
            const QString type =
                option.contains("type") ? slashText(option, "type") : QStringLiteral("string");
            const auto choices = option.find("choices");
            if (type == QLatin1String("string") && choices != option.end() && choices->is_array() &&
                !choices->empty()) {
                chosen = &option;
                break;
            }
        }
        if (!chosen)
            continue;
        const QString optionName = slashText(*chosen, "name");
        for (const Json& choice : (*chosen)["choices"]) {
            QString label = slashText(choice, "name");
            // Label and value fill in for each other, so a choice needs just one of them as text.
            // A choice named "Low" with the number 1 as its value ends up with "Low" for both.
            if (label.isEmpty())
                label = slashText(choice, "value");
            QString value = slashText(choice, "value");
            if (value.isEmpty())
                value = label;
            if (label.isEmpty() || value.isEmpty())
                continue;
            if (!query.isEmpty() && !label.toLower().startsWith(query) && !value.toLower().startsWith(query))
                continue;
            // Two bots may share a command name. The same value for the same option is offered
            // once, with the label met first.
            const QString key = optionName + u':' + value;
            if (seen.contains(key))
                continue;
            seen.insert(key);
            suggestions.append({label, optionName});
        }
    }
    return suggestions;
}

QList<SlashCommand> availableSlashCommands(const SlashCommandContext& context) {
    QList<SlashCommand> commands;
    if (context.canCreatePoll)
        commands.append(builtInCommand(QStringLiteral("poll"), QStringLiteral("📊")));
    commands.append(builtInCommand(QStringLiteral("roll"), QStringLiteral("🎲")));
    commands.append(builtInCommand(QStringLiteral("spoiler"), QStringLiteral("🙈")));
    commands.append(builtInCommand(QStringLiteral("style"), QStringLiteral("❓")));
    // In a direct message the tip-hat and moderation rows are left out whatever the permissions
    // say.
    if (!context.isDm) {
        commands.append({QStringLiteral("/tiphat"),
                         QStringLiteral("Tip your hat to the channel, or to someone specific."),
                         QStringLiteral("/tiphat [@member]"), QStringLiteral("🏆"), std::nullopt, false,
                         std::nullopt});
        for (const ModerationCommandSpec& spec : moderationCommandsFor(context.permissions))
            commands.append(builtInCommand(spec.name, spec.glyph));
    }
    for (const Kaomoji::Entry& kaomoji : Kaomoji::all())
        commands.append({u'/' + kaomoji.name, kaomoji.text, u'/' + kaomoji.name, QStringLiteral("😊"),
                         std::nullopt, false, std::nullopt});
    commands.append(botSlashCommands(context.botCommands));
    return commands;
}

QList<SlashCommand> matchSlashCommands(const QList<SlashCommand>& commands, const QString& query) {
    QList<SlashCommand> matches;
    // `sliced` needs a position inside the string, so the minimum keeps an empty name valid. An
    // empty query matches every command.
    for (const SlashCommand& command : commands)
        if (QStringView(command.name).sliced(std::min<qsizetype>(1, command.name.size())).startsWith(query))
            matches.append(command);
    return matches;
}

QString slashUsageFor(const QList<SlashCommand>& commands, const QString& text) {
    // The space ends the name, so "/banner x" does not pick up the usage of "/ban".
    for (const SlashCommand& command : commands)
        if (text.startsWith(command.name + u' '))
            return command.usage;
    return {};
}

} // namespace belmiq
