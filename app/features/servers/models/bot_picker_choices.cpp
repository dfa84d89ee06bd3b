/*
 * Merges the user's bots with the public ones and filters a list by a typed query, keeping the
 * order received.
 */
#include "features/servers/models/bot_picker_choices.h"

#include "core/models/bot_listing.h"

namespace belmiq {

BotPickerChoices botPickerChoices(const QList<Json>& mine, const QList<Json>& publicBots) {
    BotPickerChoices choices;
    for (const Json& bot : mine) {
        const QString id = bot_listing::id(bot);
        // An empty id is left out; otherwise one own bot without an id would hide all public bots
        // without one.
        if (!id.isEmpty())
            choices.ownIds.insert(id);
    }
    choices.bots = mine;
    for (const Json& bot : publicBots)
        if (!choices.ownIds.contains(bot_listing::id(bot)))
            choices.bots << bot;
    return choices;
}

QList<Json> matchingBots(const QList<Json>& bots, const QString& query) {
    const QString wanted = query.trimmed().toLower();
    if (wanted.isEmpty())
        return bots;
    QList<Json> matching;
    for (const Json& bot : bots)
        if (bot_listing::text(bot, "name").toLower().contains(wanted) ||
            bot_listing::text(bot, "description").toLower().contains(wanted))
            matching << bot;
    return matching;
}

} // namespace belmiq
