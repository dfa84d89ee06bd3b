#pragma once

#include "core/models/member.h"
#include "core/models/user.h"
#include "core/utils/json.h"

#include <QObject>
#include <QString>

#include <optional>

namespace belmiq {

// The merge of a person's global profile with what the current community says about them as
// a member, into the profile maps that message lists, voice tiles and profile cards show.
// Keys that begin with "_" are client markers: "_partial" marks a map built from an overlay
// alone, "_deleted" an author whose profile was not found.

// The overlay cache key: the current community base URL, U+001F and the user id.
QString communityMemberOverlayKey(const QString& userId);
// The user's overlay on the current community; the lookup refreshes its recency.
std::optional<CommunityMemberOverlay> overlayForCurrentCommunity(const QString& userId);

// A revision that grows whenever a server's member overlays were loaded again.
class CommunityOverlays : public QObject {
    Q_OBJECT
public:
    static CommunityOverlays& instance();

    int revision() const { return _revision; }

signals:
    void changed(int revision);

private:
    friend void notifyCommunityOverlaysChanged();
    CommunityOverlays() = default;

    int _revision = 0;
};

void notifyCommunityOverlaysChanged();

// The user's profile with the community's nickname and server avatar applied.
Json buildChannelProfileMap(const User& user, const std::optional<CommunityMemberOverlay>& overlay);
// A bot's map: its nickname (or "Bot"), its avatar and "is_bot".
Json buildBotProfileMap(const CommunityMemberOverlay& overlay);
// The merged map with a user; else the bot map, or a provisional map from the overlay's
// nickname and avatar; none when there is nothing to show.
std::optional<Json> buildAuthorProfileMap(const std::optional<User>& user,
                                          const std::optional<CommunityMemberOverlay>& overlay);

bool isProvisionalProfileMap(const Json& map);
// Whether a newer author profile should replace the one shown: a deleted author stays
// deleted, a full profile never gives way to a provisional one, and equal maps change nothing.
bool shouldReplaceAuthorProfile(const std::optional<Json>& current, const std::optional<Json>& candidate);

} // namespace belmiq
