/*
 * Derives what a voice room shows for bots from the server's member list: maps from voice identity
 * to name and to avatar, and a generic name for a bot identity. Members that are not bots, or have
 * no user id, are skipped.
 */
#include "features/voice/bot_voice_identity.h"

namespace belmiq {

namespace {

QString botVoiceKey(const Member& member) {
    return QLatin1String(kBotVoiceIdentityPrefix) + member.userId;
}

bool isVoiceBot(const Member& member) {
    return member.isBot && !member.userId.isEmpty();
}

} // namespace

QHash<QString, QString> botVoiceNames(const QList<Member>& members) {
    QHash<QString, QString> names;
    for (const Member& member : members) {
        if (!isVoiceBot(member))
            continue;
        QString name;
        if (member.nickname && !member.nickname->isEmpty())
            name = *member.nickname;
        else if (member.profile && member.profile->displayName)
            name = *member.profile->displayName; // an empty display name still counts as given
        else if (member.profile && !member.profile->username.isEmpty())
            name = member.profile->username;
        else
            name = QStringLiteral("User");
        // If two entries share a user id, the later one wins.
        names.insert(botVoiceKey(member), name);
    }
    return names;
}

QHash<QString, QString> botVoiceAvatars(const QList<Member>& members,
                                        const std::function<QString(const QString&)>& resolve) {
    QHash<QString, QString> avatars;
    for (const Member& member : members) {
        if (!isVoiceBot(member))
            continue;
        // Only the membership's own avatar goes through `resolve`; the profile's is used as it
        // stands.
        QString avatar;
        if (member.avatarUrl && !member.avatarUrl->isEmpty())
            avatar = resolve(*member.avatarUrl);
        else if (member.profile && member.profile->avatarUrl)
            avatar = *member.profile->avatarUrl;
        // A bot without an avatar gets no entry, so a lookup can tell it from one that has a
        // picture.
        if (!avatar.isEmpty())
            avatars.insert(botVoiceKey(member), avatar);
    }
    return avatars;
}

// The 4 is the length of the prefix: "bot:" alone gives none, "bot:7" gives "Bot".
std::optional<QString> botFallbackName(const QString& identity) {
    if (identity.startsWith(QLatin1String(kBotVoiceIdentityPrefix)) && identity.size() > 4)
        return QStringLiteral("Bot");
    return std::nullopt;
}

} // namespace belmiq
