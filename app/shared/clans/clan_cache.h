#pragma once

#include "core/utils/json.h"
#include "shared/clans/clan_tag.h"

#include <QString>

#include <optional>

namespace belmiq {

// Who wears which clan tag, as the profiles read so far tell. A profile that carries `clan_tag`
// (null included) replaces its user's entry, so null means "wears none"; a profile without the
// key leaves what is known. Sign-out keeps the entries: a tag is public, and the next account
// sees the same people.
void rememberClan(const QString& userId, const Json& profile);
// The tag the user is known to wear; none for no id, an unknown user or one who wears none.
std::optional<ClanTag> clanOf(const std::optional<QString>& userId);
// The tag a profile record says its user wears when it has `clan_tag` (null included; the cache
// is left alone), else what is known of the user.
std::optional<ClanTag> clanFor(const QString& userId, const Json* profile);
// The tag shown next to a member's name: a bot's comes only from the bot clan lookup.
std::optional<ClanTag> clanForMember(const QString& userId, const Json* profile, bool isBot);

} // namespace belmiq
