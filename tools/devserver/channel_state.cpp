/*
 * Finds channels and categories by scanning the JSON arrays, and works out who may see a channel.
 * Questions about sight come in two forms: the one taking an id finds the record and hands it to
 * the one taking a record. canView() lets holders of the manage-channels bit through at once and
 * otherwise asks viewersOf(), where no set at all means everyone and an empty set means nobody.
 */
#include "tools/devserver/channel_state.h"

#include "tools/devserver/http_helpers.h"
#include "tools/devserver/member_permissions.h"

namespace belmiq::devserver {

ChannelState ChannelState::seeded() {
    ChannelState state;
    state.channels = Json::array({
        {{"id", "c1"}, {"server_id", "s1"}, {"name", "general"}, {"type", "text"}, {"visibility", "public"},
         {"position", 0}, {"category_id", nullptr}, {"topic", ""}},
        {{"id", "c2"}, {"server_id", "s1"}, {"name", "lounge"}, {"type", "voice"}, {"visibility", "public"},
         {"position", 1}, {"category_id", nullptr}, {"topic", ""}},
    });
    return state;
}

Json* ChannelState::find(const QString& id) {
    // std::as_const picks the const overload; without it this would call itself endlessly. The
    // pointer leads into the array, so adding or removing channels may leave it dangling.
    return const_cast<Json*>(std::as_const(*this).find(id));
}

const Json* ChannelState::find(const QString& id) const {
    for (const Json& channel : channels)
        if (textMember(channel, "id") == id)
            return &channel;
    return nullptr;
}

Json* ChannelState::findCategory(const QString& id) {
    for (Json& category : categories)
        if (textMember(category, "id") == id)
            return &category;
    return nullptr;
}

std::optional<QSet<QString>> ChannelState::viewersOf(const DemoState& demo, const QString& channelId) const {
    const Json* channel = find(channelId);
    if (!channel)
        return QSet<QString>();
    return viewersOf(demo, *channel);
}

std::optional<QSet<QString>> ChannelState::viewersOf(const DemoState& demo, const Json& channel) const {
    // A thread is judged by its parent alone, so its own visibility has no say; a parent id that
    // finds no channel gives the empty set.
    const QString parent = textMember(channel, "parent_channel_id");
    if (!parent.isEmpty())
        return viewersOf(demo, parent);
    // A private or hidden channel is for the people added to it.
    if (textMember(channel, "visibility") == u"public")
        return std::nullopt;
    // value() gives a copy, so the managers and the owner added below do not end up stored in
    // privateViewers.
    QSet<QString> viewers = privateViewers.value(textMember(channel, "id"));
    viewers.insert(textMember(channel, "created_by"));
    for (auto it = demo.members.begin(); it != demo.members.end(); ++it)
        if (hasPermission(demo, QString::fromStdString(it.key()), grant::manageChannels))
            viewers.insert(QString::fromStdString(it.key()));
    for (const Json& server : demo.servers)
        if (textMember(server, "id") == demo.communityServerId)
            viewers.insert(textMember(server, "owner_id"));
    viewers.remove(QString());
    return viewers;
}

bool ChannelState::canView(const DemoState& demo, const QString& channelId, const QString& userId) const {
    const Json* channel = find(channelId);
    return channel && canView(demo, *channel, userId);
}

bool ChannelState::canView(const DemoState& demo, const Json& channel, const QString& userId) const {
    if (hasPermission(demo, userId, grant::manageChannels))
        return true;
    const std::optional<QSet<QString>> viewers = viewersOf(demo, channel);
    return !viewers || viewers->contains(userId);
}

} // namespace belmiq::devserver
