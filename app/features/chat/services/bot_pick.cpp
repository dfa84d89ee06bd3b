/*
 * Finds the command of the bot picked earlier, for when several bots share a command name. Both
 * the pick and the composer text are trimmed and lower-cased before they are compared.
 */
#include "features/chat/services/bot_pick.h"

namespace belmiq {

QString BotPick::name() const {
    QString text = commandText.trimmed();
    if (text.startsWith(QLatin1Char('/')))
        text.remove(0, 1);
    return text.toLower();
}

std::optional<BotCommand> rememberedChoice(const QList<BotCommand>& matching,
                                           const std::optional<BotPick>& pick, const QString& composerText) {
    if (matching.isEmpty() || !pick)
        return std::nullopt;
    const QString text = composerText.trimmed().toLower();
    const QString name = pick->name();
    const QString word = QLatin1Char('/') + name;
    // The word must end at a space or at the end of the text: with "/play" picked, "/play song"
    // passes and "/player" does not.
    if (!text.startsWith(word) || (text.size() > word.size() && text[word.size()] != QLatin1Char(' ')))
        return std::nullopt;
    if (pick->botId.isEmpty())
        return std::nullopt;
    for (const BotCommand& command : matching)
        if (command.botId == pick->botId && command.name.toLower() == name)
            return command;
    return std::nullopt;
}

} // namespace belmiq
