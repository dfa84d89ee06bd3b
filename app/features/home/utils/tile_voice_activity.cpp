/*
 * Builds the voice chip of a server's tile from the presence map, or none when there is nobody to
 * show. The user's own entries are filtered out of a copy first, and the distinct users are
 * counted from what remains.
 */
#include "features/home/utils/tile_voice_activity.h"

#include <QSet>

#include <utility>

namespace belmiq {

namespace {

// A participant's "user_id" as text; missing or null is the empty text.
QString participantUserId(const Json& entry) {
    if (!entry.is_object())
        return {};
    const auto id = entry.find("user_id");
    if (id == entry.end() || id->is_null())
        return {};
    return jsonTextForm(*id);
}

} // namespace

std::optional<TileVoiceActivity> tileVoiceActivity(const std::optional<VoicePresenceMap>& presence,
                                                   const TextMap& channelNames,
                                                   const std::optional<QString>& currentUserId, bool connectedHere) {
    if (!presence)
        return std::nullopt;
    VoicePresenceMap shown = *presence;
    if (currentUserId && !connectedHere) {
        for (auto channel = shown.begin(); channel != shown.end();) {
            channel->removeIf([&](const Json& entry) { return participantUserId(entry) == *currentUserId; });
            // Erasing gives the next valid iterator, so the loop header must not advance it.
            // Dropping emptied channels is also what lets the isEmpty test below work.
            channel = channel->isEmpty() ? shown.erase(channel) : std::next(channel);
        }
        if (shown.isEmpty())
            return std::nullopt;
    }
    // A set counts someone listed in two channels once. Entries without an id stay in the map but
    // add nothing to the count.
    QSet<QString> users;
    for (const QList<Json>& entries : std::as_const(shown))
        for (const Json& entry : entries)
            if (const QString id = participantUserId(entry); !id.isEmpty())
                users.insert(id);
    if (users.isEmpty())
        return std::nullopt;
    return TileVoiceActivity{shown, channelNames, int(users.size())};
}

} // namespace belmiq
