#pragma once

#include "core/utils/json.h"

#include <QHashFunctions>
#include <QList>
#include <QString>

#include <optional>

namespace belmiq {

// A person's profile as the core and community servers send it.
struct User {
    QString id;
    QString username;
    std::optional<QString> tag;
    std::optional<QString> email;
    std::optional<QString> displayName;
    std::optional<QString> avatarUrl;
    std::optional<QString> bio;
    QString status = QStringLiteral("offline"); // as chosen: "online", "away", "busy" or "offline"
    std::optional<QString> statusMessage;
    std::optional<QString> activityName;
    std::optional<QString> activityIcon;
    std::optional<QString> activityKind;
    std::optional<QString> activityUpdatedAt;
    std::optional<QString> activityDetails;
    std::optional<QString> activityState;
    std::optional<QString> activityStartedAt;
    std::optional<QString> activityJoinId;
    std::optional<QString> musicName;
    std::optional<QString> musicIcon;
    std::optional<QString> musicUpdatedAt;
    bool voiceDeafened = false;
    bool isGuest = false;
    std::optional<QString> lastSeen;
    std::optional<QString> createdAt;
    std::optional<QString> wornHatId;
    std::optional<QString> wornHatSource;
    std::optional<QString> wornWeaponId;
    std::optional<QString> wornWeaponSource;
    std::optional<QString> accentColor;
    std::optional<QString> accentSecondary;
    std::optional<QString> clanTag;
    std::optional<QString> clanServerId;
    std::optional<QString> clanServerName;
    bool clanBannerHidden = false;

    // Throws JsonFormatError on a value of the wrong type; only a complete read feeds the
    // cosmetic caches.
    static User fromJson(const Json& json);
    Json toJson() const;
    QString toString() const;

    bool operator==(const User& other) const { return id == other.id; }
};

inline size_t qHash(const User& user, size_t seed = 0) {
    return qHash(user.id, seed);
}

// One server of a staff user row.
struct StaffUserServer {
    QString id;
    QString name;
    bool publicListingBanned = false;

    static StaffUserServer fromJson(const Json& json);
};

// A user row of the staff tools; every text is read in its text form.
struct StaffUser {
    QString id;
    QString username;
    std::optional<QString> displayName;
    std::optional<QString> bannedAt;
    std::optional<QString> banReason;
    QList<StaffUserServer> servers;

    static StaffUser fromJson(const Json& json);
};

} // namespace belmiq
