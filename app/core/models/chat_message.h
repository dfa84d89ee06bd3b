#pragma once

#include "core/models/attachment_ref.h"
#include "core/models/lazy.h"
#include "core/models/message.h"
#include "core/models/message_component.h"
#include "core/models/message_embed.h"
#include "core/models/replace.h"
#include "core/models/text_lookup.h"
#include "core/models/welcome_overlay.h"

#include <QDateTime>
#include <QList>
#include <QStringList>
#include <functional>
#include <optional>

namespace belmiq {

// A message as the channel chat view holds it: the server's message, the author's profile map
// and the client's send states. Embeds, component rows and the welcome overlay are read from
// the JSON the message carries the first time they are asked for.
struct ChatMessage : Message {
    std::optional<QString> attachmentKey; // an encrypted direct message's attachment key
    // A direct message's attachment as its opened body names it; with a file key, the file at
    // the address is sealed and only these bytes, once opened, are the picture or the file.
    std::optional<AttachmentRef> sealedAttachment;
    std::optional<Json> profiles;         // the author's profile map
    bool isPending = false;               // "_pending": being sent
    bool isFailed = false;                // "_failed": sending failed

    struct Changes {
        Replace<QString> attachmentUrl = {};
        std::optional<QString> content = {};
        Replace<QString> deletedAt = {};
        std::optional<bool> isFailed = {};
        std::optional<bool> isPending = {};
        std::optional<bool> isPinned = {};
        Replace<Json> profiles = {};
    };

    ChatMessage() = default;
    ChatMessage(QString id, QString channelId, QString authorId, QString content, QString createdAt);

    static ChatMessage fromJson(const Json& json);
    static ChatMessage fromMessage(const Message& message, std::optional<Json> profile);
    Json toJson() const;
    ChatMessage copyWith(const Changes& changes) const;
    QString toString() const;

    // The authors whose profile must be fetched: not deleted, without a profile map or with a
    // provisional one, and not cached; each once, in message order.
    static QStringList authorsNeedingProfile(const QList<ChatMessage>& messages,
                                             const std::function<bool(const QString&)>& isCached);

    std::optional<QDateTime> createdAtDt() const;
    const QList<MessageEmbed>& embeds() const;
    const QList<ComponentRow>& components() const;
    const std::optional<WelcomeOverlay>& welcomeOverlay() const;

    bool isDeletedUser() const;
    bool hasAttachment() const { return attachmentUrl && !attachmentUrl->isEmpty(); }
    // Throws JsonFormatError when the profile's chosen name is not a string.
    QString authorDisplayName(const TextLookup& tr) const;
    std::optional<QString> welcomeOverlayName() const;
    // Throws JsonFormatError when the profile's "avatar_url" is not a string.
    std::optional<QString> authorAvatarUrl() const;
    bool authorIsGuest() const;
    bool authorIsBot() const;

    bool operator==(const ChatMessage& other) const { return id == other.id; }

private:
    bool profileFlag(const char* key) const;

    Lazy<std::optional<QDateTime>> _createdAtDt;
    Lazy<QList<MessageEmbed>> _embeds;
    Lazy<QList<ComponentRow>> _components;
    Lazy<std::optional<WelcomeOverlay>> _welcomeOverlay;
};

} // namespace belmiq

// Nothing in a message points into the message itself, so the chat's list of 100,000 messages
// grows by moving its block as it is instead of moving each message.
Q_DECLARE_TYPEINFO(belmiq::ChatMessage, Q_RELOCATABLE_TYPE);
