#pragma once

#include "core/utils/json.h"

#include <QList>

namespace belmiq {

// The members sidebar's three sections, as member maps in display order.
struct MemberBuckets {
    QList<Json> online;
    QList<Json> offline;
    QList<Json> bots;
};

// Bots (an "is_bot" of exactly true) apart; people online, busy or away first in list order;
// then offline people, the most recently seen first, those without a readable "last_seen"
// after, ties in list order.
MemberBuckets splitMembersForDisplay(const QList<Json>& members);

} // namespace belmiq
