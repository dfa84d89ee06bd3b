#pragma once

#include "core/utils/json.h"

#include <QDateTime>
#include <QHashFunctions>
#include <QString>

#include <optional>

namespace belmiq {

// An emoji image uploaded by a user or to a server.
struct CustomEmoji {
    QString id;
    QString name; // shown and used in the token
    QString url;
    bool animated = false;
    std::optional<qint64> fileSize;
    std::optional<QString> mimeType;
    std::optional<QDateTime> createdAt;
    std::optional<QString> sourceServerId; // none for a personal emoji

    struct Changes {
        std::optional<QString> sourceServerId = {};
        std::optional<QString> url = {};
    };

    static CustomEmoji fromJson(const Json& json);
    // Values left out or none keep the current ones.
    CustomEmoji copyWith(const Changes& changes) const;
    // "<", "a" when animated, ":", name, ":", id, "@" and the owning server's id when there is
    // one (`serverId`, else the source server; an empty id counts as none), ">".
    QString toToken(const std::optional<QString>& serverId = std::nullopt) const;

    bool operator==(const CustomEmoji& other) const { return id == other.id; }
};

inline size_t qHash(const CustomEmoji& emoji, size_t seed = 0) {
    return qHash(emoji.id, seed);
}

} // namespace belmiq
