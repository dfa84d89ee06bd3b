/*
 * Checks the hat catalogue and what is computed from it: lookups and names, where a worn hat sits
 * around an avatar, the SVG documents put together from fragments, and the yarn tones of the
 * tinted beanie. A hat's seat yields a head circle in document units; wornPlacement() scales the
 * document until that circle covers the avatar, and hatRoom() tells how much space the hat needs
 * beyond it. The expected figures are fixed numbers, so a change to a seat, a box or a tone shift
 * shows up here.
 */
#include "shared/hats/hat_catalog.h"
#include "shared/hats/hat_placement.h"

#include "core/l10n/translations.h"
#include "core/theme/hsl_color.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

using namespace belmiq;

namespace {

// Fits expected values written with four decimals.
constexpr double kTolerance = 1e-4;

const Hat& hat(const char* id) {
    const Hat* found = hatById(QString::fromLatin1(id));
    EXPECT_NE(found, nullptr) << id;
    return *found;
}

TEST(HatCatalog, HoldsTheThirtyTwoHatsInOrder) {
    const QList<Hat>& hats = hatCatalog();
    ASSERT_EQ(hats.size(), 32);
    EXPECT_EQ(hats.front().id, "fedora");
    EXPECT_EQ(hats.back().id, "broken_crown");
    int backs = 0, tinted = 0, altGrip = 0;
    // Indexed by the numeric value of the rarity, which must therefore stay within 0 to 3. The
    // four counts checked below, 5 + 9 + 9 + 9, add up to the 32 hats.
    int perRarity[4] = {};
    for (const Hat& h : hats) {
        backs += h.backArt.has_value();
        tinted += h.tinted;
        altGrip += h.altGrip;
        ++perRarity[int(h.rarity)];
    }
    EXPECT_EQ(backs, 15);
    EXPECT_EQ(tinted, 1);
    EXPECT_EQ(altGrip, 4);
    EXPECT_EQ(perRarity[0], 5);
    EXPECT_EQ(perRarity[1], 9);
    EXPECT_EQ(perRarity[2], 9);
    EXPECT_EQ(perRarity[3], 9);
}

TEST(HatCatalog, LooksUpExactIdsOnly) {
    // A missing id, an empty id and one in different case all give a null pointer, so callers have
    // to check the result.
    EXPECT_EQ(hatById(std::nullopt), nullptr);
    EXPECT_EQ(hatById(QString()), nullptr);
    EXPECT_EQ(hatById(QStringLiteral("Fedora")), nullptr);
    ASSERT_NE(hatById(QStringLiteral("fedora")), nullptr);
    EXPECT_EQ(hatById(QStringLiteral("fedora"))->name, "Fedora");
}

TEST(HatCatalog, DisplayNameFallsBackToTheBuiltInName) {
    l10n::setCurrentLanguage(QStringLiteral("de"));
    EXPECT_EQ(hatDisplayName(hat("chef")), QStringLiteral("Kochmütze")) << "the language's own name";
    // A copy is changed, so the catalogue entry stays as it is. The id finds the translated name,
    // and the hat's own name is used only when the language has none for that id.
    Hat unknown = hat("chef");
    unknown.id = QStringLiteral("no_such_hat");
    unknown.name = QStringLiteral("Built-in");
    EXPECT_EQ(hatDisplayName(unknown), "Built-in");
    l10n::setCurrentLanguage(QStringLiteral("en"));
}

TEST(HatPlacement, HeadCirclesMatchTheSeats) {
    struct Case {
        const char* id;
        HeadCircle head;
    };
    for (const Case& c : {Case{"fedora", {50, 56.525, 33.607}}, Case{"beanie", {50, 55.396, 30.792}},
                          Case{"crown", {50, 44.038, 25.095}}, Case{"halo", {50, 50, 30}}}) {
        SCOPED_TRACE(c.id);
        const HeadCircle head = hat(c.id).seat.head();
        EXPECT_NEAR(head.cx, c.head.cx, 1e-3);
        EXPECT_NEAR(head.cy, c.head.cy, 1e-3);
        EXPECT_NEAR(head.r, c.head.r, 1e-3);
    }
}

// The head radius is scaled to half the avatar. For halo that is 20 / 30, so the 120-unit document
// becomes 80 pixels wide. The head centre lies 60 units from the document's left and 75 from its
// top, so left is 20 - 40 = -20 and top is 20 - 50 = -30.
TEST(HatPlacement, WornPlacementAtFortyPixels) {
    struct Case {
        const char* id;
        double size, left, top;
    };
    for (const Case& c : {Case{"fedora", 71.4143, -15.7071, -28.5169}, Case{"halo", 80, -20, -30},
                          Case{"pumpkin", 80, -20, -30}}) {
        SCOPED_TRACE(c.id);
        const HatPlacement p = wornPlacement(hat(c.id), 40);
        EXPECT_NEAR(p.size, c.size, kTolerance);
        EXPECT_NEAR(p.left, c.left, kTolerance);
        EXPECT_NEAR(p.top, c.top, kTolerance);
        // The offset leads from the hat's top left corner to the middle of the avatar's top edge;
        // for halo it is (40, 30).
        EXPECT_NEAR(p.offset.x(), 20 - c.left, kTolerance);
        EXPECT_NEAR(p.offset.y(), -c.top, kTolerance);
    }
    // An avatar without size gives a hat without size, at zero.
    const HatPlacement none = wornPlacement(hat("cap"), 0);
    EXPECT_EQ(none.size, 0);
    EXPECT_EQ(none.left, 0);
    EXPECT_EQ(none.top, 0);
}

// The room is smaller than the overhang of the whole document: fedora needs 6.4828 on the left
// although its document starts 15.7071 outside the avatar.
TEST(HatPlacement, RoomScalesWithTheAvatar) {
    struct Case {
        const char* id;
        CosmeticInsets room;
    };
    for (const Case& c : {Case{"fedora", {6.4828, 9.4731, 6.7804, 0}}, Case{"pumpkin", {10.6667, 16.6667, 10.6667, 8}},
                          Case{"halo", {0, 6.6667, 0, 0}}}) {
        SCOPED_TRACE(c.id);
        // Room has to grow in proportion, so the values for 40 pixels are checked again at 100.
        // The tolerance grows with them, as the rounding in the expected numbers is multiplied
        // too.
        for (const double scale : {1.0, 2.5}) {
            const CosmeticInsets room = hatRoom(&hat(c.id), 40 * scale);
            EXPECT_NEAR(room.left, c.room.left * scale, kTolerance * scale);
            EXPECT_NEAR(room.top, c.room.top * scale, kTolerance * scale);
            EXPECT_NEAR(room.right, c.room.right * scale, kTolerance * scale);
            EXPECT_NEAR(room.bottom, c.room.bottom * scale, kTolerance * scale);
        }
    }
    // No hat needs no room, so callers may pass a null pointer.
    EXPECT_EQ(hatRoom(nullptr, 40), CosmeticInsets{});
}

TEST(HatDocuments, FrameTheFragments) {
    const Hat& fedora = hat("fedora");
    const QString front = fedora.svg();
    EXPECT_TRUE(front.startsWith(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="-10 -25 120 120">)"));
    // This is the seat's head circle written with three decimals, the same numbers as in
    // HeadCirclesMatchTheSeats.
    EXPECT_TRUE(front.contains(R"(<circle cx="50.000" cy="56.525" r="33.607"/>)"));
    EXPECT_TRUE(front.contains(QStringLiteral("id=\"hatShade\"")));
    ASSERT_TRUE(fedora.backSvg().has_value());
    EXPECT_FALSE(fedora.backSvg()->contains(QStringLiteral("<defs>")));

    const Hat& cap = hat("cap");
    EXPECT_FALSE(cap.backSvg().has_value());
    const QString preview = cap.previewSvgIn(QColor(kHatDefaultAccent), QColor(kHatDefaultSecond));
    EXPECT_TRUE(preview.contains(R"(viewBox="19 -19 83.5 83.5")"));
    // Without a back fragment the shared definitions run straight into the empty head.
    EXPECT_TRUE(preview.contains(QStringLiteral("</linearGradient></defs><defs><radialGradient id=\"cloakFace\"")));
}

TEST(HatTones, FillTheBeanieSlotsOnly) {
    const Hat& beanie = hat("beanie");
    const QString filled = beanie.svgIn(QColor(0xFF8445EE), QColor(kHatDefaultSecond));
    // Any brace left over would be a slot that was not filled.
    EXPECT_FALSE(filled.contains(QLatin1Char('{')));
    EXPECT_TRUE(filled.contains(knitTones(QColor(0xFF8445EE), QColor(kHatDefaultSecond)).value("k2")));

    const QString braces = QStringLiteral("<g id=\"{k1}\" class=\"{other}\"/>");
    // The cap has no tone slots, so its text comes back untouched. The beanie replaces the slots
    // it knows and leaves other names in braces alone.
    EXPECT_EQ(hat("cap").fill(braces, Qt::red, Qt::blue), braces);
    EXPECT_TRUE(beanie.fill(braces, Qt::red, Qt::blue).contains(QStringLiteral("{other}")));
    EXPECT_FALSE(beanie.fill(braces, Qt::red, Qt::blue).contains(QStringLiteral("{k1}")));
}

TEST(HatTones, ClampTheLightness) {
    // Reads the lightness back from the written hex colour, so results carry the rounding to 8
    // bits and need a small margin.
    const auto lightness = [](const QString& tone) { return HslColor::fromColor(QColor(tone)).lightness; };
    const QRegularExpression hex(QStringLiteral("^#[0-9a-f]{6}$"));
    const QHash<QString, QString> white = knitTones(Qt::white, Qt::white);
    const QHash<QString, QString> black = knitTones(Qt::black, Qt::black);
    ASSERT_EQ(white.size(), 8);
    // White gives the lightest possible bases and black the darkest, so the upper limit is tested
    // on one and the lower limit on the other, slot by slot.
    for (const QString& slot : white.keys()) {
        SCOPED_TRACE(slot.toStdString());
        EXPECT_TRUE(hex.match(white[slot]).hasMatch());
        // Bases are held to 0.45..0.63 before the shifts (+0.11 down to -0.31); 8-bit rounding aside.
        EXPECT_LE(lightness(white[slot]), 0.63 + 0.11 + 0.005);
        EXPECT_GE(lightness(black[slot]), 0.45 - 0.31 - 0.005);
    }
    // White is held to 0.63 and k1 adds 0.11, which makes 0.74. Black is raised to 0.45 and r1
    // takes off 0.26, which leaves 0.19.
    EXPECT_NEAR(lightness(white["k1"]), 0.74, 0.005);
    EXPECT_NEAR(lightness(black["r1"]), 0.19, 0.005);
    // A tone never leaves 0.08..0.92 whatever the base.
    for (const QString& tone : knitTones(QColor(0xFF8445EE), QColor(0xFF0ABCEA)))
        EXPECT_TRUE(lightness(tone) >= 0.075 && lightness(tone) <= 0.925);
}

} // namespace
