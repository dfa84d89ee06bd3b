#include "core/models/bot_clan_choices.h"

namespace belmiq {

namespace {

QString textOfChoice(const Json& entry, const char* key) {
    const auto it = entry.find(key);
    return it != entry.end() && it->is_string() ? jsonToQString(*it).trimmed() : QString();
}

} // namespace

BotClanChoices BotClanChoices::fromJson(const Json& json) {
    BotClanChoices result;
    if (!json.is_object())
        return result;
    const QString worn = textOfChoice(json, "worn_server_id");
    if (!worn.isEmpty())
        result.wornServerId = worn;
    const auto choices = json.find("choices");
    if (choices == json.end() || !choices->is_array())
        return result;
    for (const Json& entry : *choices) {
        if (!entry.is_object())
            continue;
        BotClanChoice choice{textOfChoice(entry, "server_id"), textOfChoice(entry, "server_name"),
                             textOfChoice(entry, "clan_tag")};
        if (choice.serverId.isEmpty() || choice.clanTag.isEmpty())
            continue;
        result.choices.append(choice);
    }
    return result;
}

} // namespace belmiq
