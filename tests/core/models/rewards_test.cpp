/*
 * Parses small JSON texts into reward records and checks which malformed input is tolerated, which
 * throws, and what the derived views make of the result. Each test builds its own input through
 * the support helper json, so no state passes from one to the next. Wrong containers and stray
 * list entries degrade to empty or are skipped, while a wrongly typed field inside a list element
 * fails the whole parse.
 */
#include "core/models/rewards.h"

#include "tests/core/models/model_test_support.h"

#include <gtest/gtest.h>

using namespace belmiq;
using namespace belmiq::testing;

namespace {

// A grant without a note shows up as "-", so the result keeps one entry per grant and a comparison
// also catches an extra or missing grant.
QStringList notes(const QList<RewardGrant>& grants) {
    QStringList result;
    for (const RewardGrant& grant : grants)
        result << grant.note.value_or("-");
    return result;
}

} // namespace

TEST(Rewards, AnEmptyObjectIsAFreshState) {
    const Rewards rewards = Rewards::fromJson(json("{}"));
    EXPECT_TRUE(rewards.items.isEmpty() && rewards.owned.isEmpty() && rewards.rules.isEmpty());
    EXPECT_EQ(rewards.wornHatId, std::nullopt);
    EXPECT_EQ(rewards.streakDays, 0);
    EXPECT_TRUE(rewards.collectionPublic);
    EXPECT_TRUE(rewards.onboarded);
    EXPECT_TRUE(rewards.progress.isEmpty());

    // Neither 0 nor null is a JSON boolean, so both flags keep their default of true; it takes a
    // real false to switch onboarded off.
    EXPECT_TRUE(Rewards::fromJson(json(R"({"collection_public": 0})")).collectionPublic);
    EXPECT_TRUE(Rewards::fromJson(json(R"({"onboarded": null})")).onboarded);
    EXPECT_FALSE(Rewards::fromJson(json(R"({"onboarded": false})")).onboarded);
}

TEST(Rewards, ListsDegradeButElementsStayStrict) {
    // The text and the number are skipped because they are not objects, which leaves the one entry
    // that is.
    EXPECT_EQ(Rewards::fromJson(json(R"({"owned": ["x", 3, {"item_id": "i1"}]})")).owned.size(), 1);
    EXPECT_TRUE(Rewards::fromJson(json(R"({"items": "none", "rules": {}})")).items.isEmpty());
    EXPECT_THROW(Rewards::fromJson(json(R"({"owned": [{"item_id": 1}]})")), JsonFormatError);
    EXPECT_THROW(Rewards::fromJson(json(R"({"items": [{"description": 1}]})")), JsonFormatError);
    EXPECT_THROW(Rewards::fromJson(json(R"({"owned": [{"granted_at": 1}]})")), JsonFormatError);
    // 2.0 is a floating-point value in JSON, and streak_days refuses it, unlike price_sparks
    // below, which cuts 120.7 to 120.
    EXPECT_THROW(Rewards::fromJson(json(R"({"streak_days": 2.0})")), JsonFormatError);

    const RewardItem item = RewardItem::fromJson(json(R"({"price_sparks": 120.7, "rarity": null, "metadata": []})"));
    EXPECT_EQ(item.priceSparks, 120);
    EXPECT_EQ(item.rarity, "common");
    EXPECT_TRUE(item.metadata.empty());
    EXPECT_EQ(RewardItem::fromJson(json("{}")).priceSparks, std::nullopt);

    const RewardRule rule = RewardRule::fromJson(json(R"({"sparks": 5.9})"));
    EXPECT_TRUE(rule.enabled);
    EXPECT_EQ(rule.sparks, 5);
}

TEST(Rewards, QuestProgressFractions) {
    // "odd" maps to a number instead of an object and is dropped, so one entry remains; its
    // current of 3.9 is cut to 3.
    const Rewards rewards =
        Rewards::fromJson(json(R"({"progress": {"streak_7": {"current": 3.9, "target": 7}, "odd": 4}})"));
    ASSERT_EQ(rewards.progress.size(), 1);
    const QuestProgress progress = rewards.progress.value("streak_7");
    EXPECT_EQ(progress.current, 3);
    EXPECT_DOUBLE_EQ(progress.fraction(), 3.0 / 7.0);
    // A target of 0 gives 0 instead of a division by zero. The other results stay within 0 and 1:
    // 9 of 3 gives 1, and -2 of 3 gives 0.
    EXPECT_EQ((QuestProgress{5, 0}).fraction(), 0);
    EXPECT_EQ((QuestProgress{9, 3}).fraction(), 1);
    EXPECT_EQ((QuestProgress{-2, 3}).fraction(), 0);
    EXPECT_TRUE(Rewards::fromJson(json(R"({"progress": []})")).progress.isEmpty());
}

TEST(Rewards, DerivedViews) {
    const Rewards rewards = Rewards::fromJson(json(R"({
        "items": [{"id": "1", "kind": "hat", "ref": "crown"}, {"id": "2", "kind": "hat", "ref": "cap"},
                  {"id": "3", "kind": "weapon", "ref": "kings_sword", "metadata": {"variant": "gold"}},
                  {"id": "4", "kind": "hat", "ref": "crown"}],
        "owned": [{"item_id": "1", "kind": "hat", "ref": "crown", "is_new": true, "note": "first"},
                  {"item_id": "9", "kind": "hat", "ref": "ghost"},
                  {"item_id": "1", "kind": "hat", "ref": "crown", "is_new": true, "note": "second"},
                  {"item_id": "3", "kind": "weapon", "ref": "kings_sword", "source": "marble_kingdom"},
                  {"item_id": "token:banner_choice", "kind": "token"}]})"));
    // The later grant comes first, the reverse of the order in the input.
    EXPECT_EQ(notes(rewards.unseen()), (QStringList{"second", "first"}));
    const auto byId = rewards.ownedByItemId();
    // Five grants share four item ids. Id 1 occurs twice, and its entry carries the later grant,
    // the one noted "second".
    ASSERT_EQ(byId.size(), 4);
    EXPECT_EQ(byId[0].first, "1");
    EXPECT_EQ(byId[0].second.note, "second");
    // "ghost" is owned but has no item in the catalogue, and it is missing here; the repeated
    // "crown" is kept.
    EXPECT_EQ(rewards.ownedHatRefs(), (QStringList{"crown", "crown"}));
    EXPECT_EQ(rewards.ownedWeaponRefs(), QStringList{"kings_sword"});
    EXPECT_EQ(rewards.kingsSwordVariantFromCatalog(), "gold");
    EXPECT_TRUE(rewards.inMarbleKingdom());
    EXPECT_TRUE(rewards.owned.back().isBannerVoucher());
    EXPECT_TRUE(rewards.items[2].isWeapon());
    EXPECT_FALSE(Rewards::fromJson(json("{}")).kingsSwordVariantFromCatalog());

    // The bare 1 is skipped, which leaves three grants, with the banner at index 2. The total
    // stays 30 as sent and is not counted from the list.
    const RewardCollection collection = RewardCollection::fromJson(
        json(R"({"owned": [{"kind": "hat"}, {"kind": "weapon"}, {"kind": "banner"}, 1], "total": 30})"));
    EXPECT_EQ(collection.hats().size(), 1);
    EXPECT_EQ(collection.weapons().size(), 1);
    EXPECT_EQ(collection.total, 30);
    EXPECT_TRUE(collection.owned[2].isBanner());
}
