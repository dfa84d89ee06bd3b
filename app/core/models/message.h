#pragma once

#include "core/utils/json.h"

#include <QHashFunctions>
#include <QString>

#include <optional>

namespace belmiq {

// A channel message as the community server's REST answers carry it. Times are the server's
// ISO 8601 texts, unparsed.
struct Message {
    QString id;
    QString channelId;
    QString authorId; // "author_id", else "sender_id"
    QString content;  // chat markup, or an attachment placeholder for a media message
    std::optional<QString> attachmentUrl;
    std::optional<QString> editedAt;
    std::optional<QString> deletedAt;
    std::optional<QString> replyToId;
    QString createdAt;
    bool isSystem = false;
    bool isPinned = false;
    bool forwarded = false;
    std::optional<QString> welcomeUserId; // a member-join welcome names who joined
    std::optional<Json> welcomeOverlayJson;
    std::optional<Json> embedsJson;
    std::optional<Json> componentsJson;
    std::optional<QString> invokedBy; // a bot's answer to a slash command: who invoked it
    std::optional<QString> invokedCommand;

    static Message fromJson(const Json& json);
    Json toJson() const;
    QString toString() const;

    bool operator==(const Message& other) const { return id == other.id; }
};

inline size_t qHash(const Message& message, size_t seed = 0) {
    return qHash(message.id, seed);
}

} // namespace belmiq
