/*
 * Builds a channel's presence list from the seats; the ids are sorted because QHash has no fixed
 * order, and an empty channel gives an empty array.
 */
#include "tools/devserver/voice_state.h"

#include <QStringList>

namespace belmiq::devserver {

Json VoiceState::usersIn(const QString& channelId) const {
    QStringList userIds;
    for (auto it = seats.cbegin(); it != seats.cend(); ++it)
        if (it->channelId == channelId)
            userIds << it.key();
    userIds.sort();
    Json users = Json::array();
    for (const QString& userId : userIds)
        users.push_back(seats[userId].user);
    return users;
}

} // namespace belmiq::devserver
