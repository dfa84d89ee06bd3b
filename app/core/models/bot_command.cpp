#include "core/models/bot_command.h"

#include "core/models/record_reading.h"

#include <algorithm>
#include <utility>

namespace belmiq {

namespace {

constexpr std::pair<CommandOptionType, const char*> optionTypeNames[] = {
    {CommandOptionType::string, "string"},   {CommandOptionType::integer, "integer"},
    {CommandOptionType::boolean, "boolean"}, {CommandOptionType::user, "user"},
    {CommandOptionType::channel, "channel"}, {CommandOptionType::role, "role"},
    {CommandOptionType::unsupported, "unsupported"},
};

std::optional<CommandChoice> choiceFrom(const Json& json) {
    const JsonReader r(json);
    const Json* value = r.find("value");
    if (!value)
        return std::nullopt;
    const QString text = jsonTextForm(*value);
    return CommandChoice{r.optText("name").value_or(text), text};
}

QStringList nonEmptyTexts(const JsonReader& r, const char* key) {
    QStringList texts;
    const Json* list = r.find(key);
    if (!list || !list->is_array())
        return texts;
    for (const Json& element : *list) {
        if (element.is_string() && !element.get_ref<const std::string&>().empty())
            texts.append(jsonToQString(element));
    }
    return texts;
}

qsizetype firstSpace(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isSpace())
            return i;
    }
    return -1;
}

QString withoutLeadingSpace(const QString& text) {
    qsizetype start = 0;
    while (start < text.size() && text[start].isSpace())
        ++start;
    return text.mid(start);
}

QString typeNoun(const CommandOption& option) {
    switch (option.type) {
    case CommandOptionType::integer:
        return QStringLiteral("number");
    case CommandOptionType::boolean:
        return QStringLiteral("yes or no");
    case CommandOptionType::user:
        return QStringLiteral("somebody here");
    case CommandOptionType::channel:
        return option.channelTypes.size() == 1 ? "a " + option.channelTypes.front() + " channel"
                                               : QStringLiteral("a channel");
    case CommandOptionType::role:
        return QStringLiteral("a role");
    case CommandOptionType::string:
    case CommandOptionType::unsupported:
        break;
    }
    return {};
}

QString constraint(const CommandOption& option) {
    if (!option.choices.isEmpty()) {
        QStringList names;
        for (const CommandChoice& choice : option.choices)
            names.append(choice.name);
        return "one of " + names.join(QStringLiteral(", "));
    }
    if (option.type != CommandOptionType::integer)
        return {};
    if (option.min && option.max)
        return QString::number(*option.min) + " to " + QString::number(*option.max);
    if (option.min)
        return QString::number(*option.min) + " or more";
    if (option.max)
        return "up to " + QString::number(*option.max);
    return {};
}

} // namespace

CommandOptionType commandOptionTypeFrom(const Json& value) {
    if (!value.is_string())
        return CommandOptionType::unsupported;
    const QString name = jsonToQString(value);
    for (const auto& [type, wireName] : optionTypeNames) {
        if (type != CommandOptionType::unsupported && name == wireName)
            return type;
    }
    return CommandOptionType::unsupported;
}

QString toString(CommandOptionType type) {
    for (const auto& [known, name] : optionTypeNames) {
        if (known == type)
            return QStringLiteral("CommandOptionType.") + name;
    }
    return {};
}

std::optional<CommandOption> CommandOption::tryParse(const Json& json) {
    const JsonReader r(json);
    CommandOption option;
    option.name = r.text("name");
    option.description = r.text("description");
    option.type = commandOptionTypeFrom(rawMember(r, "type"));
    option.required = r.boolean("required");
    option.min = r.looseInt("min");
    option.max = r.looseInt("max");
    option.choices = keptElements<CommandChoice>(r, "choices", choiceFrom);
    option.channelTypes = nonEmptyTexts(r, "channel_types");
    if (option.name.isEmpty())
        return std::nullopt;
    return option;
}

BotCommand BotCommand::fromJson(const Json& json) {
    const JsonReader r(json);
    BotCommand command;
    command.name = r.text("name");
    command.description = r.text("description");
    command.botId = r.text("bot_id");
    command.botName = r.text("bot_name");
    command.botIconUrl = r.optText("bot_icon_url");
    command.options = keptElements<CommandOption>(r, "options", &CommandOption::tryParse);
    return command;
}

QList<BotCommand> BotCommand::listFrom(const Json& json) {
    QList<BotCommand> commands;
    if (!json.is_array())
        return commands;
    for (const Json& element : json) {
        if (!element.is_object())
            continue;
        BotCommand command = fromJson(element);
        if (!command.name.isEmpty())
            commands.append(std::move(command));
    }
    return commands;
}

QList<CommandOption> BotCommand::inputOptions() const {
    QList<CommandOption> input;
    for (const CommandOption& option : options) {
        if (option.type != CommandOptionType::unsupported)
            input.append(option);
    }
    return input;
}

bool BotCommand::needsInput() const {
    const auto input = inputOptions();
    return std::any_of(input.begin(), input.end(), [](const CommandOption& option) { return option.required; });
}

std::optional<CommandOption> BotCommand::firstTextOption() const {
    for (const CommandOption& option : inputOptions()) {
        if (option.type == CommandOptionType::string && option.choices.isEmpty())
            return option;
    }
    return std::nullopt;
}

bool BotCommand::canRun() const {
    return std::none_of(options.begin(), options.end(), [](const CommandOption& option) {
        return option.required && option.type == CommandOptionType::unsupported;
    });
}

QMap<QString, QString> BotCommand::optionsFromArgs(const QString& args) const {
    const QString text = args.trimmed();
    if (text.isEmpty())
        return {};
    if (const auto textOption = firstTextOption())
        return {{textOption->name, text}};
    const QString lower = text.toLower();
    for (const CommandOption& option : inputOptions()) {
        if (option.type != CommandOptionType::string)
            continue;
        for (const CommandChoice& choice : option.choices) {
            if (choice.value.toLower() == lower || choice.name.toLower() == lower)
                return {{option.name, choice.value}};
        }
    }
    return {};
}

bool BotCommand::needsInputFor(const QString& args) const {
    if (!needsInput())
        return false;
    const auto filled = optionsFromArgs(args);
    const auto input = inputOptions();
    return std::any_of(input.begin(), input.end(), [&filled](const CommandOption& option) {
        return option.required && !filled.contains(option.name);
    });
}

QString BotCommand::argsIn(const QString& composerText) {
    const QString text = withoutLeadingSpace(composerText);
    const qsizetype space = firstSpace(text);
    return space < 0 ? QString() : text.mid(space).trimmed();
}

QList<BotCommand> BotCommand::matchAll(const QList<BotCommand>& commands, const QString& composerText) {
    const QString text = withoutLeadingSpace(composerText);
    if (!text.startsWith(u'/') || text.size() < 2)
        return {};
    const QString afterSlash = text.mid(1);
    const QString word = afterSlash.left(firstSpace(afterSlash)).toLower();
    if (word.isEmpty())
        return {};
    QList<BotCommand> matches;
    for (const BotCommand& command : commands) {
        if (command.name.toLower() == word)
            matches.append(command);
    }
    return matches;
}

QString commandSignature(const BotCommand& command) {
    QString signature = "/" + command.name;
    for (const CommandOption& option : command.options)
        signature += option.required ? " <" + option.name + ">" : " [" + option.name + "]";
    return signature;
}

QString optionSummary(const CommandOption& option) {
    QStringList parts;
    const QString description = option.description.trimmed();
    for (const QString& part : {description.isEmpty() ? typeNoun(option) : description, constraint(option)}) {
        if (!part.isEmpty())
            parts.append(part);
    }
    return parts.isEmpty() ? option.name : option.name + ": " + parts.join(QStringLiteral(", "));
}

} // namespace belmiq
