/*
 * Finds the name a member is mentioned by and condenses a member list into one comparable text.
 * mentionNameOf goes through its sources in order and takes the first that is not empty;
 * chatKnownName has the signature of its last source, the lookup by user id.
 */
#include "features/chat/utils/mention_cache.h"

#include "core/cache/cache_manager.h"
#include "core/models/channel_profile.h"

#include <algorithm>

namespace belmiq {

namespace {

// Turns an empty text into none, so that the callers move on to their next source.
std::optional<QString> nonEmptyText(const std::optional<QString>& text) {
    if (text && !text->isEmpty())
        return text;
    return std::nullopt;
}

} // namespace

std::optional<QString> mentionNameOf(const Member& member, const KnownNameLookup& knownName) {
    if (auto nickname = nonEmptyText(member.nickname))
        return nickname;
    if (member.profile) {
        if (auto display = nonEmptyText(member.profile->displayName))
            return display;
        if (!member.profile->username.isEmpty())
            return member.profile->username;
    }
    if (!member.userId.isEmpty() && knownName)
        return nonEmptyText(knownName(member.userId));
    return std::nullopt;
}

QString mentionSignature(const QList<Member>& members, const KnownNameLookup& knownName) {
    if (members.isEmpty())
        return {};
    QStringList entries;
    entries.reserve(members.size());
    // The separators keep the parts apart: without them id "ab" with name "c" would read like id
    // "a" with name "bc".
    for (const Member& member : members)
        entries << member.userId + QChar(0) + mentionNameOf(member, knownName).value_or(QString());
    // Sorted so that the same members in another order give the same signature.
    std::sort(entries.begin(), entries.end());
    return entries.join(QChar(1));
}

std::optional<QString> chatKnownName(const QString& userId) {
    // A cached user settles the answer: if both names are empty the result is none, and the
    // overlay is not asked.
    if (const std::optional<User> user = CacheManager::instance().users.get(userId)) {
        if (auto display = nonEmptyText(user->displayName))
            return display;
        return nonEmptyText(user->username);
    }
    if (const auto overlay = overlayForCurrentCommunity(userId))
        return nonEmptyText(overlay->nickname);
    return std::nullopt;
}

} // namespace belmiq
