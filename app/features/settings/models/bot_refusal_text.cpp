/*
 * Translates the refusal's key and fills in a bot limit; a text without the placeholder stays as
 * translated.
 */
#include "features/settings/models/bot_refusal_text.h"

#include "core/l10n/translations.h"

namespace belmiq {

QString botRefusalText(const BotRefusal& refusal, qsizetype listedBots) {
    QString text = l10n::tr(refusal.key);
    text.replace(QStringLiteral("{limit}"), QString::number(refusal.limit.value_or(qint64(listedBots))));
    return text;
}

} // namespace belmiq
