/*
 * Checks how an avatar is worked out and painted: its colour, initial and sizes, the switch from
 * initial to loaded picture, and the place of a worn hat and a held weapon. The painting tests
 * share a fixture with a picture server and an image store of its own. They paint once to start a
 * request, wait until the store reports a state, and paint again to see the result. The placement
 * tests record the pictures an AvatarIcon draws and compare their boxes with the catalogs' own
 * placement at several sizes. The activity icon, the status dot and the user tag are checked in
 * smaller tests at the end.
 */
#include "core/cache/cache_manager.h"
#include "core/constants/app_colors.h"
#include "core/theme/theme_palette.h"
#include "shared/avatar/activity_icon.h"
#include "shared/avatar/avatar_icon.h"
#include "shared/avatar/name_badges.h"
#include "shared/avatar/status_indicator.h"
#include "shared/avatar/user_avatar.h"
#include "shared/hats/hat_catalog.h"
#include "shared/hats/hat_placement.h"
#include "shared/weapons/weapon_catalog.h"
#include "shared/widgets/cached_image.h"
#include "tests/shared/avatar/held_sword.h"
#include "tests/shared/widgets/picture_server.h"
#include "tests/support/case_name.h"
#include "tests/support/painted_text.h"
#include "tests/support/wait.h"

#include <QImage>
#include <QPainter>
#include <QTransform>
#include <cmath>
#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::boxText;
using belmiq::testing::heldSwordBox;
using belmiq::testing::paintedContent;
using belmiq::testing::PictureServer;
using belmiq::testing::waitUntil;

namespace {

struct ColorCase {
    const char* name;
    QString userName;
    QRgb color;
};

class InitialColor : public ::testing::TestWithParam<ColorCase> {};

TEST_P(InitialColor, HashesTheName) {
    EXPECT_EQ(UserAvatar::colorForName(GetParam().userName).rgba(), GetParam().color);
}

// The expected colours are fixed, so a change in the hash shows up here. The two single letters
// get different colours, so the name is hashed as written, without folding its case.
INSTANTIATE_TEST_SUITE_P(Cases, InitialColor,
                         ::testing::Values(ColorCase{"empty", "", 0xFFBFBFBF}, ColorCase{"lower a", "a", 0xFF39F946},
                                           ColorCase{"upper A", "A", 0xFF67E619}, ColorCase{"abc", "abc", 0xFF69F7F2},
                                           // Long enough for the hash to pass 31 bits many times.
                                           ColorCase{"a long name", "Maximilian Featherstonehaugh", 0xFF8C8C8C}),
                         belmiq::testing::NamedCase{});

TEST(UserAvatarSizes, InitialFontAndDotFollowTheRadius) {
    // An empty name still gets a sign to draw, and a small letter is raised to a capital.
    EXPECT_EQ(UserAvatar::initialOf(""), "?");
    EXPECT_EQ(UserAvatar::initialOf("zoe"), "Z");
    EXPECT_DOUBLE_EQ(UserAvatar::fontSize(10), 10);
    EXPECT_DOUBLE_EQ(UserAvatar::fontSize(20), 17);
    EXPECT_DOUBLE_EQ(UserAvatar::fontSize(60), 42);
    // The radii lie on both sides of each step: 40 gives 16 but 39.9 gives 12, and 18 gives 12 but
    // 17.9 gives 10. A radius exactly on the limit takes the larger dot.
    for (const auto& [radius, dot] : {std::pair{40.0, 16.0}, {39.9, 12.0}, {18.0, 12.0}, {17.9, 10.0}})
        EXPECT_DOUBLE_EQ(UserAvatar::statusDotSize(radius), dot) << radius;
}

TEST(UserAvatarSizes, CosmeticsShrinkTheAvatarIntoItsBox) {
    // With 10 of room needed above a box of 40, the avatar shrinks to 40 * 40 / 50 = 32, a scale
    // of 0.8. Centring would put it at 4 both ways, but the hat's 10 have become 8, so the top
    // moves down to 8, and 8 + 32 just fills the box.
    const CosmeticFit hat = UserAvatar::fitIn({0, 10, 0, 0}, 40);
    EXPECT_DOUBLE_EQ(hat.side, 32);
    EXPECT_EQ(hat.offset, QPointF(4, 8)) << "the centred 4 is raised to the scaled hat room";
    const CosmeticFit none = UserAvatar::fitIn({}, 40);
    EXPECT_DOUBLE_EQ(none.side, 40);
    EXPECT_EQ(none.offset, QPointF(0, 0));
}

// The radius of 18 gives a square 36 wide; the pixel positions in the tests below count on it.
UserAvatarSpec specFor(const QString& name, const std::optional<QString>& url) {
    UserAvatarSpec spec;
    spec.name = name;
    spec.radius = 18;
    spec.avatarUrl = url;
    return spec;
}

// The palette, the list of failed addresses and the current image store are shared by the whole
// process, so SetUp puts them into a known state. Without clearing the failed addresses, one left
// by another test could keep a picture from being asked for.
class AvatarPaintTest : public ::testing::Test {
protected:
    void SetUp() override {
        AppColors::setPalette(paletteFor(AppThemeType::blue, false));
        CacheManager::instance().failedAvatarUrls.clear();
        ImageStore::setInstance(&store);
    }
    // Takes the store out of its global place before the fixture, and the store with it, is
    // destroyed.
    void TearDown() override { ImageStore::setInstance(nullptr); }

    // The avatar's square goes from 10 to 46 on a canvas of 60, which leaves room on each side for
    // a hat or weapon that reaches out of it. drewPicture reports whether the picture was drawn
    // and not the initial.
    QImage paint(const UserAvatarSpec& spec, bool* drewPicture = nullptr) {
        QImage image(60, 60, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        const bool picture = UserAvatar::paint(painter, QPointF(10, 10), spec, store);
        if (drewPicture)
            *drewPicture = picture;
        return image;
    }

    // Declared before the store, so the server is destroyed after it.
    PictureServer pictures;
    ImageStore store;
};

TEST_F(AvatarPaintTest, DrawsTheInitialUntilThePictureArrives) {
    pictures.pictures["ada"] = PictureServer::png(Qt::magenta);
    UserAvatarSpec spec = specFor("ada", pictures.url("ada"));
    // Starts as true so that the check below proves paint reported false.
    bool picture = true;
    QImage first = paint(spec, &picture);
    EXPECT_FALSE(picture);
    // Row 28 is the middle of the circle, and x 16 is near its left edge, clear of the letter in
    // the centre.
    EXPECT_EQ(first.pixelColor(12 + 4, 28), UserAvatar::colorForName("ada")) << "the coloured circle stands in";
    // This first paint has started the request. The wait looks it up with the address and the
    // radius of 18 that the spec has, as another size could be another request in the store.
    ASSERT_TRUE(waitUntil([&] { return store.state(UserAvatar::imageRequestFor(spec.avatarUrl.value(), 18, 1)) ==
                                       ImageState::ready; }));
    const QImage second = paint(spec, &picture);
    EXPECT_TRUE(picture);
    EXPECT_EQ(second.pixelColor(28, 28), QColor(Qt::magenta));
    // The corner (11, 11) is in the avatar's square but about 24 from its centre at (28, 28), well
    // beyond the radius of 18.
    EXPECT_EQ(second.pixelColor(11, 11).alpha(), 0) << "clipped to a circle";
}

TEST_F(AvatarPaintTest, AFailedPictureIsNotAskedAgainUntilCleared) {
    const UserAvatarSpec spec = specFor("bob", pictures.url("bob"));
    paint(spec);
    // No picture was registered for bob, so the request fails. Waiting for the hit as well shows
    // that the server was really asked once.
    ASSERT_TRUE(waitUntil([&] { return pictures.hits.value("bob") == 1 &&
                                       store.state(UserAvatar::imageRequestFor(*spec.avatarUrl, 18, 1)) ==
                                           ImageState::failed; }));
    paint(spec); // notices the failure and remembers it
    EXPECT_TRUE(CacheManager::instance().failedAvatarUrls.containsKey(*spec.avatarUrl));
    // These paints must find the address in the failed list and not ask again.
    for (int i = 0; i < 3; ++i)
        paint(spec);
    // Lets a request that was started by mistake get going before the hits are counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(pictures.hits.value("bob"), 1);

    // The picture is put in place before the address is cleared, so the next paint's request finds
    // it.
    pictures.pictures["bob"] = PictureServer::png(Qt::cyan);
    UserAvatar::clearFailedUrl(spec.avatarUrl);
    paint(spec);
    ASSERT_TRUE(waitUntil([&] {
        return store.state(UserAvatar::imageRequestFor(*spec.avatarUrl, 18, 1)) == ImageState::ready;
    }));
    EXPECT_EQ(pictures.hits.value("bob"), 2);
}

TEST_F(AvatarPaintTest, AWornHatReachesOutOfTheSquare) {
    // Counts the painted pixels outside the square from 10 to 46. Without a hat there must be
    // none, so whatever is found with one belongs to the hat.
    const auto paintedOutside = [&](const std::optional<QString>& hatId) {
        UserAvatarSpec spec = specFor("ada", std::nullopt);
        spec.hatId = hatId;
        const QImage image = paint(spec);
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += !QRect(10, 10, 36, 36).contains(x, y) && image.pixelColor(x, y).alpha() > 0;
        return count;
    };
    EXPECT_EQ(paintedOutside(std::nullopt), 0);
    EXPECT_EQ(paintedOutside(QStringLiteral("no_such_hat")), 0) << "an unknown hat draws nothing";
    // The first hat in the catalog stands for any hat here; the test does not depend on which one
    // it is.
    EXPECT_GT(paintedOutside(hatCatalog().first().id), 0);
}

// Where the avatar draws the worn hat and the held weapon, at the sizes the app uses; the weapon
// follows the grip (heldSwordBox).
struct CosmeticsCase {
    const char* name;
    double radius;
};

class CosmeticsPlacement : public ::testing::TestWithParam<CosmeticsCase> {};

// This hat has a back layer besides its front, so together with the sword an avatar draws three
// pictures, and the tests below address them by index.
UserAvatarSpec armedWithTopHat(double radius) {
    UserAvatarSpec spec = specFor("ada", std::nullopt);
    spec.radius = radius;
    spec.hatId = QStringLiteral("top_hat");
    spec.weaponId = QStringLiteral("wooden_sword");
    return spec;
}

// Pictures come in whole pixels: a side may be up to one pixel longer.
bool near(const QRectF& a, const QRectF& b) {
    // The order of the arguments matters: a is the recorded box, b the expected one. The corners
    // must agree to 0.01, and a may be larger than b by less than 1 but not smaller. For an
    // expected width of 13.4, a recorded 14 passes and 13 does not.
    return std::abs(a.left() - b.left()) < 0.01 && std::abs(a.top() - b.top()) < 0.01 &&
           a.width() - b.width() > -0.01 && a.width() - b.width() < 1 && a.height() - b.height() > -0.01 &&
           a.height() - b.height() < 1;
}

TEST_P(CosmeticsPlacement, TheHatSitsOnTheHeadAndTheWeaponInTheHand) {
    const double size = 2 * GetParam().radius;
    UserAvatarSpec spec = armedWithTopHat(GetParam().radius);
    AvatarIcon icon(spec);
    const QList<belmiq::testing::PaintedImage> images = paintedContent(icon).images;
    // The brim's back layer behind the head, the hat's front over it, then the weapon.
    ASSERT_TRUE(hatById(spec.hatId)->backArt.has_value());
    // An ASSERT, because the checks below read the entries 0 to 2.
    ASSERT_EQ(images.size(), 3);
    // The icon leaves the cosmetics their room, the circle starting past it.
    const QPointF origin = icon.avatarTopLeft();
    EXPECT_GT(origin.x(), 0);
    EXPECT_GT(origin.y(), 0);
    // Both layers of the hat are expected in this one box, as they are parts of the same picture
    // drawn behind and over the head.
    const HatPlacement hat = wornPlacement(*hatById(spec.hatId), size);
    for (int layer : {0, 1})
        EXPECT_TRUE(near(images[layer].box, QRectF(hat.left, hat.top, hat.size, hat.size).translated(origin)))
            << boxText(images[layer].box);
    EXPECT_TRUE(near(images[2].box, heldSwordBox(size).translated(origin)))
        << boxText(images[2].box) << " " << boxText(heldSwordBox(size));

    // The pointer on either names it; on the face, nothing.
    const QString hatName = hatDisplayName(*hatById(spec.hatId));
    const QString swordName = weaponDisplayName(*weaponById(spec.weaponId));
    // The tooltip is asked with the avatar at (0, 0), so these points are relative to its corner.
    // The hat's point lies a quarter of its height above its middle, away from the head.
    const QRectF crown = wornHatBounds(*hatById(spec.hatId), size);
    EXPECT_EQ(UserAvatar::cosmeticTooltipAt({}, spec, crown.center() - QPointF(0, crown.height() / 4)),
              hatName);
    // Given as parts of the size so they fit each radius: at a size of 20 this is (2, 17.2), low
    // on the left where the weapon is held, and the next is (15, 14), on the face.
    EXPECT_EQ(UserAvatar::cosmeticTooltipAt({}, spec, QPointF(0.1 * size, 0.86 * size)), swordName);
    EXPECT_EQ(UserAvatar::cosmeticTooltipAt({}, spec, QPointF(0.75 * size, 0.7 * size)), QString());
}

TEST_P(CosmeticsPlacement, FittedTheyStayInsideTheAvatarsSquare) {
    const double size = 2 * GetParam().radius;
    UserAvatarSpec spec = armedWithTopHat(GetParam().radius);
    spec.fitCosmetics = true;
    // Painted in the middle of a canvas three times as wide, so what spills out shows.
    const int side = int(std::ceil(size));
    QImage canvas(3 * side, 3 * side, QImage::Format_ARGB32);
    canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        UserAvatar::paint(painter, QPointF(side, side), spec, ImageStore::instance());
    }
    // One pixel of margin around the square and the alpha limit of 40 let smoothed edges pass;
    // anything stronger further out counts as spilled.
    int outside = 0;
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x)
            outside += !QRect(side - 1, side - 1, side + 2, side + 2).contains(x, y) &&
                       canvas.pixelColor(x, y).alpha() > 40;
    EXPECT_EQ(outside, 0);

    // drawnAt gives the shrunken spec and where its circle starts inside the square. The weapon's
    // box must be computed from this smaller radius, not from the one asked for.
    const auto [drawn, origin] = UserAvatar::drawnAt({}, spec);
    EXPECT_LT(drawn.radius, spec.radius);
    AvatarIcon icon(spec);
    const QList<belmiq::testing::PaintedImage> images = paintedContent(icon).images;
    ASSERT_EQ(images.size(), 3);
    EXPECT_TRUE(near(images[2].box, heldSwordBox(2 * drawn.radius).translated(origin)))
        << boxText(images[2].box);
}

// The names hold spaces, which test names may not, so NamedCase has to supply names the framework
// accepts.
INSTANTIATE_TEST_SUITE_P(Sizes, CosmeticsPlacement,
                         ::testing::Values(CosmeticsCase{"voice row", 10}, CosmeticsCase{"member row", 17},
                                           CosmeticsCase{"chat", 18}, CosmeticsCase{"the grip example", 20},
                                           CosmeticsCase{"profile", 46}),
                         belmiq::testing::NamedCase{});

TEST(UserAvatarCosmetics, WithoutCosmeticsTheFittedAvatarKeepsItsSize) {
    UserAvatarSpec spec = specFor("ada", std::nullopt);
    spec.fitCosmetics = true;
    // A position other than zero shows that the origin is passed through unchanged, with no shift
    // for cosmetics.
    const auto [drawn, origin] = UserAvatar::drawnAt(QPointF(3, 4), spec);
    EXPECT_DOUBLE_EQ(drawn.radius, spec.radius);
    EXPECT_EQ(origin, QPointF(3, 4));
    spec.weaponId = QStringLiteral("no_such_weapon");
    EXPECT_DOUBLE_EQ(UserAvatar::drawnAt({}, spec).first.radius, spec.radius)
        << "an unknown weapon takes no room";
}

// Goes through the four states in turn: no address, loading, ready and failed. The glyph is drawn
// in red and the picture is blue, so the colour tells which of them was painted.
TEST_F(AvatarPaintTest, AnActivityIconFallsBackToItsGlyph) {
    pictures.pictures["game"] = PictureServer::png(Qt::blue);
    const auto paintIcon = [&](const std::optional<QString>& url) {
        QImage image(24, 24, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        ActivityIcon::paint(painter, QRectF(0, 0, 24, 24), url, 4, QStringLiteral("\u25A0"), Qt::red, store);
        return image;
    };
    // Looks for exactly the colour, so a pixel only partly covered by the glyph does not count.
    // The glyph is a filled square, which has fully covered pixels.
    const auto hasColour = [](const QImage& image, QColor colour) {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y) == colour)
                    return true;
        return false;
    };
    EXPECT_TRUE(hasColour(paintIcon(std::nullopt), Qt::red)) << "no picture: the glyph";
    EXPECT_FALSE(hasColour(paintIcon(pictures.url("game")), Qt::red)) << "loading: an empty box";
    // This request must have the same fields as the one ActivityIcon makes for a 24 by 24 box, or
    // the store would be asked about a different one and the wait would run out.
    ASSERT_TRUE(waitUntil([&] { return store.state(ImageRequest{pictures.url("game"), {}, QSize(24, 24), false, {}}) ==
                                       ImageState::ready; }));
    EXPECT_EQ(paintIcon(pictures.url("game")).pixelColor(12, 12), QColor(Qt::blue));
    // Nothing is registered under this name. This paint only starts the request, and the one after
    // the wait shows the failure.
    paintIcon(pictures.url("nothing"));
    ASSERT_TRUE(waitUntil([&] { return store.state(ImageRequest{pictures.url("nothing"), {}, QSize(24, 24), false, {}}) ==
                                       ImageState::failed; }));
    EXPECT_TRUE(hasColour(paintIcon(pictures.url("nothing")), Qt::red)) << "a failed picture: the glyph";
}

struct DotCase {
    const char* name;
    QString status;
    std::optional<QRgb> centre; // none: the card colour (hollow)
};

class StatusDot : public ::testing::TestWithParam<DotCase> {};

TEST_P(StatusDot, PaintsItsColour) {
    // Set here because the expected ring and the hollow centre are read from the current palette.
    AppColors::setPalette(paletteFor(AppThemeType::blue, false));
    QImage image(40, 40, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        StatusIndicator::paint(painter, QPointF(20, 20), 32, GetParam().status);
    }
    EXPECT_EQ(image.pixelColor(20, 20), GetParam().centre ? QColor::fromRgba(*GetParam().centre) : AppColors::cardBackground());
    // A dot 32 wide around (20, 20) reaches from 4 to 36, so row 5 is just inside its upper edge.
    EXPECT_EQ(image.pixelColor(20, 5), AppColors::cardBackground()) << "ringed in the card colour";
}

// For busy the centre pixel falls on the white bar, so that case checks the bar and not the dot's
// own colour. "Online" gets the same grey as an unknown status, since the match respects case.
INSTANTIATE_TEST_SUITE_P(
    Cases, StatusDot,
    ::testing::Values(DotCase{"online", "online", 0xFF4CAF50}, DotCase{"away", "away", 0xFFFF9800},
                      DotCase{"busy shows its white bar", "busy", 0xFFFFFFFF},
                      DotCase{"offline is hollow", "offline", std::nullopt},
                      DotCase{"case matters", "Online", 0xFF9E9E9E}, DotCase{"unknown", "invisible", 0xFF9E9E9E}),
    belmiq::testing::NamedCase{});

TEST(UserTag, SizedFromTheBaseFont) {
    // Neither a missing nor an empty tag gives a span, so a lone "#" is never shown.
    EXPECT_FALSE(UserTag::spanFor(std::nullopt));
    EXPECT_FALSE(UserTag::spanFor(QString()));
    EXPECT_EQ(UserTag::spanFor("1234", 15)->style.fontSize, 10);
    EXPECT_EQ(UserTag::spanFor("1234", 22)->style.fontSize, 14);
    EXPECT_EQ(UserTag::spanFor("1234")->text, "#1234");
}

} // namespace
