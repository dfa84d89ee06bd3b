/*
 * Covers how hand-added games and recorded playtime become one sorted list of rows, and how the
 * dialog for adding a game takes its sizes from the window.
 */
#include "features/home/utils/game_rows.h"

#include <gtest/gtest.h>

using namespace belmiq;

TEST(GameRowsTest, AHandAddedGameWithPlaytimeIsOneRowWithItsOwnNameAndProcess) {
    // "  caves " matches "Caves" once outer spaces and case are ignored; the hand-added spelling
    // wins.
    const QList<GameRow> rows = buildGameRows({{"caves.exe", "Caves"}}, {{"  caves ", 30}, {"Moss", 10}});
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0], (GameRow{"Caves", QStringLiteral("caves.exe"), 30}))
        << "its name, its process, the minutes";
    EXPECT_EQ(rows[1], (GameRow{"Moss", std::nullopt, 10}));
}

TEST(GameRowsTest, PlaytimeUnderOneNameMergesWithTheFirstNameAndTheLargerCount) {
    // The larger count is kept, 40, and not the sum of 45.
    const QList<GameRow> rows = buildGameRows({}, {{"Lava Run", 5}, {" lava run ", 40}});
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0], (GameRow{"Lava Run", std::nullopt, 40}));
}

TEST(GameRowsTest, MostPlayedFirstThenByNameRegardlessOfCase) {
    const QList<GameRow> rows =
        buildGameRows({{"zed.exe", "zed"}, {"apple.exe", "Apple"}}, {{"Basalt", 0}, {"Top", 90}});
    QStringList names;
    for (const GameRow& row : rows)
        names << row.name;
    EXPECT_EQ(names, (QStringList{"Top", "Apple", "Basalt", "zed"}));
}

TEST(GameRowsTest, TheAddDialogSizesItselfByTheWindow) {
    // Below 520 the width is the window less 80, so 519 gives 439; from 520 it is 420. Heights are
    // 30 percent, held between 120 and 260.
    const std::pair<int, int> widths[] = {{500, 420}, {519, 439}, {520, 420}, {1280, 420}};
    for (const auto& [window, content] : widths)
        EXPECT_EQ(addGameContentWidth(window), content) << window;
    const std::pair<int, int> heights[] = {{300, 120}, {600, 180}, {1000, 260}};
    for (const auto& [window, box] : heights)
        EXPECT_EQ(addGameCandidateBoxHeight(window), box) << window;
}
