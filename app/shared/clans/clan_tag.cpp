/*
 * Reads a clan tag out of a profile's JSON, treating missing or non-text members as empty strings.
 */
#include "shared/clans/clan_tag.h"

#include <QRegularExpression>

namespace belmiq {

namespace {

QString textMember(const Json& object, const char* key) {
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? jsonToQString(*found) : QString();
}

} // namespace

bool isValidClanTag(const QString& text) {
    // "\\z" matches only at the very end, while "$" would also let "AB1" plus a trailing newline
    // through.
    static const QRegularExpression rule(QStringLiteral("^[A-Z0-9]{3}\\z"));
    return rule.match(text).hasMatch();
}

std::optional<ClanTag> ClanTag::fromProfile(const Json& profile) {
    if (!profile.is_object())
        return std::nullopt;
    const QString tag = textMember(profile, "clan_tag");
    if (!isValidClanTag(tag))
        return std::nullopt;
    return ClanTag{tag, textMember(profile, "clan_server_id"), textMember(profile, "clan_server_name")};
}

} // namespace belmiq
