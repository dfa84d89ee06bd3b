#pragma once

#include <QString>

#include <optional>

namespace belmiq {

struct HomeStateData;

// Whether the centre shows a channel's view: home not shown, a server and a channel selected,
// and the server known to be reachable. Only then are there side panels.
bool showsChannelView(const HomeStateData& state);

// What the left panel's content pane shows.
enum class LeftContent {
    nothing,
    restoringColumn, // the header of the server being restored, over an empty column
    kickedBanned,
    channels,
    coreUnreachable,
    serverOffline,
    checking,
    directMessages
};
LeftContent leftContentFor(const HomeStateData& state, bool selfHosted, bool coreDown);

// The side panel beside a channel view; its key changes when its subject does, so the host
// builds it afresh.
enum class SidePanelKind { search, threads, pinned, game, members };
struct SidePanelChoice {
    SidePanelKind kind;
    QString key;
};
std::optional<SidePanelChoice> sidePanelFor(const HomeStateData& state);

// A horizontal fling over the centre of a narrow window: a quick one from near an edge opens
// the drawer of that side.
enum class DrawerFling { none, start, end };
struct FlingGesture {
    double startX = 0;   // where the drag started, in window coordinates
    double velocity = 0; // along x, logical pixels per second
    double windowWidth = 0;
    bool rightToLeft = false;
};
DrawerFling drawerFlingFor(const FlingGesture& gesture, bool channelViewShown);

} // namespace belmiq
