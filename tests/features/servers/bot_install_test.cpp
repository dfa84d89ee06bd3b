/*
 * Checks the rules behind installing a bot: which permission switches start on, what mask the
 * dialog hands back, in what order servers are offered, and how the bot list is merged and
 * searched. The start rule is tested for each case both as a bare function and through a real
 * BotPermissionsDialog, so the two cannot drift apart. Switches are found by object name,
 * bot_perm_ followed by the bit's decimal value, so these names are part of what the tests fix.
 * The ordering and search tests work on plain values and open no widget.
 */
#include "core/l10n/translations.h"
#include "core/models/permissions.h"
#include "features/servers/models/bot_permission_choice.h"
#include "features/servers/models/bot_picker_choices.h"
#include "features/servers/models/bot_server_order.h"
#include "features/servers/widgets/bot_permissions_dialog.h"
#include "shared/widgets/switch_row.h"
#include "tests/support/case_name.h"

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

using namespace belmiq;
using namespace permission;

namespace {

// An empty granted stands for a first install; a set one stands for an edit and holds the mask the
// bot has now.
struct StartCase {
    std::string name;
    qint64 requested;
    std::optional<qint64> granted;
    qint64 start;
};

class BotPermissionsStart : public ::testing::TestWithParam<StartCase> {};

TEST_P(BotPermissionsStart, SwitchesStartFromTheModesRule) {
    const StartCase& c = GetParam();
    // With Administrator, Send Messages and Connect requested, an install starts with all but
    // Administrator. An edit starts from requested AND granted: if Administrator and Connect are
    // held, Send Messages starts off, and a held bit that was not requested is dropped.
    EXPECT_EQ(botPermissionsStartMask(c.requested, c.granted), c.start);
    BotPermissionsDialog dialog(QStringLiteral("Helper"), c.requested, c.granted);
    EXPECT_EQ(dialog.allowed(), c.start);
    for (const AskedPermission& asked : askedPermissions(c.requested)) {
        auto* toggle =
            dialog.findChild<SettingsSwitch*>(QStringLiteral("bot_perm_") + QString::number(asked.bit));
        // Has to be fatal, because the next line dereferences the switch.
        ASSERT_NE(toggle, nullptr) << asked.bit;
        EXPECT_EQ(toggle->isChecked(), (c.start & asked.bit) != 0) << asked.bit;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, BotPermissionsStart,
    ::testing::Values(StartCase{"install leaves Administrator off", administrator | sendMessages | connect,
                                std::nullopt, sendMessages | connect},
                      StartCase{"edit starts from what the bot holds", administrator | sendMessages | connect,
                                administrator | connect, administrator | connect},
                      StartCase{"edit drops granted bits the bot never asked for", sendMessages,
                                sendMessages | manageServer, sendMessages},
                      StartCase{"install keeps an unknown bit on, in sight", sendMessages | (qint64(1) << 40),
                                std::nullopt, sendMessages | (qint64(1) << 40)},
                      StartCase{"nothing asked", 0, std::nullopt, 0}),
    belmiq::testing::NamedCase{});

TEST(BotPermissionsDialog, EveryAskedBitHasASwitchAndGroupsFollowTheTable) {
    // The group names below are compared as English text, so the language is fixed before anything
    // is looked up.
    l10n::setCurrentLanguage(QStringLiteral("en"));
    const QList<AskedPermission> asked = askedPermissions(administrator | sendMessages | connect | 0x80000);
    ASSERT_EQ(asked.size(), 4);
    EXPECT_EQ(asked[0].bit, administrator);
    EXPECT_EQ(asked[0].group, "General");
    EXPECT_EQ(asked[1].group, "Text");
    EXPECT_EQ(asked[2].group, "Voice");
    // A bit the table does not know is shown too: granting it unseen would hide what the bot gets.
    EXPECT_EQ(asked[3].bit, 0x80000);
    EXPECT_FALSE(asked[3].known);
    EXPECT_TRUE(asked[3].name.contains("524288")) << asked[3].name.toStdString();

    // A request made only of an unknown bit still counts as asking for something: 0x80000 is
    // 524288 in decimal, which gives the switch its name, and the bit comes back in the mask
    // untouched.
    BotPermissionsDialog onlyUnknown(QStringLiteral("Helper"), 0x80000, std::nullopt);
    EXPECT_NE(onlyUnknown.findChild<SettingsSwitch*>(QStringLiteral("bot_perm_524288")), nullptr);
    EXPECT_EQ(onlyUnknown.findChild<QLabel*>(QStringLiteral("bot_permissions_none")), nullptr);
    ASSERT_TRUE(onlyUnknown.choice().mask.has_value());
    EXPECT_EQ(*onlyUnknown.choice().mask, 0x80000);
}

TEST(BotPermissionsDialog, AllOffWarnsButStillConfirmsAndNothingAskedGivesNoMask) {
    BotPermissionsDialog dialog(QStringLiteral("Helper"), sendMessages, std::nullopt);
    auto* warning = dialog.findChild<QLabel*>(QStringLiteral("bot_permissions_empty_warning"));
    ASSERT_NE(warning, nullptr);
    // The dialog is not shown in this test, so isVisible() would be false before and after the
    // click; isHidden() tells whether the label itself was hidden.
    EXPECT_TRUE(warning->isHidden());
    dialog.findChild<SettingsSwitch*>(QStringLiteral("bot_perm_2"))->click();
    EXPECT_FALSE(warning->isHidden());
    ASSERT_TRUE(dialog.choice().mask.has_value());
    // A mask of 0 differs from no mask: here the user turned everything off, while below the bot
    // asked for nothing and there was no choice to make.
    EXPECT_EQ(*dialog.choice().mask, 0);

    BotPermissionsDialog nothing(QStringLiteral("Helper"), 0, std::nullopt);
    EXPECT_NE(nothing.findChild<QLabel*>(QStringLiteral("bot_permissions_none")), nullptr);
    EXPECT_FALSE(nothing.choice().mask.has_value());
}

Server server(const char* id, const char* name) {
    Server s;
    s.id = QString::fromLatin1(id);
    s.name = QString::fromLatin1(name);
    return s;
}

TEST(BotServerPicker, AllowedThenPendingThenRefusedByLowerCasedName) {
    const QList<Server> servers{server("b", "beta"), server("a", "Alpha"), server("g", "gamma"),
                                server("a2", "alpha2")};
    const BotInstallChecks checks{{"b", true}, {"g", false}, {"a2", true}};
    QStringList names;
    for (const Server& s : orderBotServers(servers, checks))
        names << s.name;
    // Server a has no entry in checks, so it is pending and ranks 1, between the allowed pair and
    // the refused gamma. Within the allowed pair the name decides: alpha2 before beta.
    EXPECT_EQ(names, (QStringList{"alpha2", "beta", "Alpha", "gamma"}));
    EXPECT_EQ(botServerRank(servers[1], checks), 1);
}

TEST(BotPicker, OwnBotsFirstAndAPublicOneOfTheUsersOnlyOnce) {
    const QList<Json> mine{Json{{"id", 7}, {"name", "Mine"}}, Json{{"name", "No id"}}};
    const QList<Json> listed{Json{{"id", "p1"}, {"name", "Public"}},
                             Json{{"id", "7"}, {"name", "Mine listed"}}};
    const BotPickerChoices choices = botPickerChoices(mine, listed);
    // Four entries become three: the number 7 and the text "7" count as the same id, and the
    // user's own entry wins over the listed one. A bot without an id is kept but adds nothing to
    // ownIds.
    ASSERT_EQ(choices.bots.size(), 3);
    EXPECT_EQ(choices.bots[0]["name"], "Mine");
    EXPECT_EQ(choices.bots[1]["name"], "No id");
    EXPECT_EQ(choices.bots[2]["name"], "Public");
    EXPECT_EQ(choices.ownIds, (QSet<QString>{"7"}));

    // The search ignores case and outer spaces and also looks in the description, where "rounds"
    // finds "Trivia ROUNDS". An empty query keeps the whole list.
    const QList<Json> bots{Json{{"name", "Dice Roller"}},
                           Json{{"name", "Quiz"}, {"description", "Trivia ROUNDS"}}};
    EXPECT_EQ(matchingBots(bots, "  DICE ").size(), 1);
    ASSERT_EQ(matchingBots(bots, "rounds").size(), 1);
    EXPECT_EQ(matchingBots(bots, "rounds")[0]["name"], "Quiz");
    EXPECT_EQ(matchingBots(bots, "").size(), 2);
    EXPECT_TRUE(matchingBots(bots, "zzz").isEmpty());
}

} // namespace
