#pragma once

#include "core/models/server.h"
#include "core/utils/json.h"

#include <QString>

#include <optional>

namespace belmiq {

// A self-hosted server the user connected to, kept on this device and identified by the
// server's normalised base URL. Immutable: every change makes a new one.
struct RivovurBookmark {
    QString url;
    QString serverId;
    QString name;
    QString ownerId;
    std::optional<QString> iconUrl;
    // The account that last signed in on this server from this device; empty when none.
    QString userId;
    std::optional<QString> username;
    qint64 position = 0;
    std::optional<QString> lastChannelId;

    // Nothing keeps a member.
    struct Changes {
        std::optional<QString> serverId = {};
        std::optional<QString> name = {};
        std::optional<QString> ownerId = {};
        std::optional<QString> iconUrl = {};
        std::optional<QString> userId = {};
        std::optional<QString> username = {};
        std::optional<qint64> position = {};
        std::optional<QString> lastChannelId = {};
    };

    // Throws JsonFormatError on a member of the wrong type.
    static RivovurBookmark fromJson(const Json& json);
    // All nine keys, absent values as null.
    Json toJson() const;
    RivovurBookmark copyWith(const Changes& changes) const;

    // The name, else the host of the URL, else the whole URL.
    QString displayHost() const;
    // The server-list record that stands for this bookmark.
    Server toServer() const;

    bool operator==(const RivovurBookmark& other) const = default;
};

// The host of a base URL; the whole text when it does not parse or names no host.
QString hostOfUrl(const QString& url);

} // namespace belmiq
