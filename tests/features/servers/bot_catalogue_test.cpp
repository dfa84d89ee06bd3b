/*
 * Checks the layout arithmetic of the bot catalogue, the label choice of a card's add button, and
 * the reading of bot lists and server counts from JSON. The column test compares the pure
 * functions with a real grid of five cards, so the two can't drift apart.
 */
#include "core/l10n/translations.h"
#include "core/models/bot_listing.h"
#include "features/servers/models/bot_catalogue_layout.h"
#include "features/servers/widgets/bot_card.h"
#include "features/servers/widgets/bot_card_grid.h"

#include <QPushButton>
#include <gtest/gtest.h>

using namespace belmiq;

namespace {

struct ColumnCase {
    double available;
    int columns;
};

class BotCatalogueColumns : public ::testing::TestWithParam<ColumnCase> {};

// The grid is measured in the widget the page shows, inside its 24 px side insets.
TEST_P(BotCatalogueColumns, TheRoomBetweenTheInsetsChoosesTheColumns) {
    const ColumnCase& c = GetParam();
    EXPECT_EQ(bot_catalogue::columnsFor(c.available), c.columns);
    QList<QWidget*> cards;
    for (int i = 0; i < 5; ++i)
        cards << new BotCard(Json{{"id", "b" + std::to_string(i)}, {"name", "Bot"}}, {});
    BotCardGrid grid(cards, 24);
    // Adds the two 24 px insets back, so the room between them is exactly `available`: 640 gives a
    // grid of 688 px.
    grid.resize(int(c.available) + 48, 800);
    grid.show();
    EXPECT_EQ(grid.columns(), c.columns);
    const int width = cards[0]->width();
    // Widgets have whole-pixel widths, so the computed width is cut down to an integer.
    EXPECT_EQ(width, int(bot_catalogue::cardWidth(c.available, c.columns)));
    // Five cards: the last row holds what is left, and the cards of a row share its height.
    if (c.columns == 3) {
        // With three columns the five cards split into 3 and 2, which puts the cards at index 3
        // and 4 in the second row.
        EXPECT_EQ(cards[3]->y(), cards[4]->y());
        EXPECT_EQ(cards[3]->height(), cards[4]->height());
        EXPECT_GT(cards[3]->y(), cards[2]->y());
    }
}

// Pairs on either side of both limits: two columns start at 640 and three at 1000.
INSTANTIATE_TEST_SUITE_P(Breakpoints, BotCatalogueColumns,
                         ::testing::Values(ColumnCase{639, 1}, ColumnCase{640, 2}, ColumnCase{999, 2},
                                           ColumnCase{1000, 3}));

TEST(BotCardAddButton, TheLabelFollowsTheCardWidth) {
    // Stands in for font metrics: the long label takes 110 px and the others 30, so the outcome
    // doesn't depend on installed fonts.
    const auto measure = [](const QString& key) { return key == u"add_bot_to_server" ? 110.0 : 30.0; };
    const bot_catalogue::AddButtonShape narrow = bot_catalogue::addButtonShape(479, measure);
    EXPECT_EQ(narrow.labelKey, "bot_card_add");
    EXPECT_TRUE(narrow.tooltip);
    const bot_catalogue::AddButtonShape wide = bot_catalogue::addButtonShape(480, measure);
    EXPECT_EQ(wide.labelKey, "add_bot_to_server");
    EXPECT_FALSE(wide.tooltip);
    // At 300 not even the short label is used; the tooltip then has to say what the button does.
    const bot_catalogue::AddButtonShape tight = bot_catalogue::addButtonShape(300, measure);
    EXPECT_TRUE(tight.labelKey.isEmpty());
    EXPECT_TRUE(tight.tooltip);
}

TEST(BotListing, ListRepliesKeepObjectsAndCountsReadAsTruncatedNumbers) {
    const Json reply = Json::parse(R"({"bots": [{"id": 3, "name": "A"}, "x", {}, {"id": "b"}]})");
    const QList<Json> bots = bot_listing::objectsOf(reply, "bots");
    // Of the four entries, the string and the empty object are dropped. The numeric id 3 reads as
    // "3", and a bot without a name shows its id.
    ASSERT_EQ(bots.size(), 2);
    EXPECT_EQ(bot_listing::id(bots[0]), "3");
    EXPECT_EQ(bot_listing::shownName(bots[1]), "b");
    EXPECT_TRUE(bot_listing::objectsOf(Json::parse(R"({"bots": {"id": 1}})"), "bots").isEmpty());

    l10n::setCurrentLanguage(QStringLiteral("en"));
    EXPECT_EQ(bot_listing::serverCountLabel(Json{{"server_count", 0}}), l10n::tr("bot_server_count_none"));
    // Cut off, 1.7 counts as 1 and takes the singular; rounding would make it 2.
    EXPECT_EQ(bot_listing::serverCountLabel(Json{{"server_count", 1.7}}), l10n::tr("bot_server_count_one"));
    EXPECT_EQ(bot_listing::serverCountLabel(Json{{"server_count", 7}}),
              l10n::trArgs("bot_server_count", {{"count", "7"}}));
}

} // namespace
