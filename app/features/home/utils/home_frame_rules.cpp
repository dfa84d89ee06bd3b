/*
 * Works out the parts around the home screen's centre: the left pane, the side panel and the
 * drawer a fling opens. The functions keep no state, and in each chain of tests the first match
 * wins. showsChannelView is the shared condition for side panels, and its result is meant to be
 * passed to drawerFlingFor.
 */
#include "features/home/utils/home_frame_rules.h"

#include "features/home/models/home_state.h"

namespace belmiq {

namespace {

constexpr double kFlingSpeed = 200;
constexpr double kEdgeShare = 0.25;

} // namespace

bool showsChannelView(const HomeStateData& state) {
    // Comparing the optional with true also rejects a reachability that is not known yet.
    return !state.showHome && state.selectedServer && state.selectedChannel && state.serverReachable == true;
}

LeftContent leftContentFor(const HomeStateData& state, bool selfHosted, bool coreDown) {
    // The server being restored, never the home view in between.
    if (state.restoringServer) {
        if (state.selectedServer && state.restoredCommunityReady)
            return LeftContent::channels;
        return state.serverBeingRestored ? LeftContent::restoringColumn : LeftContent::nothing;
    }
    // In self-hosted mode the home view falls through to the server tests, so the selected
    // server's content stays beside it.
    if (state.showHome && !selfHosted)
        return LeftContent::directMessages;
    if (!state.selectedServer)
        return LeftContent::nothing;
    if (state.kickedBanned.contains(state.selectedServer->id))
        return LeftContent::kickedBanned;
    // Tested before coreDown: a server that answers keeps its channels even while the core does
    // not.
    if (state.serverReachable == true)
        return LeftContent::channels;
    if (coreDown)
        return LeftContent::coreUnreachable;
    if (state.serverReachable == false)
        return LeftContent::serverOffline;
    return LeftContent::checking;
}

std::optional<SidePanelChoice> sidePanelFor(const HomeStateData& state) {
    if (!showsChannelView(state))
        return std::nullopt;
    const QString serverId = state.selectedServer->id;
    const QString channelId = state.selectedChannel->id;
    // An open search hides the threads and pinned panels, and the member list is the fallback.
    // Keys with the server's id survive a change of channel; the pinned and game panels are
    // rebuilt by it.
    if (state.showSearch)
        return SidePanelChoice{SidePanelKind::search, QStringLiteral("search_") + serverId};
    if (state.showThreadsPanel)
        return SidePanelChoice{SidePanelKind::threads, QStringLiteral("threads_") + serverId};
    if (state.showPinnedPanel)
        return SidePanelChoice{SidePanelKind::pinned, QStringLiteral("pinned_") + channelId};
    if (state.selectedChannel->isGame())
        return SidePanelChoice{SidePanelKind::game, QStringLiteral("game_") + channelId};
    return SidePanelChoice{SidePanelKind::members, QStringLiteral("members_") + serverId};
}

DrawerFling drawerFlingFor(const FlingGesture& gesture, bool channelViewShown) {
    const double w = gesture.windowWidth;
    // Both limits are strict. In a window 400 wide, a drag from 50 at speed 300 counts, since 50
    // is below 100; one from 100, or at exactly 200, does not.
    const bool forward = gesture.velocity > kFlingSpeed && gesture.startX < kEdgeShare * w;
    const bool backward = gesture.velocity < -kFlingSpeed && gesture.startX > (1 - kEdgeShare) * w;
    // Forward is towards the reading direction's end: it pulls out the drawer of the start side.
    DrawerFling fling = DrawerFling::none;
    if (forward)
        fling = gesture.rightToLeft ? DrawerFling::end : DrawerFling::start;
    else if (backward)
        fling = gesture.rightToLeft ? DrawerFling::start : DrawerFling::end;
    // The end drawer opens only beside a channel view; the start drawer has no such condition.
    if (fling == DrawerFling::end && !channelViewShown)
        return DrawerFling::none;
    return fling;
}

} // namespace belmiq
