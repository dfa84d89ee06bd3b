/*
 * Builds reward records from JSON and answers questions about them by scanning the parsed lists.
 * Rewards::fromJson hands each list element and progress entry to that type's own fromJson, and
 * the queries then work on the stored lists without caching anything. Item ids identify what a
 * grant is for, while the hat and weapon queries match grants to the catalogue by kind and ref.
 * The order of both lists matters: a later entry in `owned` counts as the newer grant, and `items`
 * sets the display order of refs.
 */
#include "core/models/rewards.h"

#include "core/models/record_reading.h"

#include <algorithm>

namespace belmiq {

namespace {

// Keeps the order of `grants` and any repeats; the kind must match exactly, including case.
QList<RewardGrant> grantsOfKind(const QList<RewardGrant>& grants, const QString& kind) {
    QList<RewardGrant> result;
    for (const RewardGrant& grant : grants) {
        if (grant.kind == kind)
            result.append(grant);
    }
    return result;
}

} // namespace

RewardItem RewardItem::fromJson(const Json& json) {
    const JsonReader r(json);
    RewardItem item;
    item.id = r.text("id");
    item.kind = r.text("kind");
    item.ref = r.text("ref");
    item.name = r.text("name");
    // The struct's initial value serves as the fallback, so "common" is spelled in one place.
    item.rarity = r.text("rarity", item.rarity);
    item.sortOrder = r.integer("sort_order");
    // Without a metadata object the member keeps its initial empty object, so variant() has an
    // object to look in.
    if (const auto metadata = r.looseObject("metadata"))
        item.metadata = metadata->json();
    item.priceSparks = r.optTruncated("price_sparks");
    r.optText("description"); // not kept, but it must be a text
    return item;
}

std::optional<QString> RewardItem::variant() const {
    return JsonReader(metadata).nonEmptyText("variant");
}

RewardGrant RewardGrant::fromJson(const Json& json) {
    const JsonReader r(json);
    RewardGrant grant;
    grant.itemId = r.text("item_id");
    grant.kind = r.text("kind");
    grant.ref = r.text("ref");
    grant.name = r.text("name");
    grant.rarity = r.text("rarity", grant.rarity);
    grant.source = r.text("source");
    grant.note = r.optText("note");
    grant.isNew = r.boolean("is_new");
    r.optText("granted_at"); // not kept, but it must be a text
    return grant;
}

RewardRule RewardRule::fromJson(const Json& json) {
    const JsonReader r(json);
    // The values fill RewardRule by position, so they must follow its declaration order. Swapping
    // the two texts would still compile.
    return {r.text("trigger"), r.text("item_id"), r.boolDefaultTrue("is_enabled"), r.truncated("sparks")};
}

QuestProgress QuestProgress::fromJson(const Json& json) {
    const JsonReader r(json);
    return {r.truncated("current"), r.truncated("target")};
}

// Testing for less than 1 rules out a negative target as well as division by zero. The casts come
// before the division because integers would give 0 for 3 of 4 instead of 0.75. The clamp turns 7
// of 5 into 1 and -2 of 5 into 0.
double QuestProgress::fraction() const {
    if (target < 1)
        return 0;
    return std::clamp(double(current) / double(target), 0.0, 1.0);
}

Rewards Rewards::fromJson(const Json& json) {
    const JsonReader r(json);
    Rewards rewards;
    rewards.items = r.looseList<RewardItem>("items", &RewardItem::fromJson);
    rewards.owned = r.looseList<RewardGrant>("owned", &RewardGrant::fromJson);
    rewards.rules = r.looseList<RewardRule>("rules", &RewardRule::fromJson);
    rewards.wornHatId = r.optText("worn_hat_id");
    rewards.wornWeaponId = r.optText("worn_weapon_id");
    rewards.wornBannerId = r.optText("worn_banner_id");
    rewards.streakDays = r.integer("streak_days");
    rewards.collectionPublic = r.boolDefaultTrue("collection_public");
    rewards.unseenCount = r.integer("unseen_count");
    rewards.onboarded = r.boolDefaultTrue("onboarded");
    if (const auto progress = r.looseObject("progress")) {
        for (auto it = progress->json().begin(); it != progress->json().end(); ++it) {
            // An entry that is not an object is passed over alone and the other quests are still
            // read.
            if (it.value().is_object())
                rewards.progress.insert(QString::fromStdString(it.key()), QuestProgress::fromJson(it.value()));
        }
    }
    return rewards;
}

// Walks `owned` backwards to put the latest first. It goes by the isNew flags alone; unseenCount
// is a separate number from the JSON and is not consulted.
QList<RewardGrant> Rewards::unseen() const {
    QList<RewardGrant> result;
    for (auto it = owned.crbegin(); it != owned.crend(); ++it) {
        if (it->isNew)
            result.append(*it);
    }
    return result;
}

// Grants a1, b1, a2 give (a, a2), (b, b1): a repeated id has its grant overwritten in place and
// keeps its first position. A map keyed by id would lose that order. The search runs over the
// result for each grant, so the cost grows with the square of the list.
QList<QPair<QString, RewardGrant>> Rewards::ownedByItemId() const {
    QList<QPair<QString, RewardGrant>> result;
    for (const RewardGrant& grant : owned) {
        const auto seen = std::find_if(result.begin(), result.end(),
                                       [&grant](const auto& entry) { return entry.first == grant.itemId; });
        if (seen != result.end())
            seen->second = grant;
        else
            result.append({grant.itemId, grant});
    }
    return result;
}

// The loop over the catalogue decides both order and content. With owned refs c, a, a and
// catalogue refs a, b, c the result is a, c: repeated grants count once, and an owned ref without
// a catalogue item is dropped. The kind is checked on both sides, so a hat and a weapon with the
// same ref are not confused.
QStringList Rewards::ownedRefsOfKind(const QString& kind) const {
    QStringList ownedRefs;
    for (const RewardGrant& grant : grantsOfKind(owned, kind))
        ownedRefs.append(grant.ref);
    QStringList result;
    for (const RewardItem& item : items) {
        if (item.kind == kind && ownedRefs.contains(item.ref))
            result.append(item.ref);
    }
    return result;
}

QStringList Rewards::ownedHatRefs() const {
    return ownedRefsOfKind(QStringLiteral("hat"));
}

QStringList Rewards::ownedWeaponRefs() const {
    return ownedRefsOfKind(QStringLiteral("weapon"));
}

// The first item with this ref decides, even when it has no variant. Ownership plays no part.
std::optional<QString> Rewards::kingsSwordVariantFromCatalog() const {
    for (const RewardItem& item : items) {
        if (item.ref == u"kings_sword")
            return item.variant();
    }
    return std::nullopt;
}

bool Rewards::inMarbleKingdom() const {
    return std::any_of(owned.begin(), owned.end(),
                       [](const RewardGrant& grant) { return grant.source == u"marble_kingdom"; });
}

// `total` is taken from the JSON and not counted from `owned`, so the two may differ.
RewardCollection RewardCollection::fromJson(const Json& json) {
    const JsonReader r(json);
    return {r.looseList<RewardGrant>("owned", &RewardGrant::fromJson), r.integer("total")};
}

QList<RewardGrant> RewardCollection::hats() const {
    return grantsOfKind(owned, QStringLiteral("hat"));
}

QList<RewardGrant> RewardCollection::weapons() const {
    return grantsOfKind(owned, QStringLiteral("weapon"));
}

} // namespace belmiq
