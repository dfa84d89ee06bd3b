/*
 * Converts channel messages between the server's JSON and the record. Embeds, components and the
 * welcome overlay stay JSON here, and turning them into typed parts is left to readers such as
 * MessageEmbed::listFrom and ComponentRow::listFrom. A message's times are carried as texts and
 * never parsed.
 */
#include "core/models/message.h"

#include "core/models/record_reading.h"

namespace belmiq {

Message Message::fromJson(const Json& json) {
    const JsonReader r(json);
    Message message;
    message.id = r.text("id");
    message.channelId = r.text("channel_id");
    // Either key may name the author, and "author_id" wins when both are there. toJson writes the
    // result as "author_id" whichever one it came from.
    message.authorId = r.has("author_id") ? r.text("author_id") : r.text("sender_id");
    message.content = r.text("content");
    message.attachmentUrl = r.optText("attachment_url");
    message.editedAt = r.optText("edited_at");
    message.deletedAt = r.optText("deleted_at");
    message.replyToId = r.optText("reply_to_id");
    message.createdAt = r.text("created_at");
    message.isSystem = r.boolean("is_system");
    message.isPinned = r.boolean("is_pinned");
    message.forwarded = r.boolean("forwarded");
    message.welcomeUserId = r.optText("welcome_user_id");
    message.welcomeOverlayJson = jsonMember(r, "welcome_overlay");
    message.embedsJson = jsonMember(r, "embeds");
    message.componentsJson = jsonMember(r, "components");
    message.invokedBy = r.optText("invoked_by");
    message.invokedCommand = r.optText("invoked_command");
    return message;
}

Json Message::toJson() const {
    Json json = {
        {"id", id},
        {"channel_id", channelId},
        {"author_id", authorId},
        {"content", content},
        {"attachment_url", nullable(attachmentUrl)},
        {"edited_at", nullable(editedAt)},
        {"deleted_at", nullable(deletedAt)},
        {"reply_to_id", nullable(replyToId)},
        {"created_at", createdAt},
        {"forwarded", forwarded},
    };
    // These four keys are left out when unset, unlike the nullable members above, whose keys are
    // present in every written message. Code reading this JSON must accept both forms.
    putIfSet(json, "embeds", embedsJson);
    putIfSet(json, "components", componentsJson);
    putIfSet(json, "invoked_by", invokedBy);
    putIfSet(json, "invoked_command", invokedCommand);
    return json;
}

QString Message::toString() const {
    return QStringLiteral("Message(id: %1, channelId: %2)").arg(id, channelId);
}

} // namespace belmiq
