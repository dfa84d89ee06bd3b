/*
 * Drives the hat selection grid as a user would and checks its cards, its layout and its outline.
 * The grid does not keep a choice of its own: a tap only calls onSelect, and the outline moves
 * when the owner calls setSelected(). The helpers find cards by object name and position and read
 * the outline from grabbed pixels, so a grid has to be sized before they are used.
 */
#include "shared/hats/hat_picker.h"

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

using namespace belmiq;

namespace {

QList<QWidget*> hatCards(const HatSelectGrid& grid) {
    QList<QWidget*> cards;
    for (QWidget* child : grid.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child->objectName().startsWith(u"hat_card_"))
            cards.append(child);
    // Sorted by row and then by column, so the list follows what is seen on screen and not the
    // order in which the cards were created.
    std::sort(cards.begin(), cards.end(),
              [](QWidget* a, QWidget* b) { return std::pair(a->y(), a->x()) < std::pair(b->y(), b->x()); });
    return cards;
}

// Whether the card shows the selection outline (its purple border pixel at the left middle).
bool showsSelected(QWidget* card) {
    const QImage image = card->grab().toImage();
    const QColor edge = image.pixelColor(1, image.height() / 2);
    // Asks for strong blue, some red and little green instead of one exact colour, which leaves
    // room for antialiasing.
    return edge.red() > 0x70 && edge.blue() > 0xD0 && edge.green() < 0x60;
}

TEST(HatPickerTest, CardsFollowTheCatalogueAndTheOwnersChoice) {
    QList<std::optional<QString>> taps;
    HatSelectGrid::Options options;
    options.hatIds = {"crown", "not_a_hat", "halo", "fedora"};
    options.selected = QStringLiteral("halo");
    options.showNone = true;
    // Only records the tap and leaves the selection alone, which is why the outline is expected to
    // stay on halo after the other card is clicked.
    options.onSelect = [&](std::optional<QString> id) { taps.append(id); };
    options.notes = {{"crown", "Add 3 friends"}};
    auto* extra = new QLabel("weapon");
    // The grid becomes the label's parent and, as usual in Qt, deletes it along with itself.
    options.extra = {extra};
    HatSelectGrid grid(options);
    grid.resize(420, grid.heightForWidth(420));
    grid.show();
    const QList<QWidget*> cards = hatCards(grid);
    ASSERT_EQ(cards.size(), 4); // the unknown id has no card
    QStringList names;
    for (QWidget* card : cards)
        names.append(card->objectName());
    EXPECT_EQ(names, (QStringList{"hat_card_none", "hat_card_crown", "hat_card_halo", "hat_card_fedora"}));
    EXPECT_EQ(extra->parentWidget(), &grid);
    // The note goes on its own line below the name and rarity, and only for the hat it was given
    // for.
    EXPECT_EQ(cards[1]->toolTip(), "Crown · Legendary\nAdd 3 friends");
    EXPECT_TRUE(cards[0]->toolTip().isEmpty());
    EXPECT_FALSE(showsSelected(cards[1]));
    EXPECT_TRUE(showsSelected(cards[2]));

    // Tapping the selected card reports it again; the grid keeps showing the owner's choice.
    QTest::mouseClick(cards[2], Qt::LeftButton);
    QTest::mouseClick(cards[0], Qt::LeftButton);
    EXPECT_EQ(taps, (QList<std::optional<QString>>{QString("halo"), std::nullopt}));
    EXPECT_TRUE(showsSelected(cards[2]));
    grid.setSelected(std::nullopt);
    EXPECT_TRUE(showsSelected(cards[0]));
    EXPECT_FALSE(showsSelected(cards[2]));
}

TEST(HatPickerTest, TilesFlowIntoColumnsNoWiderThanTheTile) {
    HatSelectGrid::Options options;
    options.hatIds = {"crown", "halo", "fedora", "wizard", "santa"};
    // Three columns across 400 would be wider than 94, so a fourth is added; four of 92.5 take 370
    // and leave 30 for the three gaps. The fifth hat starts a second row.
    options.tileSize = 94;
    HatSelectGrid grid(options);
    // 400 px: four columns of 92.5 px, two rows.
    grid.resize(400, grid.heightForWidth(400));
    grid.show();
    const QList<QWidget*> cards = hatCards(grid);
    ASSERT_EQ(cards.size(), 5);
    EXPECT_LE(cards[0]->width(), 94);
    EXPECT_EQ(cards[3]->y(), cards[0]->y());
    EXPECT_GT(cards[4]->y(), cards[0]->y());
    // Cards keep a width to height ratio of 0.76, so 92.5 wide gives about 121.7 high; one pixel
    // is allowed for rounding.
    EXPECT_NEAR(cards[0]->height(), cards[0]->width() / 0.76, 1);
    EXPECT_EQ(grid.heightForWidth(400), 2 * cards[0]->height() + HatSelectGrid::kGap);

    HatSelectGrid::Options none;
    none.showNone = true;
    HatSelectGrid alone(none);
    alone.resize(300, alone.heightForWidth(300));
    ASSERT_EQ(hatCards(alone).size(), 1);
    EXPECT_TRUE(showsSelected(hatCards(alone)[0])); // "No hat" is selected when nothing is
}

} // namespace
