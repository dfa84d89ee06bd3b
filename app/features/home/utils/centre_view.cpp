/*
 * Decides from the home state what the centre shows, and derives the app bar title, the discover
 * tabs and the channel rights that go with it. centreViewFor and its helper serverContextView are
 * chains of tests in which the first match wins, so the order of the tests is the priority. Each
 * result pairs a kind with a key, and the serial numbers in some keys let a view be rebuilt
 * although its subject stays the same.
 */
#include "features/home/utils/centre_view.h"

#include "core/l10n/translations.h"
#include "core/models/permissions.h"

#include <algorithm>

namespace belmiq {

namespace {

// An unreachable core outranks everything here, even a selected server that answers. Tests further
// down rely on earlier ones having returned, for instance before selectedServer or serverReachable
// is dereferenced.
CentreView serverContextView(const HomeStateData& state, const CentreFacts& facts) {
    if (facts.coreDown)
        return {CentreKind::coreUnreachable, QStringLiteral("core_unreachable_pane")};
    if (!state.selectedServer) {
        if (!state.servers.isEmpty())
            return {CentreKind::selectingServer, QStringLiteral("selecting_server")};
        if (facts.selfHosted)
            return {CentreKind::rivovurWelcomeEmpty, QStringLiteral("rivovur_welcome_landing_empty")};
        return {CentreKind::noServers, QStringLiteral("no_servers")};
    }
    if (state.kickedBanned.contains(state.selectedServer->id))
        return {CentreKind::kickedBanned, QStringLiteral("kicked_banned_pane")};
    // No value means that reachability is not known yet, which differs from a known false.
    if (!state.serverReachable)
        return {CentreKind::serverChecking, QStringLiteral("server_checking")};
    if (!*state.serverReachable) {
        // A suspended status only refines a failure: it replaces the offline pane here and the
        // failed channels pane below, but not the view of a working server.
        if (state.suspendedHosting)
            return {CentreKind::suspended, QStringLiteral("server_suspended_pane")};
        return {CentreKind::serverOffline, QStringLiteral("server_offline_pane")};
    }
    // The loading and failure flags count only without a selected channel, so a channel that is
    // already open stays on show during a reload.
    if (!state.selectedChannel) {
        if (state.channelsLoading)
            return {CentreKind::channelsLoading, QStringLiteral("channels_loading")};
        if (!state.channelsLoadFailed)
            return {CentreKind::noChannel, QStringLiteral("no_channel")};
        if (state.suspendedHosting)
            return {CentreKind::suspended, QStringLiteral("server_suspended_pane")};
        return {CentreKind::channelsFailed, QStringLiteral("channels_failed")};
    }
    const Channel& channel = *state.selectedChannel;
    // A voice channel shows its chat instead of the room when its id is in voiceChatShown. For
    // channel "c1" and share serial 2 the key is "c1__2", or "c1_m7_2" when jumping to message
    // "m7", so a new jump target rebuilds the chat.
    if (!channel.isVoice() || state.voiceChatShown.contains(channel.id))
        return {CentreKind::chat, channel.id + u'_' + state.jumpToMessageId.value_or(QString()) + u'_' +
                                      QString::number(state.shareSerial)};
    // The room has a serial of its own, so a jump or a share does not rebuild it.
    return {CentreKind::voiceRoom, channel.id + u'-' + QString::number(state.voiceViewSerial)};
}

} // namespace

CentreView centreViewFor(const HomeStateData& state, const CentreFacts& facts) {
    if (!state.showHome)
        return serverContextView(state, facts);
    if (state.showDiscover)
        return {CentreKind::discover, QStringLiteral("discover")};
    if (state.showFriendsView)
        return {CentreKind::friends, QStringLiteral("friends_view_") + QString::number(state.friendsViewSerial)};
    if (state.selectedDm)
        return {CentreKind::conversation, state.selectedDm->id + u'_' + QString::number(state.shareSerial)};
    // Reached only when no discover, friends or conversation view was asked for, so restoring does
    // not cover those.
    if (state.restoringServer)
        return {CentreKind::restoringServer, QStringLiteral("restoring_server")};
    if (facts.selfHosted)
        return {CentreKind::rivovurWelcome, QStringLiteral("rivovur_welcome_landing")};
    return {CentreKind::welcome, QStringLiteral("welcome_landing")};
}

// A tab's index depends on the arguments: with bots enabled, their tab is at 2 for a signed-in
// user in core mode but at 1 for a guest.
QStringList discoverTabKeys(bool selfHosted, bool guest, bool botsEnabled) {
    QStringList keys{QStringLiteral("discover_tab_servers")};
    if (!selfHosted && !guest)
        keys << QStringLiteral("discover_people");
    if (botsEnabled && !selfHosted)
        keys << QStringLiteral("discover_tab_bots");
    return keys;
}

int clampedDiscoverTab(int index, int count) {
    // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow.
    // Index 2 with one tab gives 0, as does an empty list.
    return std::clamp(index, 0, std::max(count - 1, 0));
}

// A conversation and a channel can both be selected at once; showHome decides which of them names
// the title.
QString appBarTitle(const HomeStateData& state, const QString& discoverTabLabel) {
    if (state.showDiscover)
        return discoverTabLabel;
    if (state.showHome && state.showFriendsView)
        return l10n::tr(QStringLiteral("friends"));
    if (state.showHome && state.selectedDm)
        return state.selectedDm->name && !state.selectedDm->name->isEmpty() ? *state.selectedDm->name
                                                                            : l10n::tr(QStringLiteral("messages"));
    if (!state.showHome && state.selectedChannel) {
        const Channel& channel = *state.selectedChannel;
        // Needs both the parent's id and its loaded name, giving "general > topic"; until then the
        // thread's own name stands alone.
        if (channel.parentChannelId && state.parentChannelName)
            return *state.parentChannelName + QStringLiteral(" > ") + channel.name;
        return channel.name;
    }
    if (!state.showHome && state.selectedServer)
        return l10n::tr(QStringLiteral("select_channel"));
    return l10n::tr(QStringLiteral("home"));
}

bool canManageChannels(qint64 permissions) {
    return (permissions & (permission::administrator | permission::manageChannels)) != 0;
}

bool canManageThread(qint64 permissions, const std::optional<QString>& userId, const Channel& thread) {
    if (canManageChannels(permissions))
        return true;
    // An empty user id is refused, so it cannot match a thread whose creator is empty too.
    return userId && !userId->isEmpty() && thread.threadCreatorId == *userId;
}

} // namespace belmiq
