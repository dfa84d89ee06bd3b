/*
 * Follows a clan tag from its text rule through profile parsing and the per-user cache to the chip
 * that displays it. ClanTag::fromProfile turns profile JSON into a tag or nothing, rememberClan
 * stores the outcome under a user id, clanOf reads it back, and clanForMember chooses between a
 * member's own record and that cache. The cache outlives a single test, so each test that writes
 * to it uses its own user id. The chip is checked through its widget properties and through the
 * pixels it paints.
 */
#include "shared/clans/clan_cache.h"
#include "shared/clans/clan_tag.h"
#include "shared/clans/clan_tag_chip.h"

#include "core/constants/app_colors.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

using namespace belmiq;

namespace {

TEST(ClanTagRule, OnlyThreeUpperCaseLettersOrDigits) {
    // À and the full-width letters are upper case in Unicode and still refused, so a general
    // upper-case test would not do. The case ending in a newline catches a pattern whose end
    // anchor also matches before a final line break.
    const struct {
        const char16_t* text;
        bool valid;
    } cases[] = {
        {u"ABC", true},  {u"A1Z", true},  {u"007", true},   {u"abc", false}, {u"AbC", false},
        {u"AB", false},  {u"ABCD", false}, {u"A C", false}, {u"ÀBC", false}, {u"ABC\n", false},
        {u" ABC", false}, {u"", false},   {u"AB-", false},  {u"ＡＢＣ", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isValidClanTag(QString::fromUtf16(c.text)), c.valid) << QString::fromUtf16(c.text).toStdString();
}

TEST(ClanTagFromProfile, TakesAValidTagAndTheCommunityFieldsThatAreText) {
    // The tag decides whether there is a result at all: without valid tag text a good server id is
    // not enough. Community fields that are missing or not text become empty strings and do not
    // spoil the tag.
    const struct {
        Json profile;
        std::optional<ClanTag> expected;
    } cases[] = {
        {{{"clan_tag", "NRD"}, {"clan_server_id", "s-1"}, {"clan_server_name", "North Road"}},
         ClanTag{"NRD", "s-1", "North Road"}},
        {{{"clan_tag", "NRD"}}, ClanTag{"NRD", "", ""}},
        {{{"clan_tag", "NRD"}, {"clan_server_id", 7}, {"clan_server_name", nullptr}}, ClanTag{"NRD", "", ""}},
        {{{"clan_tag", "nrd"}, {"clan_server_id", "s-1"}}, std::nullopt},
        {{{"clan_tag", nullptr}, {"clan_server_id", "s-1"}}, std::nullopt},
        {{{"clan_tag", 123}}, std::nullopt},
        {{{"clan_server_id", "s-1"}}, std::nullopt},
        {Json::array({"NRD"}), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClanTag::fromProfile(c.profile), c.expected) << c.profile.dump();
}

// What counts is whether the key is present: valid text replaces the entry, null or invalid text
// clears it, and a profile without the key leaves it alone.
TEST(ClanCache, AProfileWithTheKeyReplacesTheEntryAndOneWithoutLeavesIt) {
    const QString ann = QStringLiteral("cache-ann");
    EXPECT_EQ(clanOf(ann), std::nullopt) << "nothing known yet";
    rememberClan(ann, {{"clan_tag", "NRD"}, {"clan_server_name", "North Road"}});
    EXPECT_EQ(clanOf(ann), (ClanTag{"NRD", "", "North Road"}));

    rememberClan(ann, {{"username", "ann"}});
    EXPECT_EQ(clanOf(ann), (ClanTag{"NRD", "", "North Road"})) << "a record without the key says nothing";

    rememberClan(ann, {{"clan_tag", nullptr}});
    EXPECT_EQ(clanOf(ann), std::nullopt) << "null: she wears none now";
    // A valid tag is stored first so that the invalid one has something to clear; after the null
    // above, the entry would be empty anyway.
    rememberClan(ann, {{"clan_tag", "SUN"}});
    rememberClan(ann, {{"clan_tag", "bad tag"}});
    EXPECT_EQ(clanOf(ann), std::nullopt) << "an invalid tag also means none";

    // An empty user id is never stored under, and a missing id reads as no clan.
    rememberClan(QString(), {{"clan_tag", "NRD"}});
    EXPECT_EQ(clanOf(QString()), std::nullopt);
    EXPECT_EQ(clanOf(std::nullopt), std::nullopt);
}

TEST(ClanForMember, ARecordThatSaysWinsForPeopleAndABotsTagComesFromTheLookupAlone) {
    const QString bo = QStringLiteral("member-bo");
    // The cache holds OWL while the record says SUN, so each result below shows which source was
    // used. The last argument tells whether the member is a bot.
    rememberClan(bo, {{"clan_tag", "OWL"}});
    const Json wearsSun = {{"clan_tag", "SUN"}, {"clan_server_id", "s-9"}};
    const Json wearsNone = {{"clan_tag", nullptr}};
    const Json saysNothing = {{"username", "bo"}};
    EXPECT_EQ(clanForMember(bo, &wearsSun, false), (ClanTag{"SUN", "s-9", ""}));
    EXPECT_EQ(clanForMember(bo, &wearsNone, false), std::nullopt) << "null: the record says none";
    EXPECT_EQ(clanForMember(bo, &saysNothing, false), (ClanTag{"OWL", "", ""}));
    EXPECT_EQ(clanForMember(bo, nullptr, false), (ClanTag{"OWL", "", ""}));
    EXPECT_EQ(clanOf(bo), (ClanTag{"OWL", "", ""})) << "reading a record does not store it";
    EXPECT_EQ(clanForMember(bo, &wearsSun, true), (ClanTag{"OWL", "", ""})) << "a bot's record is not asked";
}

class ClanTagChipTest : public ::testing::Test {
protected:
    const ClanTag north{"NRD", "s-1", "North Road"};
};

TEST_F(ClanTagChipTest, NamesItsCommunityInTheTooltipAndToAssistiveTools) {
    const ClanTagChip named(north, 10);
    EXPECT_EQ(named.objectName(), "clan_tag_chip");
    EXPECT_EQ(named.toolTip(), "Clan tag of North Road");
    EXPECT_EQ(named.accessibleName(), "Clan tag of North Road");

    // Without a community name there is nothing to put in the tooltip, but assistive tools still
    // get the tag itself.
    const ClanTagChip unnamed(ClanTag{"NRD", "s-1", ""}, 10);
    EXPECT_EQ(unnamed.toolTip(), "");
    EXPECT_EQ(unnamed.accessibleName(), "NRD");

    // Without a tag the chip takes no space and does not carry the object name, so a search by
    // that name finds only chips that show something.
    const ClanTagChip none(std::nullopt, 10);
    EXPECT_EQ(none.sizeHint(), QSize(0, 0));
    EXPECT_NE(none.objectName(), "clan_tag_chip");
}

TEST_F(ClanTagChipTest, IsARoundedBoxOfThePrimaryLightColourAroundTheTag) {
    const double size = 20;
    // At font size 20 the height is 25 for the line, 2 for the padding and 2 for the border, 29 in
    // all. Each side takes 0.4 x 20 + 1 = 9, so any width above 18 belongs to the letters.
    const QSizeF box = clanTagChipSize(north, size);
    // A line of 1.25 the font size, 0.05 of it above and below, and the 1-wide border.
    EXPECT_DOUBLE_EQ(box.height(), 1.25 * size + 2 * 0.05 * size + 2);
    EXPECT_GT(box.width(), 2 * (0.4 * size + 1));
    EXPECT_GT(clanTagChipSize(ClanTag{"WWW", "", ""}, size).width(), clanTagChipSize(ClanTag{"III", "", ""}, size).width());

    // The spare row and column keep the far edges in the picture when the fractional width is
    // rounded down.
    QImage image(box.toSize() + QSize(1, 1), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is read.
        QPainter painter(&image);
        paintClanTagChip(painter, QPointF(0, 0), north, size);
    }
    const QColor light = AppColors::primaryLight();
    const int middle = int(box.height() / 2);
    // Faint pixels lose colour precision to premultiplication.
    const auto near = [](const QColor& a, const QColor& b, int tolerance = 3) {
        return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
               std::abs(a.blue() - b.blue()) <= tolerance;
    };
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << "the corner is rounded off";
    const QColor border = image.pixelColor(0, middle);
    // The 45 % border lies over the edge of the 14 % fill.
    EXPECT_GT(border.alphaF(), 0.44);
    // Where border and fill overlap, alpha adds up to 0.45 + 0.55 x 0.14 = 0.527, and with the
    // border alone it is 0.45; the limits admit both.
    EXPECT_LT(border.alphaF(), 0.54);
    EXPECT_TRUE(near(border, light));
    // Column 3 lies past the 1-wide border and before the letters, which start at about 9. At 14 %
    // alpha a channel has only some 36 levels, about 7 apart once scaled back, hence the wider
    // tolerance of 8.
    const QColor fill = image.pixelColor(3, middle);
    EXPECT_NEAR(fill.alphaF(), 0.14, 0.03) << "inside the border, left of the tag";
    EXPECT_TRUE(near(fill, light, 8));
    bool tagInColour = false;
    // Fill and border are both translucent, so a fully opaque pixel on this row can only come from
    // a letter.
    for (int x = 0; x < image.width() && !tagInColour; ++x)
        tagInColour = image.pixelColor(x, middle).alpha() == 255 && near(image.pixelColor(x, middle), light);
    EXPECT_TRUE(tagInColour) << "the tag's letters are the opaque primary-light colour";
}

} // namespace
