/*
 * Checks the text overlay placed on a welcome image: reading it from JSON, keeping its box inside
 * the picture, writing it back and filling in its text. Positions and sizes are fractions of the
 * image, with x and y at the centre of the box. Parsing rejects an overlay whose placement is
 * unusable but replaces other bad values one by one, and both copyWith and toJson tidy values
 * further, so what is written can differ from what was read.
 */
#include "core/models/welcome_overlay.h"

#include "tests/core/models/model_test_support.h"

#include <gtest/gtest.h>

using namespace belmiq;
using namespace belmiq::testing;

namespace {

std::optional<WelcomeOverlay> parsed(const char* text) {
    return WelcomeOverlay::tryParse(json(text));
}

} // namespace

TEST(WelcomeOverlay, RequiresItsPlacementAndFallsBackPerKey) {
    // x, y and size must be numbers. Positions run from 0 to 1 with both ends allowed, and size
    // must be above 0.
    EXPECT_FALSE(parsed(R"({"x": 1.2, "y": 0.5, "size": 0.1})"));
    EXPECT_FALSE(parsed(R"({"x": 0.5, "y": 0.5, "size": 0})"));
    EXPECT_FALSE(parsed(R"({"x": 0.5, "y": "0.5", "size": 0.1})"));
    EXPECT_FALSE(parsed(R"([0.5])"));
    EXPECT_TRUE(parsed(R"({"x": 1, "y": 0, "size": 1})"));

    // Each optional key falls back by itself. The width of 0.05 is too small and is dropped, and
    // the height goes with it because it needs a width. "LEFT" fails because of its case, and the
    // text "true" is not a boolean.
    const auto overlay = parsed(R"({"x": 0.5, "y": 0.5, "size": 0.5, "width": 0.05, "height": 0.5,)"
                                R"( "align": "LEFT", "color": "red", "glow": "true", "text": "   "})");
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->size, 0.5);
    EXPECT_EQ(overlay->width, std::nullopt);
    EXPECT_EQ(overlay->height, std::nullopt);
    EXPECT_EQ(overlay->align, "center");
    EXPECT_EQ(overlay->color, "white");
    EXPECT_FALSE(overlay->glow);
    EXPECT_EQ(overlay->text, std::nullopt);
    // Parsing keeps the size of 0.5 as it was, but a copy limits it to 0.25, even with no change
    // asked for.
    EXPECT_EQ(overlay->copyWith({}).size, 0.25);

    EXPECT_EQ(parsed(R"({"x": 0, "y": 0, "size": 0.1, "height": 0.5})")->height, std::nullopt);
    EXPECT_EQ(parsed(R"({"x": 0, "y": 0, "size": 0.1, "width": 0.5, "height": 0.5})")->height, 0.5);
}

TEST(WelcomeOverlay, WritesANormalisedBox) {
    // The box reaches from 0.85 to 1.05. It is cut at the edge instead of moved, which leaves a
    // width of 0.15 around the centre 0.925. The default alignment is not written.
    WelcomeOverlay overlay;
    overlay.x = 0.95;
    overlay.width = 0.2;
    overlay.height = 0.1;
    overlay.glow = false;
    EXPECT_EQ(serializeJson(overlay.toJson()),
              QByteArray(R"({"x":0.925,"y":0.5,"size":0.08,"width":0.15,"height":0.1,"color":"white","glow":false})"));

    WelcomeOverlay loose;
    // Positions are rounded to four decimals, so 0.123456 becomes 0.1235.
    loose.x = 0.123456;
    loose.y = 0.33333;
    loose.width = std::nullopt;
    loose.height = 0.3; // not written without a width
    loose.align = "right";
    EXPECT_EQ(serializeJson(loose.toJson()),
              QByteArray(R"({"x":0.1235,"y":0.3333,"size":0.08,"align":"right","color":"white","glow":true})"));
}

TEST(WelcomeOverlay, KeepsTheTemplateUnlessItIsTheNameAlone) {
    // The placeholder alone means the same as no text, so it is kept in memory but not written,
    // and the spaces around it make no difference.
    const auto nameOnly = parsed(R"({"x": 0.5, "y": 0.5, "size": 0.1, "text": " {username} "})");
    EXPECT_EQ(nameOnly->text, " {username} ");
    EXPECT_FALSE(nameOnly->toJson().contains("text"));

    const auto greeting = parsed(R"({"x": 0.5, "y": 0.5, "size": 0.1, "text": " Hi {username} "})");
    EXPECT_EQ(greeting->toJson().at("text"), " Hi {username} ");
    EXPECT_EQ(WelcomeOverlay::tryParse(greeting->toJson()), greeting);
}

TEST(WelcomeOverlay, BoxesStayInsideTheImage) {
    const QRectF wide = WelcomeOverlay::clampBox(QRectF(-0.5, 0.2, 2, 0.3));
    EXPECT_DOUBLE_EQ(wide.left(), 0);
    EXPECT_DOUBLE_EQ(wide.width(), 1);
    // The height is raised to the minimum of 0.08. Around the centre at 0.99 the box would leave
    // the image, so it is moved up until it ends at 1, with its top at 0.92.
    const QRectF low = WelcomeOverlay::clampBox(QRectF(0.4, 0.99 - 0.025, 0.2, 0.05));
    EXPECT_DOUBLE_EQ(low.height(), 0.08);
    EXPECT_DOUBLE_EQ(low.top(), 0.92);
    // Values that are not finite give way to the default box: 0.6 by 0.25, centred.
    const QRectF broken = WelcomeOverlay::clampBox(QRectF(qQNaN(), 0, qInf(), qQNaN()));
    EXPECT_DOUBLE_EQ(broken.width(), 0.6);
    EXPECT_DOUBLE_EQ(broken.height(), 0.25);
    EXPECT_DOUBLE_EQ(broken.center().x(), 0.5);
    EXPECT_DOUBLE_EQ(broken.center().y(), 0.5);

    WelcomeOverlay automatic;
    automatic.height = std::nullopt;
    // The height is a fraction of the image height, so it grows with the aspect ratio: 0.2024 ×
    // 1200 / 600 = 0.4048. An image height of 0 must not be divided by and gives the value for a
    // ratio of 1.
    EXPECT_NEAR(automatic.boxFor(QSizeF(1200, 600)).height(), 0.4048, 1e-9);
    EXPECT_NEAR(automatic.boxFor(QSizeF(1200, 0)).height(), 0.2024, 1e-9);

    const WelcomeOverlay placed = WelcomeOverlay::defaultOverlay().withBox(QRectF(0.9, 0.9, 0.4, 0.4));
    // The box keeps its size and is moved back inside: with a width of 0.4 the centre can be at
    // most 1 - 0.2 = 0.8.
    EXPECT_DOUBLE_EQ(placed.x, 0.8);
    EXPECT_DOUBLE_EQ(placed.y, 0.8);
    EXPECT_EQ(placed.width, 0.4);
}

TEST(WelcomeOverlay, CopyWithBringsValuesIntoRange) {
    const WelcomeOverlay base = WelcomeOverlay::defaultOverlay();
    // Unusable values are corrected instead of refused: the alignment becomes the default, the
    // size rises to its minimum of 0.03 and the blank text is cleared.
    const WelcomeOverlay copy = base.copyWith({.align = "sideways", .color = "gold", .size = 0.01, .text = " "});
    EXPECT_EQ(copy.align, "center");
    EXPECT_EQ(copy.color, "gold");
    EXPECT_EQ(copy.size, 0.03);
    EXPECT_EQ(copy.text, std::nullopt);
    EXPECT_EQ(base.copyWith({.align = "left", .text = "Hi"}).text, "Hi");
    EXPECT_EQ(base.copyWith({.align = "left"}).align, "left");
    EXPECT_EQ(base.copyWith({}), base);
    EXPECT_NE(base.copyWith({.glow = false}), base);
}

TEST(WelcomeOverlay, RendersPlaceholdersOnce) {
    EXPECT_EQ(WelcomeOverlay::render(QString("Welcome to {server}, {username}!"), "Ann", "Keep"),
              "Welcome to Keep, Ann!");
    EXPECT_EQ(WelcomeOverlay::render(QString("Hi {USERNAME}"), "Ann", "Keep"), "Hi {USERNAME}");
    EXPECT_EQ(WelcomeOverlay::render(QString("  "), "Ann", "Keep"), "Ann");
    EXPECT_EQ(WelcomeOverlay::render(std::nullopt, "Ann", "Keep"), "Ann");
    // A name that looks like a placeholder is inserted as it is.
    EXPECT_EQ(WelcomeOverlay::render(QString("{username} @ {server}"), "{server}", "Keep"), "{server} @ Keep");
}

TEST(WelcomeOverlay, MapsImagesToTheirOverlaysAndShowsItself) {
    const auto overlays = WelcomeOverlay::mapFrom(
        json(R"({"b.png": {"x": 0.1, "y": 0.2, "size": 0.1}, "bad.png": {"x": 2}, "a.png": {"x": 0, "y": 0, "size": 1}})"));
    // The entry with x of 2 is dropped without losing the others, and the order of the input is
    // kept, not sorted by name.
    ASSERT_EQ(overlays.size(), 2);
    EXPECT_EQ(overlays[0].first, "b.png");
    EXPECT_EQ(overlays[1].first, "a.png");
    EXPECT_TRUE(WelcomeOverlay::mapFrom(json("[]")).isEmpty());

    EXPECT_EQ(WelcomeOverlay::defaultOverlay().toString(),
              "WelcomeOverlay(x: 0.5, y: 0.5, size: 0.08, width: 0.6, height: 0.25, align: center, text: null, "
              "color: white, glow: true)");
    EXPECT_EQ(qHash(WelcomeOverlay::defaultOverlay()), qHash(WelcomeOverlay()));
}
