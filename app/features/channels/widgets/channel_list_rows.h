#pragma once

#include "core/models/channel.h"
#include "features/channels/widgets/channel_column_voice.h"
#include "shared/clans/clan_tag.h"

#include <QList>
#include <QString>
#include <optional>

namespace belmiq {

class ChannelListController;
class ReadStateService;

// One line of the channel column, with everything its painting and its gestures need.
struct ChannelListRow {
    enum class Kind { sectionHeader, channel, thread, voiceMember, moreMembers };

    Kind kind = Kind::channel;
    QString key;   // unique in the list, stable across rebuilds
    QString title; // header title, channel, thread or member name, or the "and n more" line
    Channel channel; // the channel or thread; the voice channel of a member row or more line

    // Channel and thread rows.
    bool voice = false;
    bool unread = false;
    int mentions = 0;
    bool muted = false;
    bool mentionsOnly = false;
    bool selected = false;
    bool chatOpen = false;  // a voice channel whose text chat is shown
    bool locked = false;    // restricted and not open to the user
    bool dot = false;       // unread and not muted and not showing its text
    bool emphasis = false;
    // Headers and channel tiles: the user may manage channels (a plus button, a menu for any kind).
    bool managed = false;

    // Voice member rows.
    QString userId;
    QString avatarUrl;
    bool micEnabled = true;
    bool memberDeafened = false;
    bool memberCamera = false;
    // Sharing the screen: the row's share mark joins the channel to watch it.
    bool memberSharing = false;
    bool memberServerMuted = false;
    bool memberServerDeafened = false;
    bool memberIsSelf = false;
    // The member's name alone, without the user's own "(you)" mark: their initial and its colour
    // are the ones every other view of them draws.
    QString memberName;
    // The user's own entry under a channel they are not connected to (the server lags behind).
    bool memberGhost = false;
    // A participant of the room the user is in: its identity there; empty under other channels.
    QString memberIdentity;
    // The user id the member menu, the moderation and a move act on.
    QString menuUserId;
    // A right click (a tap on a narrow window, a long press on a wide one) opens the member menu.
    bool memberMenu = false;
    double memberVolume = 1.0;
    std::optional<QString> memberHatId;
    std::optional<ClanTag> memberClan;
    // A participant of the room the user is in who speaks (or holds the push-to-talk key).
    bool memberSpeaking = false;
    // The user may drag this person to another voice channel.
    bool memberDraggable = false;

    bool isSelectable() const { return kind == Kind::channel || kind == Kind::thread; }
    // A category's header, as opposed to the header of the channels outside every category.
    bool isCategoryHeader() const { return kind == Kind::sectionHeader && channel.categoryId.has_value(); }
};

// The marks at the end of a channel or thread tile, before its buttons.
struct ChannelTileMarks {
    std::optional<QString> mentionBadge; // "99+" above 99
    bool atSign = false;                 // mentions only
    bool bellOff = false;                // muted

    bool operator==(const ChannelTileMarks&) const = default;
};

ChannelTileMarks tileMarksOf(const ChannelListRow& row);

// Up to this many people are listed under a voice channel; above it one place goes to a count line.
inline constexpr int kVoiceMembersShown = 10;

// Who looks at the column.
struct ChannelColumnViewer {
    std::optional<QString> userId;
    bool narrowWindow = false;
};

// The column's lines as the controller's state, the read state and the voice session give them:
// the channels outside any category under the "channels" header first, then each category with
// its channels; pinned threads under their text channel; the people in a voice channel under it.
QList<ChannelListRow> buildChannelListRows(const ChannelListController& controller,
                                           const ReadStateService& readState, const ChannelColumnVoice& voice,
                                           const ChannelColumnViewer& viewer);

} // namespace belmiq
