#pragma once

#include "core/models/rewards.h"

#include <QList>
#include <QString>
#include <optional>

namespace belmiq {

// A reward the user can still work towards, or has earned through its rule.
struct Quest {
    QString trigger;
    RewardItem item;
    qint64 sparks = 0;
    bool done = false;
    std::optional<QuestProgress> progress;
};

// One quest per trigger, from the first enabled rule for it whose item the client can show
// (a catalogue hat, the banner voucher, or a catalogue weapon for a player of the marble
// game): open quests first, the furthest along first, then the catalogue's order.
QList<Quest> buildQuests(const Rewards& rewards);
// "{n} of {total} ..." in the trigger's unit, n clamped to 0..total.
QString questProgressLabel(const QString& trigger, const QuestProgress& progress);

inline constexpr const char* kBannerVoucherId = "token:banner_choice";

} // namespace belmiq
