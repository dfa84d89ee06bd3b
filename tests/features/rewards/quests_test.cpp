/*
 * Checks how buildQuests turns rules, owned grants and progress into an ordered list of quests,
 * and how progress and reward texts are worded. The quest tests start from one small catalogue,
 * fill in a Rewards value in memory and compare the triggers that come out, so both the choice and
 * the order of quests show in one assertion. The text test depends on the forge prices given to
 * rememberForgeItems, which stay in force for later calls until they are replaced.
 */
#include "core/services/forge_items.h"
#include "features/rewards/models/quests.h"
#include "shared/rewards/reward_texts.h"

#include <gtest/gtest.h>

using namespace belmiq;

namespace {

// Splits the id at its first colon: "hat:crown" gives kind "hat" and ref "crown". Further colons
// would stay in the ref, since the second section runs to the end.
RewardItem questItem(const QString& id, qint64 order, std::optional<qint64> price = std::nullopt) {
    RewardItem item;
    item.id = id;
    item.kind = id.section(u':', 0, 0);
    item.ref = id.section(u':', 1);
    item.name = item.ref;
    item.sortOrder = order;
    item.priceSparks = price;
    return item;
}

// Sets just the item's identity and the source. The source matters as much as the item here,
// because a quest can count as done through either.
RewardGrant questGrant(const QString& itemId, const QString& source) {
    RewardGrant grant;
    grant.itemId = itemId;
    grant.kind = itemId.section(u':', 0, 0);
    grant.ref = itemId.section(u':', 1);
    grant.source = source;
    return grant;
}

QStringList triggersOf(const QList<Quest>& quests) {
    QStringList triggers;
    for (const Quest& quest : quests)
        triggers.append(quest.trigger);
    return triggers;
}

// A catalogue of catalogue hats, a weapon, the voucher and an item the client cannot draw.
Rewards questRewards() {
    Rewards rewards;
    // The hats' sort orders fall from 5 to 2 while their list positions rise, so sortOrder and
    // list position can't be mistaken for each other.
    rewards.items = {questItem("hat:crown", 5),     questItem("hat:halo", 4),
                     questItem("hat:wizard", 3),    questItem("hat:fedora", 2),
                     questItem("weapon:katana", 1), questItem("token:banner_choice", 6),
                     questItem("hat:not_a_hat", 0)};
    return rewards;
}

TEST(QuestsTest, OneQuestPerTriggerFromTheFirstRuleTheClientCanShow) {
    Rewards rewards = questRewards();
    // Each rule holds a trigger, an item id, whether it is enabled, and sparks. Of the five
    // friends_3 rules the first three are passed over, the fourth gives the halo with 30 sparks,
    // and the fifth comes too late.
    rewards.rules = {{"friends_3", "hat:not_a_hat", true, 0}, // a hat outside the catalogue
                     {"friends_3", "hat:missing", true, 0},   // an item outside the server's catalogue
                     {"friends_3", "hat:crown", false, 0},    // disabled
                     {"friends_3", "hat:halo", true, 30},     // the first that counts
                     {"friends_3", "hat:wizard", true, 0},    // the same trigger again
                     {"marble_battle_won", "weapon:katana", true, 0},
                     {"create_server", "token:banner_choice", true, 0}};
    QList<Quest> quests = buildQuests(rewards);
    // The katana's rule is enabled and its item is in the catalogue, yet it gives no quest while
    // nothing owned comes from the marble game. ASSERT stops the test here because the next lines
    // index the list.
    ASSERT_EQ(triggersOf(quests), (QStringList{"friends_3", "create_server"}));
    EXPECT_EQ(quests[0].item.id, "hat:halo");
    EXPECT_EQ(quests[0].sparks, 30);

    // A weapon's quest appears once the user plays the marble game.
    rewards.owned = {questGrant("hat:fedora", "marble_kingdom")};
    // No rule gives the fedora, so it is the grant's source, marble_kingdom, that brings the
    // weapon's quest in.
    quests = buildQuests(rewards);
    EXPECT_TRUE(triggersOf(quests).contains("marble_battle_won"));
}

TEST(QuestsTest, OpenQuestsComeFirstTheFurthestAlongFirstThenInCatalogueOrder) {
    Rewards rewards = questRewards();
    rewards.rules = {{"friends_3", "hat:crown", true, 0},
                     {"feedback", "hat:halo", true, 0},
                     {"referral", "hat:wizard", true, 0},
                     {"server_growth", "hat:fedora", true, 0},
                     {"streak_30", "token:banner_choice", true, 0}};
    // The 5 of 3 for friends_3 is beyond its target, but that quest is done and so sorts behind
    // open ones that have got less far.
    rewards.progress = {{"server_growth", {2, 3}}, {"friends_3", {5, 3}}};
    rewards.streakDays = 3;
    // Done through its trigger though the item is not owned; and the wizard is owned without
    // any grant carrying its trigger.
    rewards.owned = {questGrant("hat:other", "friends_3"), questGrant("hat:wizard", "shop")};
    // The open quests sort by share done: 2/3 is about 0.67, 3/30 is 0.1, and feedback has no
    // progress at all.
    const QList<Quest> quests = buildQuests(rewards);
    // growth 2/3, streak 3/30, then halo (order 4) before nothing; done ones last.
    ASSERT_EQ(triggersOf(quests).mid(0, 3), (QStringList{"server_growth", "streak_30", "feedback"}));
    // Just the done state is checked for the last two, so their order between themselves is left
    // open.
    EXPECT_TRUE(quests[3].done);
    EXPECT_TRUE(quests[4].done);
    // No progress entry was given for streak_30, so the 3 can only come from streakDays.
    EXPECT_EQ(quests[1].progress->current, 3);
    EXPECT_EQ(quests[1].progress->target, 30);
}

TEST(QuestsTest, ProgressLabelsClampAndUseTheTriggersUnit) {
    struct Case {
        const char* trigger;
        QuestProgress progress;
        const char* label;
    };
    // 7 of 5 is cut down to 5 and -2 is raised to 0. A trigger with no unit of its own, as in the
    // last row, is counted in days.
    const Case cases[] = {
        {"friends_3", {7, 5}, "5 of 5 friends"},
        {"server_growth", {-2, 25}, "0 of 25 members"},
        {"marble_world_conquests_10", {4, 10}, "4 of 10 cities"},
        {"streak_30", {30, 30}, "30 of 30 days"},
        {"something_new", {1, 2}, "1 of 2 days"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(questProgressLabel(QString::fromLatin1(c.trigger), c.progress), c.label) << c.trigger;
}

TEST(RewardTextsTest, ReasonsByVoiceSourceAndForgeItems) {
    // The crown is known with a price and the fedora without one. That difference decides whether
    // an item with no telling source is described as available in the forge or as awarded by the
    // team.
    rememberForgeItems({{"hat:crown", 300}, {"hat:fedora", std::nullopt}});
    struct Case {
        std::optional<QString> source;
        std::optional<QString> itemId;
        const char* owner;
        const char* neutral;
    };
    // A known source wins over the forge price: the crown with friends_3 is explained by the
    // friends, while the same crown with an unknown source falls back to the forge.
    const Case cases[] = {
        {QString("anniversary_1y"), std::nullopt, "Spend a year on Belmiq", "Earned after a year on Belmiq"},
        {QString("Register"), std::nullopt, "Awarded by the Belmiq team", "Awarded by the Belmiq team"},
        {QString("unknown"), QString("hat:crown"), "Available in the Zuzoz Aruzi",
         "Available in the Zuzoz Aruzi"},
        {std::nullopt, QString("hat:fedora"), "Awarded by the Belmiq team", "Awarded by the Belmiq team"},
        {QString("friends_3"), QString("hat:crown"), "Add 3 friends", "Earned by making 3 friends"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rewardReasonForOwner(c.source, c.itemId), c.owner);
        EXPECT_EQ(rewardReasonNeutral(c.source, c.itemId), c.neutral);
    }
    // Notes are trimmed first, and one that is then empty becomes nullopt, so callers needn't test
    // for blank text.
    EXPECT_EQ(rewardStoryForOwner(QString("feedback"), QString("   ")).note, std::nullopt);
    EXPECT_EQ(rewardStoryForOwner(QString("feedback"), QString("  thanks ")).note, "thanks");
    // A ref with a text of its own keeps it even when a price is passed, as with the 100 here.
    EXPECT_EQ(rewardLockedHow("usurper_sword", 100),
              "Be the best player of a Global game; yours while you hold the title");
    EXPECT_EQ(rewardLockedHow("broken_crown", std::nullopt),
              "Lose the Usurper's title in Riraza Riravud. Win it back to be rid of it");
    // The halo was not remembered above, so the price passed in is enough by itself to give the
    // forge text.
    EXPECT_EQ(rewardLockedHow("halo", 5), "Available in the Zuzoz Aruzi");
    EXPECT_EQ(rewardLockedHow("crown", std::nullopt), "Available in the Zuzoz Aruzi"); // sold in the forge
    // A rarity without a label is shown as it was received and takes the colour of "common".
    EXPECT_EQ(rewardRarityLabel("mythic"), "mythic");
    EXPECT_EQ(rewardRarityColor("mythic"), rewardRarityColor("common"));
    // A blank reason leaves out the line break too, so the tooltip stays on one line.
    EXPECT_EQ(rewardTooltip("Crown", "legendary", QString("  ")), "Crown · Legendary");
    EXPECT_EQ(rewardTooltip("Crown", "legendary", QString(" Add 3 friends ")),
              "Crown · Legendary\nAdd 3 friends");
    // Empties the remembered prices again; otherwise later tests in the same process would still
    // find the crown sold in the forge.
    rememberForgeItems({});
}

} // namespace
