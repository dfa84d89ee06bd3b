/*
 * Turns the controller's channels, categories, pinned threads and voice presence into the flat
 * list of rows for the column. build() takes the channels without a category first, then each
 * category in turn; addSection appends a header and, under each channel, its voice members or
 * pinned threads. Members come from the live room when it has participants, otherwise from
 * presence entries. Marks such as dot and emphasis are settled while a row is built, and
 * tileMarksOf later derives the badges from a finished row.
 */
#include "features/channels/widgets/channel_list_rows.h"

#include "core/l10n/translations.h"
#include "core/services/read_state_service.h"
#include "features/channels/services/channel_list_controller.h"
#include "features/channels/utils/channel_ordering.h"
#include "features/channels/utils/voice_member_rights.h"
#include "features/voice/voice_menu_user_id.h"
#include "shared/clans/clan_cache.h"

#include <QStringList>
#include <algorithm>

namespace belmiq {

namespace {

// A missing key, a null value and an entry that is no object all read as empty text, so callers
// need to test only for emptiness.
QString channelRowsText(const Json& entry, const char* key) {
    if (!entry.is_object() || !entry.contains(key) || entry[key].is_null())
        return {};
    return jsonTextForm(entry[key]);
}

// Only a real JSON boolean counts: the number 1 or the string "true" gives the fallback, which
// each caller picks to suit its source.
bool channelRowsFlag(const Json& entry, const char* key, bool fallback) {
    if (!entry.is_object() || !entry.contains(key) || !entry[key].is_boolean())
        return fallback;
    return entry[key].get<bool>();
}

// Collects rows in _rows during one pass. It keeps references to its inputs, including the
// viewer's id, so they must outlive it, and build() is meant to be called once because it moves
// the result out.
class ChannelRowsBuilder {
public:
    ChannelRowsBuilder(const ChannelListController& controller, const ReadStateService& readState,
                       const ChannelColumnVoice& voice, const ChannelColumnViewer& viewer)
        : _c(controller)
        , _read(readState)
        , _voice(voice)
        , _me(viewer.userId)
        , _canDrag(canMoveVoiceMembers(controller.permissions()) && !viewer.narrowWindow) {}

    QList<ChannelListRow> build() {
        QList<Channel> outside;
        for (const Channel& channel : _c.channels())
            if (!channel.categoryId)
                outside.append(channel);
        // The section without a category appears only when it has channels, whereas an empty
        // category still gets its header.
        if (!outside.isEmpty())
            addSection(QString(), l10n::tr(QStringLiteral("channels")), outside);
        for (const Category& category : _c.categories()) {
            QList<Channel> inside;
            for (const Channel& channel : _c.channels())
                if (channel.categoryId == category.id)
                    inside.append(channel);
            addSection(category.id, category.name, inside);
        }
        // _rows is a member, so without std::move the return would copy it.
        return std::move(_rows);
    }

private:
    void addSection(const QString& categoryId, const QString& title, const QList<Channel>& channels) {
        ChannelListRow header;
        header.kind = ChannelListRow::Kind::sectionHeader;
        // ChannelListModel compares keys to choose between reset and update, so they are built
        // from ids and not from names. The prefix keeps a header, thread or member apart from a
        // channel, whose key is its bare id.
        header.key = QStringLiteral("section:") + categoryId;
        header.title = title.toUpper();
        // The header uses its channel field to carry the category's id and its name as written,
        // since the title is upper-cased for display.
        header.channel.categoryId = categoryId.isEmpty() ? std::nullopt : std::optional<QString>(categoryId);
        header.channel.name = title;
        header.managed = _c.canManageChannels();
        _rows.append(header);
        for (const Channel& channel : channels) {
            _rows.append(channelRow(channel));
            if (channel.isVoice())
                addVoiceMembers(channel);
            if (channel.isText())
                for (const Channel& thread : _c.pinnedThreads().value(channel.id))
                    _rows.append(threadRow(thread));
        }
    }

    bool isSelected(const QString& id) const {
        const std::optional<Channel>& selected = _c.inputs().selectedChannel;
        return selected && selected->id == id;
    }

    // Looks everything up by row.channel.id, so row.channel must be filled before the call.
    // Callers derive dot and emphasis from these fields afterwards.
    void readMarks(ChannelListRow& row) const {
        const QString& id = row.channel.id;
        row.unread = _read.getUnreadCount(id) > 0;
        row.mentions = _read.getMentionCount(id);
        row.muted = _read.isChannelMuted(id);
        row.mentionsOnly = _read.isChannelMentionsOnly(id);
        row.selected = isSelected(id);
    }

    ChannelListRow channelRow(const Channel& channel) const {
        ChannelListRow row;
        row.kind = ChannelListRow::Kind::channel;
        row.key = channel.id;
        row.title = channel.name;
        row.channel = channel;
        readMarks(row);
        row.voice = channel.isVoice();
        row.chatOpen = row.voice && row.selected && _c.inputs().openVoiceChatIds.contains(channel.id);
        // True when the channel's messages are what the user has open. A selected voice channel
        // with its chat closed and three unread messages, not muted, gives false here: it keeps
        // its dot but gets no emphasis, because it is selected.
        const bool showingText = row.selected && (!row.voice || row.chatOpen);
        row.locked = channel.visibility == u"private" && !_c.accessibleIds().contains(channel.id);
        row.dot = row.unread && !row.muted && !showingText;
        row.emphasis = row.unread && !row.muted && !row.locked && !row.selected;
        row.managed = _c.canManageChannels();
        return row;
    }

    ChannelListRow threadRow(const Channel& thread) const {
        ChannelListRow row;
        row.kind = ChannelListRow::Kind::thread;
        row.key = QStringLiteral("thread:") + thread.id;
        row.title = thread.name;
        row.channel = thread;
        readMarks(row);
        row.emphasis = row.unread && !row.muted && !row.selected;
        // Threads have neither the voice nor the locked case, so one condition serves both marks.
        row.dot = row.emphasis;
        return row;
    }

    // The people shown under a voice channel: the live room for the channel the user is connected
    // to, else the server's presence with the user's own entry first while they are connected.
    void addVoiceMembers(const Channel& channel) {
        const ChannelListInputs& in = _c.inputs();
        const bool connectedHere = in.connectedVoiceChannelId == channel.id;
        QStringList identities;
        for (const VoiceRoomMember& member : in.voiceParticipants)
            identities << member.identity;
        QList<Json> entries = voicePresenceToShow(channel.id, in.connectedVoiceChannelId, identities,
                                                  _c.voicePresence().value(channel.id));
        if (connectedHere && in.username && _me) {
            // An own entry that presence already lists keeps its place; only a missing one is made
            // up from the local voice state, so the user is not shown twice.
            const bool listed = std::any_of(entries.begin(), entries.end(),
                                            [&](const Json& entry) { return channelRowsText(entry, "user_id") == *_me; });
            if (!listed)
                entries.prepend(Json{{"user_id", _me->toStdString()},
                                 {"username", in.username->toStdString()},
                                 {"avatar_url", _voice.avatarUrl.value_or(QString()).toStdString()},
                                 {"deafened", _voice.deafened},
                                 {"mic_enabled", _voice.micEnabled}});
        }
        QList<ChannelListRow> members;
        // The entries are still passed along with live participants, because liveMemberRow takes
        // flags such as server_muted from them. While the room has no participants yet, even the
        // connected channel falls back to presence.
        if (connectedHere && !in.voiceParticipants.isEmpty()) {
            for (const VoiceRoomMember& member : in.voiceParticipants)
                members.append(liveMemberRow(channel, member, entries));
        } else {
            for (const Json& entry : std::as_const(entries)) {
                ChannelListRow row = presenceMemberRow(channel, entry);
                // The user's own entry in a channel this client is not connected to.
                row.memberGhost = row.memberIsSelf && !connectedHere;
                row.memberMenu = moderationOf(row.userId).any();
                members.append(row);
            }
        }
        // Runs after both branches since it needs the final menuUserId, which a live row may have
        // replaced.
        for (ChannelListRow& row : members)
            row.memberDraggable = _canDrag && !row.memberIsSelf && !row.menuUserId.isEmpty() &&
                                  !row.menuUserId.startsWith(QLatin1String("bot:"));
        const qsizetype count = members.size();
        // Above the limit one slot goes to the closing line, so members and line together fill
        // exactly the limit. With a limit of 5, six members give four rows and a count of 2; the
        // count is therefore never 1.
        const qsizetype shown = count > kVoiceMembersShown ? kVoiceMembersShown - 1 : count;
        _rows.append(members.mid(0, shown));
        if (count > shown) {
            ChannelListRow more;
            more.kind = ChannelListRow::Kind::moreMembers;
            more.key = QStringLiteral("more:") + channel.id;
            more.title = l10n::trArgs(QStringLiteral("voice_channel_and_x_more"),
                                      {{QStringLiteral("count"), QString::number(count - shown)}});
            more.channel = channel;
            _rows.append(more);
        }
    }

    ChannelListRow memberRow(const Channel& channel, const QString& userId) const {
        ChannelListRow row;
        row.kind = ChannelListRow::Kind::voiceMember;
        // The channel id is part of the key, so the same user listed under two channels gives two
        // distinct keys.
        row.key = QStringLiteral("member:") + channel.id + u':' + userId;
        row.channel = channel;
        row.userId = userId;
        row.menuUserId = userId;
        row.memberIsSelf = _me && userId == *_me;
        row.avatarUrl = _c.voice().memberAvatars().value(userId);
        return row;
    }

    VoiceModeration moderationOf(const QString& userId) const {
        return voiceModerationOf(_c.permissions(), userId, _me, _c.inputs().server.ownerId);
    }

    ChannelListRow presenceMemberRow(const Channel& channel, const Json& entry) const {
        ChannelListRow row = memberRow(channel, channelRowsText(entry, "user_id"));
        row.memberName = channelRowsText(entry, "username");
        row.title = row.memberName;
        const QString avatar = channelRowsText(entry, "avatar_url");
        // An empty address in the entry leaves the avatar that memberRow found in place.
        if (!avatar.isEmpty())
            row.avatarUrl = avatar;
        // An entry that says nothing about the microphone counts as on, while the other flags
        // default to off.
        row.micEnabled = channelRowsFlag(entry, "mic_enabled", true);
        row.memberDeafened = channelRowsFlag(entry, "deafened", false);
        row.memberCamera = channelRowsFlag(entry, "camera_enabled", false);
        row.memberSharing = channelRowsFlag(entry, "screen_sharing", false);
        row.memberServerMuted = channelRowsFlag(entry, "server_muted", false);
        row.memberServerDeafened = channelRowsFlag(entry, "server_deafened", false);
        return row;
    }

    ChannelListRow liveMemberRow(const Channel& channel, const VoiceRoomMember& member, const QList<Json>& entries) const {
        const auto entry = std::find_if(entries.begin(), entries.end(), [&](const Json& candidate) {
            return channelRowsText(candidate, "user_id") == member.identity;
        });
        const bool listed = entry != entries.end();
        ChannelListRow row =
            listed ? presenceMemberRow(channel, *entry) : memberRow(channel, member.identity);
        row.key = QStringLiteral("member:") + channel.id + u':' + member.identity;
        row.userId = member.identity;
        row.memberIdentity = member.identity;
        // The room knows which participant is local, so this replaces the comparison of ids made
        // in memberRow.
        row.memberIsSelf = member.isLocal;
        row.menuUserId =
            voiceMenuUserId(listed ? channelRowsText(*entry, "user_id") : QString(), member.identity)
                .value_or(member.identity);
        const QString shownName = _c.inputs().voiceDisplayNames.value(member.identity);
        // The first name that is not empty wins: the display name for this identity, then the
        // participant's own name, then the bare identity. The suffix for the user goes into the
        // title alone, so memberName stays plain.
        row.memberName = !shownName.isEmpty()     ? shownName
                         : !member.name.isEmpty() ? member.name
                                                  : member.identity;
        row.title = row.memberName;
        if (member.isLocal)
            row.title += u' ' + l10n::tr(QStringLiteral("you_suffix"));
        // The live camera state replaces the flag that presenceMemberRow may have copied from
        // presence.
        row.memberCamera = member.cameraPublishedUnmuted;
        if (member.isLocal) {
            // In push-to-talk mode the microphone counts as on while the key is up.
            row.micEnabled = _voice.micEnabled || (_voice.pushToTalk && !_voice.pttMuted);
            row.memberDeafened = _voice.deafened;
        } else {
            // Either source can report the microphone as on. The fallback is false here, unlike in
            // presenceMemberRow, so that only an explicit true in presence can override the room.
            row.micEnabled =
                member.micPublishedUnmuted || (listed && channelRowsFlag(*entry, "mic_enabled", false));
            row.memberSharing = member.screenShareReceived;
            row.memberVolume = _voice.userVolumes.value(row.menuUserId, 1.0);
        }
        // The user's own live row has no member menu; other rows get one as soon as a menu id is
        // known, whatever the moderation rights are.
        row.memberMenu = !member.isLocal && (!row.menuUserId.isEmpty() || moderationOf(row.menuUserId).any());
        // The lookup is optional, so it is tested before it is called.
        if (const auto& hatOf = _c.inputs().roleHatForUser)
            row.memberHatId = hatOf(row.menuUserId);
        row.memberClan = clanOf(row.menuUserId);
        const bool pushToTalk =
            member.isLocal ? _voice.pttActive : listed && channelRowsFlag(*entry, "ptt_active", false);
        // An active push-to-talk marks the member as speaking even while the room reports no
        // speech.
        row.memberSpeaking = member.speaking || pushToTalk;
        return row;
    }

    const ChannelListController& _c;
    const ReadStateService& _read;
    const ChannelColumnVoice& _voice;
    const std::optional<QString>& _me;
    // Needs both the right to move voice members and a window that is not narrow; it is fixed for
    // the whole pass.
    const bool _canDrag;
    QList<ChannelListRow> _rows;
};

} // namespace

// Muting hides the mention badge and the at sign and leaves the bell. 99 mentions show as "99" and
// 100 as "99+"; threads can carry the badge but not the at sign.
ChannelTileMarks tileMarksOf(const ChannelListRow& row) {
    ChannelTileMarks marks;
    if (row.mentions > 0 && !row.muted)
        marks.mentionBadge = row.mentions > 99 ? QStringLiteral("99+") : QString::number(row.mentions);
    marks.atSign = row.kind == ChannelListRow::Kind::channel && row.mentionsOnly && !row.muted;
    marks.bellOff = row.muted;
    return marks;
}

// The builder is a temporary that lasts until the end of the return statement, long enough for its
// references, and the returned list owns its rows.
QList<ChannelListRow> buildChannelListRows(const ChannelListController& controller,
                                           const ReadStateService& readState, const ChannelColumnVoice& voice,
                                           const ChannelColumnViewer& viewer) {
    return ChannelRowsBuilder(controller, readState, voice, viewer).build();
}

} // namespace belmiq
