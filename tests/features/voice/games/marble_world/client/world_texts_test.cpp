/*
 * Checks the texts shown to players: durations written as a clock, and error codes turned into
 * messages, with a general message for codes that are not known.
 */
#include "features/voice/games/marble_world/client/world_texts.h"

#include "core/l10n/translations.h"

#include <gtest/gtest.h>

namespace belmiq {
namespace {

using namespace std::chrono_literals;

TEST(WorldTextsTest, DurationsReadAsAClock) {
    // Negative time reads as zero and part seconds are cut, so 59 min 59.9 s stays at 59:59.
    // Minutes are padded only after an hour, and hours run on past 24.
    const std::pair<std::chrono::milliseconds, const char*> cases[] = {
        {-5s, "0:00"},      {5s, "0:05"},       {12min + 30s, "12:30"}, {59min + 59900ms, "59:59"},
        {1h, "1:00:00"},    {1h + 2min + 5s, "1:02:05"},              {100h + 7s, "100:00:07"},
    };
    for (const auto& [duration, text] : cases)
        EXPECT_EQ(worldDuration(duration), QString::fromLatin1(text)) << duration.count();
}

TEST(WorldTextsTest, CodesBecomeTheirMessages) {
    EXPECT_EQ(worldActionError(QStringLiteral("not_adjacent")), QStringLiteral("No road joins those two cities."));
    EXPECT_EQ(worldActionError(QStringLiteral("game_over")), QStringLiteral("This game is over."));
    EXPECT_EQ(worldActionError(QStringLiteral("no_free_city")), l10n::tr(QStringLiteral("marble_world_reason_no_free_city")));
    // No remaining time is passed here, so the message counts from zero.
    EXPECT_EQ(worldActionError(QStringLiteral("cooldown")), QStringLiteral("You can join again in 0:00."));
    EXPECT_EQ(worldJoinReason(QStringLiteral("cooldown"), 90s), QStringLiteral("You can join again in 1:30."));
    const QString failed = QStringLiteral("That did not go through. Check your connection and try again.");
    EXPECT_EQ(worldActionError(QStringLiteral("failed")), failed);
    EXPECT_EQ(worldActionError(QStringLiteral("something_new")), failed);
    EXPECT_EQ(worldJoinReason(QString()), QStringLiteral("You cannot join right now."));
    // This code has a message for actions but none for joining, so it gets the same general text
    // as an empty reason.
    EXPECT_EQ(worldJoinReason(QStringLiteral("not_adjacent")), QStringLiteral("You cannot join right now."));
}

} // namespace
} // namespace belmiq
