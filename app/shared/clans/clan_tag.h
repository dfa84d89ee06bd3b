#pragma once

#include "core/utils/json.h"

#include <QString>

#include <optional>

namespace belmiq {

// A worn clan tag: three characters A-Z or 0-9, with the id and name of the community whose tag
// it is (each empty when the source did not give it).
struct ClanTag {
    QString tag;
    QString serverId;
    QString serverName;

    // None unless `clan_tag` is a valid tag; the community fields are taken when they are text.
    static std::optional<ClanTag> fromProfile(const Json& profile);

    bool operator==(const ClanTag&) const = default;
};

// Exactly three upper-case letters A-Z or digits, nothing else.
bool isValidClanTag(const QString& text);

} // namespace belmiq
