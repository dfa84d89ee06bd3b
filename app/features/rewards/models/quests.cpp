/*
 * Turns the rewards state into the quest list and words its progress. The enabled rules are walked
 * in order, each is matched to its item, and items the client cannot draw are dropped. Progress
 * comes from the server's map or, for streak triggers, from the streak days, and a sort then puts
 * the list in display order.
 */
#include "features/rewards/models/quests.h"

#include "core/l10n/translations.h"
#include "shared/hats/hat_catalog.h"
#include "shared/weapons/weapon_catalog.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace belmiq {

namespace {

std::optional<qint64> streakTarget(const QString& trigger) {
    if (trigger == u"streak_7")
        return 7;
    if (trigger == u"streak_30")
        return 30;
    if (trigger == u"streak_365")
        return 365;
    return std::nullopt;
}

// The voucher is recognised by its id before the kind is looked at. An item whose ref a catalogue
// does not know is refused, as there would be nothing to draw for it.
bool showableItem(const RewardItem& item, bool marblePlayer) {
    if (item.id == QLatin1String(kBannerVoucherId))
        return true;
    if (item.kind == u"hat")
        return hatById(item.ref) != nullptr;
    return item.kind == u"weapon" && marblePlayer && weaponById(item.ref) != nullptr;
}

// Done quests and quests without progress count as 0, so the item's sort order decides among them.
double sortFraction(const Quest& quest) {
    return quest.done || !quest.progress ? 0.0 : quest.progress->fraction();
}

} // namespace

QList<Quest> buildQuests(const Rewards& rewards) {
    // The pointers lead into rewards.items, which outlives this call; each Quest takes its own
    // copy of the item.
    QHash<QString, const RewardItem*> items;
    for (const RewardItem& item : rewards.items)
        items.insert(item.id, &item);
    QSet<QString> ownedIds;
    QSet<QString> earnedSources;
    for (const RewardGrant& grant : rewards.owned) {
        ownedIds.insert(grant.itemId);
        earnedSources.insert(grant.source);
    }
    const bool marblePlayer = rewards.inMarbleKingdom();
    QList<Quest> quests;
    QSet<QString> triggers;
    for (const RewardRule& rule : rewards.rules) {
        if (!rule.enabled)
            continue;
        const RewardItem* item = items.value(rule.itemId);
        if (!item || !showableItem(*item, marblePlayer) || triggers.contains(rule.trigger))
            continue;
        // The trigger is claimed only after the item has passed, so a rule with an unshowable item
        // leaves room for a later rule on the same trigger.
        triggers.insert(rule.trigger);
        Quest quest{rule.trigger, *item, rule.sparks, false, std::nullopt};
        // Progress sent by the server wins over the streak count. With streakDays 9, "streak_7"
        // gives 7 of 7 and "streak_30" gives 9 of 30.
        if (rewards.progress.contains(rule.trigger))
            quest.progress = rewards.progress.value(rule.trigger);
        else if (const std::optional<qint64> target = streakTarget(rule.trigger))
            quest.progress = QuestProgress{std::clamp<qint64>(rewards.streakDays, 0, *target), *target};
        // Owning the item from any source completes the quest, and so does a grant from this
        // trigger that gave another item.
        quest.done = ownedIds.contains(item->id) || earnedSources.contains(rule.trigger);
        quests.append(quest);
    }
    std::stable_sort(quests.begin(), quests.end(), [](const Quest& a, const Quest& b) {
        if (a.done != b.done)
            return !a.done;
        const double fa = sortFraction(a);
        const double fb = sortFraction(b);
        if (fa != fb)
            return fa > fb;
        return a.item.sortOrder < b.item.sortOrder;
    });
    return quests;
}

QString questProgressLabel(const QString& trigger, const QuestProgress& progress) {
    static const QHash<QString, QString> keys{{"server_growth", "quest_members_progress"},
                                              {"marble_battle_won", "quest_battles_progress"},
                                              {"marble_cities_5", "quest_cities_progress"},
                                              {"marble_world_conquests_10", "quest_cities_progress"},
                                              {"marble_world_conquests_50", "quest_cities_progress"},
                                              {"marble_game_won", "quest_games_progress"},
                                              {"marble_games_5", "quest_games_progress"},
                                              {"marble_games_25", "quest_games_progress"},
                                              {"marble_world_reinforce_10", "quest_reinforce_progress"},
                                              {"friends_3", "quest_friends_progress"}};
    const qint64 total = progress.target;
    // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow.
    // 12 of 10 becomes 10, and a target of -1 gives 0.
    const qint64 n = std::clamp<qint64>(progress.current, 0, std::max<qint64>(total, 0));
    return l10n::trArgs(
        keys.value(trigger, QStringLiteral("reward_streak_progress")),
        {{QStringLiteral("n"), QString::number(n)}, {QStringLiteral("total"), QString::number(total)}});
}

} // namespace belmiq
