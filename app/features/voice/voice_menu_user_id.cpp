/*
 * Picks and cleans the id for a voice member's menu: a blank mapped id with identity "bot:42"
 * gives "42".
 */
#include "features/voice/voice_menu_user_id.h"

namespace belmiq {

std::optional<QString> voiceMenuUserId(const std::optional<QString>& mappedId, const QString& identity) {
    QString id = mappedId.value_or(QString()).trimmed();
    if (id.isEmpty())
        id = identity.trimmed();
    if (id.isEmpty())
        return std::nullopt;
    if (id.startsWith(QLatin1String("bot:")))
        id = id.mid(4);
    return id;
}

} // namespace belmiq
