#include "core/models/bot_listing.h"

#include "core/l10n/translations.h"

namespace belmiq::bot_listing {

QString text(const Json& bot, const char* key) {
    if (!bot.is_object())
        return {};
    const auto found = bot.find(key);
    if (found == bot.end() || found->is_null())
        return {};
    return jsonTextForm(*found);
}

QString id(const Json& bot) {
    return text(bot, "id");
}

QString shownName(const Json& bot) {
    const QString name = text(bot, "name");
    return name.isEmpty() ? id(bot) : name;
}

qint64 integer(const Json& bot, const char* key) {
    if (!bot.is_object())
        return 0;
    const auto found = bot.find(key);
    if (found == bot.end() || !found->is_number())
        return 0;
    return jsonLooseInt(*found).value_or(0);
}

QList<Json> objectsOf(const Json& reply, const char* key) {
    QList<Json> objects;
    if (!reply.is_object() || !reply.contains(key) || !reply[key].is_array())
        return objects;
    for (const Json& entry : reply[key])
        if (entry.is_object() && !entry.empty())
            objects << entry;
    return objects;
}

QString serverCountLabel(const Json& bot) {
    const qint64 count = integer(bot, "server_count");
    if (count < 1)
        return l10n::tr(QStringLiteral("bot_server_count_none"));
    if (count == 1)
        return l10n::tr(QStringLiteral("bot_server_count_one"));
    return l10n::trArgs(QStringLiteral("bot_server_count"),
                        {{QStringLiteral("count"), QString::number(count)}});
}

} // namespace belmiq::bot_listing
