/*
 * Checks which settings tabs a viewer gets and in what order. Each table row pairs a viewer's
 * owner flag, permission bits and server flags with the full list expected, and the parameterised
 * test compares the ids of the returned tabs with it, so a missing, extra or misplaced tab fails.
 * A separate test covers the highlight and two title keys.
 */
#include "core/models/permissions.h"
#include "features/servers/models/server_settings_tabs.h"
#include "tests/support/case_name.h"

#include <gtest/gtest.h>

using namespace belmiq;
using Id = ServerSettingsTabId;

namespace {

struct TabCase {
    std::string name;
    // Rows name just the fields they change; the others keep their defaults, so {} is a viewer
    // with no rights.
    ServerSettingsViewer viewer;
    std::vector<Id> all;
};

// Keeps the order of the tabs, since the vector comparison below is also a check of order.
std::vector<Id> idsOf(const QList<ServerSettingsTab>& tabs) {
    std::vector<Id> ids;
    for (const ServerSettingsTab& tab : tabs)
        ids.push_back(tab.id);
    return ids;
}

class ServerSettingsTabsTest : public ::testing::TestWithParam<TabCase> {};

TEST_P(ServerSettingsTabsTest, TheViewersBitsAndTheModeChooseTheTabs) {
    const TabCase& c = GetParam();
    EXPECT_EQ(idsOf(serverSettingsTabs(c.viewer)), c.all);
}

using namespace permission;

// Every row expects myProfile, members and emojis, so those need no bit. The administrator row
// sets hasSparksPacks and still expects no sparks, bots or subscription tab.
INSTANTIATE_TEST_SUITE_P(
    Viewers, ServerSettingsTabsTest,
    ::testing::Values(
        TabCase{"a plain member", {}, {Id::myProfile, Id::members, Id::emojis}},
        TabCase{"the owner",
                {.owner = true, .bits = all},
                {Id::myProfile, Id::general, Id::roles, Id::members, Id::bans, Id::invites, Id::bots,
                 Id::notifications, Id::welcome, Id::moderation, Id::subscription, Id::emojis}},
        TabCase{"the owner whose server sells Sparks",
                {.owner = true, .bits = all, .hasSparksPacks = true},
                {Id::myProfile, Id::general, Id::roles, Id::members, Id::bans, Id::invites, Id::bots,
                 Id::notifications, Id::welcome, Id::moderation, Id::subscription, Id::sparks, Id::emojis}},
        TabCase{"a self-hosted administrator",
                {.bits = administrator, .hasSparksPacks = true, .rivovur = true},
                {Id::myProfile, Id::general, Id::roles, Id::members, Id::bans, Id::invites, Id::notifications,
                 Id::welcome, Id::moderation, Id::emojis}},
        TabCase{"Manage Server alone",
                {.bits = manageServer},
                {Id::myProfile, Id::general, Id::members, Id::bots, Id::notifications, Id::welcome,
                 Id::moderation, Id::emojis}},
        TabCase{"Manage Roles, Manage Members and Create Invite",
                {.bits = manageRoles | manageMembers | createInvite},
                {Id::myProfile, Id::roles, Id::members, Id::bans, Id::invites, Id::emojis}},
        TabCase{"an owner without bits still gets the general tab",
                {.owner = true},
                {Id::myProfile, Id::general, Id::members, Id::subscription, Id::emojis}}),
    belmiq::testing::NamedCase{});

TEST(ServerSettingsTabTitles, OnlyTheSparksTabIsHighlighted) {
    // The table expects the sparks tab for this same viewer, so the comparison demands true for it
    // and false for the rest.
    for (const ServerSettingsTab& tab :
         serverSettingsTabs({.owner = true, .bits = all, .hasSparksPacks = true}))
        EXPECT_EQ(tab.highlighted, tab.id == Id::sparks) << tab.titleKey.toStdString();
    EXPECT_EQ(serverSettingsTabTitleKey(Id::myProfile), "settings_my_server_profile");
    EXPECT_EQ(serverSettingsTabTitleKey(Id::sparks), "sparks_tab");
}

} // namespace
