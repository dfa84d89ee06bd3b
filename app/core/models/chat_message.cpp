#include "core/models/chat_message.h"

#include "core/models/channel_profile.h"
#include "core/models/record_reading.h"

namespace belmiq {

namespace {

const Json* profileMember(const std::optional<Json>& profiles, const char* key) {
    if (!profiles || !profiles->is_object())
        return nullptr;
    const auto it = profiles->find(key);
    return it == profiles->end() || it->is_null() ? nullptr : &*it;
}

} // namespace

ChatMessage::ChatMessage(QString id, QString channelId, QString authorId, QString content, QString createdAt) {
    this->id = std::move(id);
    this->channelId = std::move(channelId);
    this->authorId = std::move(authorId);
    this->content = std::move(content);
    this->createdAt = std::move(createdAt);
}

ChatMessage ChatMessage::fromJson(const Json& json) {
    const JsonReader r(json);
    ChatMessage message = fromMessage(Message::fromJson(json), std::nullopt);
    message.attachmentKey = r.optText("attachment_key");
    if (const auto profiles = r.object("profiles"))
        message.profiles = profiles->json();
    message.isPending = r.boolean("_pending");
    message.isFailed = r.boolean("_failed");
    return message;
}

ChatMessage ChatMessage::fromMessage(const Message& message, std::optional<Json> profile) {
    ChatMessage chat;
    static_cast<Message&>(chat) = message;
    chat.profiles = std::move(profile);
    return chat;
}

Json ChatMessage::toJson() const {
    Json json = {{"id", id}, {"channel_id", channelId}, {"author_id", authorId}, {"content", content}};
    putIfSet(json, "attachment_key", attachmentKey);
    json["attachment_url"] = nullable(attachmentUrl);
    json["edited_at"] = nullable(editedAt);
    json["deleted_at"] = nullable(deletedAt);
    json["reply_to_id"] = nullable(replyToId);
    json["created_at"] = createdAt;
    putIfSet(json, "profiles", profiles);
    putTrue(json, "_pending", isPending);
    putTrue(json, "_failed", isFailed);
    putTrue(json, "is_system", isSystem);
    putTrue(json, "is_pinned", isPinned);
    putTrue(json, "forwarded", forwarded);
    putIfSet(json, "welcome_user_id", welcomeUserId);
    putIfSet(json, "invoked_by", invokedBy);
    putIfSet(json, "invoked_command", invokedCommand);
    putIfSet(json, "welcome_overlay", welcomeOverlayJson);
    putIfSet(json, "embeds", embedsJson);
    putIfSet(json, "components", componentsJson);
    return json;
}

ChatMessage ChatMessage::copyWith(const Changes& changes) const {
    ChatMessage copy = *this;
    changes.attachmentUrl.applyTo(copy.attachmentUrl);
    keepOrSet(copy.content, changes.content);
    changes.deletedAt.applyTo(copy.deletedAt);
    keepOrSet(copy.isFailed, changes.isFailed);
    keepOrSet(copy.isPending, changes.isPending);
    keepOrSet(copy.isPinned, changes.isPinned);
    changes.profiles.applyTo(copy.profiles);
    return copy;
}

QString ChatMessage::toString() const {
    return QStringLiteral("ChatMessage(id: %1, channelId: %2)").arg(id, channelId);
}

QStringList ChatMessage::authorsNeedingProfile(const QList<ChatMessage>& messages,
                                               const std::function<bool(const QString&)>& isCached) {
    QStringList authors;
    for (const ChatMessage& message : messages) {
        if (message.authorId.isEmpty() || message.isDeletedUser() || authors.contains(message.authorId))
            continue;
        const bool needsProfile = !message.profiles || isProvisionalProfileMap(*message.profiles);
        if (needsProfile && !isCached(message.authorId))
            authors.append(message.authorId);
    }
    return authors;
}

std::optional<QDateTime> ChatMessage::createdAtDt() const {
    return _createdAtDt.get([this] { return parseIsoTime(createdAt); });
}

const QList<MessageEmbed>& ChatMessage::embeds() const {
    return _embeds.get([this] { return MessageEmbed::listFrom(embedsJson.value_or(Json())); });
}

const QList<ComponentRow>& ChatMessage::components() const {
    return _components.get([this] { return ComponentRow::listFrom(componentsJson.value_or(Json())); });
}

const std::optional<WelcomeOverlay>& ChatMessage::welcomeOverlay() const {
    return _welcomeOverlay.get([this] { return WelcomeOverlay::tryParse(welcomeOverlayJson.value_or(Json())); });
}

bool ChatMessage::profileFlag(const char* key) const {
    const Json* value = profileMember(profiles, key);
    return value && value->is_boolean() && value->get<bool>();
}

bool ChatMessage::isDeletedUser() const {
    return profileFlag("_deleted");
}

QString ChatMessage::authorDisplayName(const TextLookup& tr) const {
    if (isDeletedUser())
        return tr(QStringLiteral("deleted_user"));
    const Json* name = profileMember(profiles, "display_name");
    if (!name)
        name = profileMember(profiles, "username");
    return name ? jsonToQString(*name) : tr(QStringLiteral("anonymous"));
}

std::optional<QString> ChatMessage::welcomeOverlayName() const {
    if (!welcomeOverlayJson || !welcomeOverlayJson->is_object())
        return std::nullopt;
    const JsonReader overlay(*welcomeOverlayJson);
    for (const char* key : {"text", "name"}) {
        if (const auto text = overlay.nonEmptyText(key); !isBlank(text))
            return text;
    }
    return std::nullopt;
}

std::optional<QString> ChatMessage::authorAvatarUrl() const {
    const Json* avatar = profileMember(profiles, "avatar_url");
    if (isDeletedUser() || !avatar)
        return std::nullopt;
    return jsonToQString(*avatar);
}

bool ChatMessage::authorIsGuest() const {
    return profileFlag("is_guest");
}

bool ChatMessage::authorIsBot() const {
    return profileFlag("is_bot");
}

} // namespace belmiq
