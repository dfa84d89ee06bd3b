#pragma once

#include "core/utils/json.h"

#include <QHashFunctions>
#include <QString>

#include <optional>

namespace belmiq {

// A text, voice or game channel of a community server; a thread is a channel with a parent.
struct Channel {
    QString id;
    std::optional<QString> categoryId;
    QString name;
    QString type = QStringLiteral("text"); // "text", "voice" or "game"
    QString visibility = QStringLiteral("public");
    qint64 position = 0; // order within its category
    std::optional<QString> createdAt;
    std::optional<bool> hasAccess; // as the server reports it for the signed-in member
    QString topic;
    // Threads only.
    std::optional<QString> parentChannelId;
    std::optional<QString> threadStarterMessageId;
    std::optional<QString> threadCreatorId;
    std::optional<QString> lastActivityAt;
    bool isPinned = true;
    bool isArchived = false;
    // Game channels: the game master's user id.
    std::optional<QString> gameDmUserId;

    static Channel fromJson(const Json& json);
    Json toJson() const;
    Channel copyWith(const std::optional<QString>& newCategoryId, qint64 newPosition) const;
    QString toString() const;

    bool isVoice() const { return type == u"voice"; }
    bool isText() const { return type == u"text"; }
    bool isGame() const { return type == u"game"; }
    // Whether `userId` is the game master of this game channel.
    bool isDm(const QString& userId) const { return gameDmUserId && *gameDmUserId == userId; }

    bool operator==(const Channel& other) const { return id == other.id; }
};

inline size_t qHash(const Channel& channel, size_t seed = 0) {
    return qHash(channel.id, seed);
}

} // namespace belmiq
