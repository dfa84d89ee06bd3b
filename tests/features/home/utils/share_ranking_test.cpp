/*
 * Checks how share destinations are ranked by their latest activity. Conversations and recent
 * shares are built at minute offsets from one fixed time, so the expected order can be read from
 * the numbers. The mixed ranking merges channels and conversations and drops those without a time,
 * whereas the direct message section keeps such conversations at the end. Notes to self appear in
 * neither result.
 */
#include "features/home/utils/share_ranking.h"

#include <gtest/gtest.h>

using namespace belmiq;

namespace {

const QDateTime kBase(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);

// Gives the text form that the records store: minutes(5) is "2026-03-01T12:05:00.000Z".
QString minutes(int offset) {
    return kBase.addSecs(offset * 60).toString(Qt::ISODateWithMs);
}

// Without lastAt the conversation has no last message at all, which makes the ranking fall back to
// updatedAt.
Conversation conversation(const QString& id, const QString& updatedAt,
                          std::optional<QString> lastAt = std::nullopt, bool self = false) {
    Conversation made;
    made.id = id;
    made.isSelf = self;
    made.updatedAt = updatedAt;
    if (lastAt) {
        DmMessage last;
        last.createdAt = *lastAt;
        made.lastMessage = last;
    }
    return made;
}

// Tags each target so that both kinds fit in one list: "d:" with the conversation id, or "c:" with
// server and channel id.
QStringList idsOf(const QList<RankedShareTarget>& ranked) {
    QStringList ids;
    for (const RankedShareTarget& target : ranked)
        ids << (target.conversation ? "d:" + target.conversation->id
                                    : "c:" + target.serverId + "/" + target.channelId);
    return ids;
}

} // namespace

TEST(ShareRankingTest, ChannelsAndConversationsMixByTimeNewestFirst) {
    const QList<Conversation> conversations{
        conversation("old", minutes(0), minutes(5)),             // last message at +5
        conversation("shared", minutes(1), minutes(2)),          // a share at +30 wins over its last message
        conversation("bare", minutes(20)),                       // no last message: its update
        conversation("timeless", "not a time"),                  // left out
        conversation("notes", minutes(50), std::nullopt, true)}; // notes to self: never a candidate
    // "shared" is listed twice, at +30 and +10, and must come out once, placed by the later time.
    const QList<RecentDestination> recents{RecentDestination::channel("s1", "c1", kBase.addSecs(40 * 60)),
                                           RecentDestination::conversation("shared", kBase.addSecs(30 * 60)),
                                           RecentDestination::conversation("shared", kBase.addSecs(10 * 60)),
                                           RecentDestination::channel("s2", "c9", kBase.addSecs(-60 * 60))};
    // The times in order are +40, +30, +20, +5 and -60. The notes at +50 would lead if they were
    // let in. The parentheses keep the macro from splitting the list at its commas.
    EXPECT_EQ(idsOf(rankShareDestinations(conversations, recents)),
              (QStringList{"c:s1/c1", "d:shared", "d:bare", "d:old", "c:s2/c9"}));
}

TEST(ShareRankingTest, TheDirectMessageSectionPutsConversationsWithoutATimeLast) {
    const QList<Conversation> conversations{conversation("timeless", ""), conversation("a", minutes(1)),
                                            conversation("b", minutes(2), minutes(3)),
                                            conversation("notes", minutes(9), std::nullopt, true)};
    // The share at +60 lifts "a" from +1 above "b", whose last message is at +3. An empty time
    // sorts last instead of removing the conversation.
    const QList<Conversation> sorted =
        sortShareDms(conversations, {RecentDestination::conversation("a", kBase.addSecs(60 * 60))});
    QStringList ids;
    for (const Conversation& c : sorted)
        ids << c.id;
    EXPECT_EQ(ids, (QStringList{"a", "b", "timeless"}));
}
