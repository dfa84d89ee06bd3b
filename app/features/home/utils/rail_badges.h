#pragma once

#include "features/home/models/home_state.h"

#include <QString>

#include <optional>

namespace belmiq {

// What a server tile shows at its bottom end corner; the first that applies wins.
struct TileBadge {
    enum class Kind { none, unreadDot, mentions, kicked, banned };
    Kind kind = Kind::none;
    int mentions = 0; // for Kind::mentions, shown in full

    bool operator==(const TileBadge&) const = default;
};

// A removal outranks mentions, which outrank the plain unread dot. `removal` is the server's
// entry of the kicked/banned records, when it has one.
TileBadge tileBadge(const RemovalRecord* removal, int mentionTotal, bool hasUnmutedUnread);

// The count on the home button: none while the home views are up (discover included) or nothing is unread, "99+" above 99.
std::optional<QString> homeBadgeText(qint64 dmUnreadTotal, bool showHome);

// The selection pill at the rail's start edge: tall while selected, short while something is
// unread, else gone.
int selectionPillHeight(bool selected, bool hasUnread);

// The user's own voice state, on the tile of the server whose voice the user is connected to.
struct OwnVoiceFlags {
    bool deafened = false;
    bool pushToTalk = false;
    bool pttHeld = false;
    bool pttMuted = false;
    bool micOn = false;
};
enum class OwnVoiceBadge { deafened, pttMuted, pttTalking, pttIdle, speaking, micOff };
OwnVoiceBadge ownVoiceBadge(const OwnVoiceFlags& flags);

} // namespace belmiq
