/*
 * Fixes three layout decisions of the home frame with tables: what the left pane holds, which side
 * panel is open under which key, and which drawer a fling opens. The first two tables start from
 * the same state, a reachable server with a text channel open, and each row changes it through a
 * function before the rule is asked. The fling table needs no home state, just the gesture and
 * whether a channel is in view. Rows that set several flags at once show which of them wins.
 */
#include "features/home/models/home_state.h"
#include "features/home/utils/home_frame_rules.h"
#include "tests/features/home/home_models.h"
#include "tests/support/case_name.h"

#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::channelOf;
using belmiq::testing::NamedCase;

namespace {

Server serverNamed(const QString& id) {
    Server server;
    server.id = id;
    server.name = id;
    return server;
}

// A server "s1" selected and reachable with the text channel "c1" open.
HomeStateData channelShown() {
    HomeStateData state;
    state.loadingServers = false;
    state.showHome = false;
    state.selectedServer = serverNamed(QStringLiteral("s1"));
    state.selectedChannel = channelOf(QStringLiteral("c1"), QStringLiteral("text"));
    state.serverReachable = true;
    return state;
}

// The expected pane comes after the two defaulted flags, so a row has to spell out both flags to
// reach it.
struct LeftContentCase {
    std::string name;
    std::function<void(HomeStateData&)> change;
    bool selfHosted = false;
    bool coreDown = false;
    LeftContent expected;
};

class LeftContentTable : public ::testing::TestWithParam<LeftContentCase> {};

TEST_P(LeftContentTable, PicksThePane) {
    HomeStateData state = channelShown();
    GetParam().change(state);
    EXPECT_EQ(leftContentFor(state, GetParam().selfHosted, GetParam().coreDown), GetParam().expected);
}

// A removal is looked at before reachability, so it shows even though the base server is
// reachable. Core down counts only while the server is not reachable: with the server answering,
// the channels stay. Self hosting makes the home flag ignored, which is why that row lists
// channels and not conversations.
INSTANTIATE_TEST_SUITE_P(
    Cases, LeftContentTable,
    ::testing::Values(
        LeftContentCase{"reachable server lists its channels", [](HomeStateData&) {}, false, false,
                        LeftContent::channels},
        LeftContentCase{"home shows the conversations", [](HomeStateData& s) { s.showHome = true; }, false,
                        false, LeftContent::directMessages},
        LeftContentCase{"self hosted ignores a home flag left from core mode",
                        [](HomeStateData& s) { s.showHome = true; }, true, false, LeftContent::channels},
        LeftContentCase{"no server leaves the pane empty", [](HomeStateData& s) { s.selectedServer.reset(); },
                        false, false, LeftContent::nothing},
        LeftContentCase{"removal wins over reachability",
                        [](HomeStateData& s) { s.kickedBanned.insert(QStringLiteral("s1"), {}); }, false,
                        false, LeftContent::kickedBanned},
        LeftContentCase{"core down while not reachable", [](HomeStateData& s) { s.serverReachable = false; },
                        false, true, LeftContent::coreUnreachable},
        LeftContentCase{"core down but the server answers", [](HomeStateData&) {}, false, true,
                        LeftContent::channels},
        LeftContentCase{"server offline", [](HomeStateData& s) { s.serverReachable = false; }, false, false,
                        LeftContent::serverOffline},
        LeftContentCase{"still checking", [](HomeStateData& s) { s.serverReachable.reset(); }, false, false,
                        LeftContent::checking},
        LeftContentCase{"restoring before the server list is in",
                        [](HomeStateData& s) {
                            // Assigning a fresh state also drops the server and channel of the
                            // base state, so nothing but the restoring flag is left to go by.
                            s = {};
                            s.restoringServer = true;
                        },
                        false, false, LeftContent::nothing},
        LeftContentCase{"restoring, the community not pointed at the server yet",
                        [](HomeStateData& s) {
                            // The home flag is on, yet no conversations are shown, because a
                            // running restore is looked at first. A selected server is not enough
                            // for the channel list either while restoredCommunityReady is unset.
                            s.showHome = true;
                            s.restoringServer = true;
                            s.serverReachable.reset();
                        },
                        false, false, LeftContent::nothing},
        LeftContentCase{"restoring a server the last launch's list holds",
                        [](HomeStateData& s) {
                            s.showHome = true;
                            s.restoringServer = true;
                            // Moves the base server from one field to the other, so the copy has
                            // to be made before selectedServer is reset.
                            s.serverBeingRestored = s.selectedServer;
                            s.selectedServer.reset();
                        },
                        false, false, LeftContent::restoringColumn},
        LeftContentCase{"the last launch's record once the restore ended",
                        [](HomeStateData& s) {
                            // The same move without the restoring flag: the leftover record must
                            // not bring the column back by itself.
                            s.serverBeingRestored = s.selectedServer;
                            s.selectedServer.reset();
                        },
                        false, false, LeftContent::nothing},
        LeftContentCase{"restoring with the community pointed at the server",
                        [](HomeStateData& s) {
                            s.showHome = true;
                            s.restoringServer = true;
                            // The one difference from the earlier row with the same flags, and it
                            // is enough to list the channels while reachability is still unknown.
                            s.restoredCommunityReady = true;
                            s.serverReachable.reset();
                        },
                        false, false, LeftContent::channels}),
    NamedCase{});

// An empty kind means that no panel is expected; the key is then left empty and not compared.
struct SidePanelCase {
    std::string name;
    std::function<void(HomeStateData&)> change;
    std::optional<SidePanelKind> kind;
    QString key;
};

class SidePanelTable : public ::testing::TestWithParam<SidePanelCase> {};

TEST_P(SidePanelTable, FirstMatchWins) {
    HomeStateData state = channelShown();
    GetParam().change(state);
    const std::optional<SidePanelChoice> choice = sidePanelFor(state);
    // Has to be a fatal check: on a mismatch the test ends here, before either optional is
    // dereferenced below.
    ASSERT_EQ(choice.has_value(), GetParam().kind.has_value());
    if (!choice)
        return;
    EXPECT_EQ(choice->kind, *GetParam().kind);
    EXPECT_EQ(choice->key, GetParam().key);
}

// Members, search and threads are keyed by the server, pins and the game sidebar by the channel.
// Going from "c1" to another channel of "s1" therefore changes "pinned_c1" but leaves "members_s1"
// as it is.
INSTANTIATE_TEST_SUITE_P(
    Cases, SidePanelTable,
    ::testing::Values(
        SidePanelCase{"members by default", [](HomeStateData&) {}, SidePanelKind::members, "members_s1"},
        SidePanelCase{"search before threads and pins",
                      [](HomeStateData& s) { s.showSearch = s.showThreadsPanel = s.showPinnedPanel = true; },
                      SidePanelKind::search, "search_s1"},
        SidePanelCase{"threads before pins", [](HomeStateData& s) { s.showThreadsPanel = s.showPinnedPanel = true; },
                      SidePanelKind::threads, "threads_s1"},
        SidePanelCase{"pins are keyed by channel", [](HomeStateData& s) { s.showPinnedPanel = true; },
                      SidePanelKind::pinned, "pinned_c1"},
        SidePanelCase{"a game channel has its sidebar",
                      [](HomeStateData& s) { s.selectedChannel->type = QStringLiteral("game"); }, SidePanelKind::game,
                      "game_c1"},
        SidePanelCase{"none on the home view", [](HomeStateData& s) { s.showHome = true; }, std::nullopt, {}},
        SidePanelCase{"none while reachability is unknown", [](HomeStateData& s) { s.serverReachable.reset(); },
                      std::nullopt, {}},
        SidePanelCase{"none without a channel", [](HomeStateData& s) { s.selectedChannel.reset(); }, std::nullopt, {}}),
    NamedCase{});

// The gesture's values are, in order, where the drag began, its signed speed, the window width and
// whether the layout runs right to left.
struct FlingCase {
    std::string name;
    FlingGesture gesture;
    bool channelView;
    DrawerFling expected;
};

class FlingTable : public ::testing::TestWithParam<FlingCase> {};

// Both limits are exclusive: a start at 250 is not inside the outer quarter of 1000, and a speed
// of 200 is too slow. Right to left swaps the sides, so 900 with -600 opens the start drawer there
// and the end drawer otherwise. Only the end drawer depends on channelView; the start drawer opens
// without a channel too.
TEST_P(FlingTable, OpensTheDrawerOfItsSide) {
    EXPECT_EQ(drawerFlingFor(GetParam().gesture, GetParam().channelView), GetParam().expected);
}

// A 1000 px window: the edges are the outer 250 px.
INSTANTIATE_TEST_SUITE_P(
    Cases, FlingTable,
    ::testing::Values(
        FlingCase{"quick from the start edge", {100, 600, 1000, false}, true, DrawerFling::start},
        FlingCase{"quick back from the end edge", {900, -600, 1000, false}, true, DrawerFling::end},
        FlingCase{"end drawer only beside a channel", {900, -600, 1000, false}, false, DrawerFling::none},
        FlingCase{"from the middle opens nothing", {500, 900, 1000, false}, true, DrawerFling::none},
        FlingCase{"slow from the edge opens nothing", {100, 150, 1000, false}, true, DrawerFling::none},
        FlingCase{"bounds are strict", {250, 201, 1000, false}, true, DrawerFling::none},
        FlingCase{"exactly 200 is not a fling", {100, 200, 1000, false}, true, DrawerFling::none},
        FlingCase{"right to left back from the end edge opens the start drawer", {900, -600, 1000, true}, false,
                  DrawerFling::start},
        FlingCase{"right to left forward opens the end drawer", {100, 600, 1000, true}, true, DrawerFling::end}),
    NamedCase{});

} // namespace
