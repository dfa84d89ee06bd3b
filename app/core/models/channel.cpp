#include "core/models/channel.h"

#include "core/models/record_reading.h"

namespace belmiq {

Channel Channel::fromJson(const Json& json) {
    const JsonReader r(json);
    Channel channel;
    channel.id = r.text("id");
    channel.categoryId = r.optText("category_id");
    channel.name = r.text("name");
    channel.type = r.text("type", channel.type);
    channel.visibility = r.text("visibility", channel.visibility);
    channel.position = r.integer("position");
    channel.createdAt = r.optText("created_at");
    channel.hasAccess = r.optBool("has_access");
    channel.topic = r.text("topic");
    channel.parentChannelId = r.optText("parent_channel_id");
    channel.threadStarterMessageId = r.optText("thread_starter_message_id");
    channel.threadCreatorId = r.optText("thread_creator_id");
    channel.lastActivityAt = r.optText("last_activity_at");
    channel.isPinned = r.optBool("is_pinned").value_or(true);
    channel.isArchived = r.optBool("is_archived").value_or(false);
    channel.gameDmUserId = r.optText("game_dm_user_id");
    return channel;
}

Json Channel::toJson() const {
    Json json = {
        {"id", id},
        {"category_id", nullable(categoryId)},
        {"name", name},
        {"type", type},
        {"visibility", visibility},
        {"position", position},
        {"created_at", nullable(createdAt)},
        {"topic", topic},
    };
    putIfSet(json, "has_access", hasAccess);
    putIfSet(json, "parent_channel_id", parentChannelId);
    putIfSet(json, "thread_starter_message_id", threadStarterMessageId);
    putIfSet(json, "thread_creator_id", threadCreatorId);
    putIfSet(json, "last_activity_at", lastActivityAt);
    if (parentChannelId) {
        json["is_pinned"] = isPinned;
        json["is_archived"] = isArchived;
    }
    putIfSet(json, "game_dm_user_id", gameDmUserId);
    return json;
}

Channel Channel::copyWith(const std::optional<QString>& newCategoryId, qint64 newPosition) const {
    Channel copy = *this;
    copy.categoryId = newCategoryId;
    copy.position = newPosition;
    return copy;
}

QString Channel::toString() const {
    return QStringLiteral("Channel(id: %1, name: %2, type: %3)").arg(id, name, type);
}

} // namespace belmiq
