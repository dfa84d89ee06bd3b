/*
 * Rasterises the SVG art of hats and weapons and checks that nothing is drawn outside the box it
 * has to keep to. renderedExtent() draws a document, finds the outermost visible pixels and
 * converts them back to document units, and expectInside() compares the result with a box. Hats
 * run as one parameterised test per catalogue id, while weapons share a single loop that also goes
 * through the king's sword variants.
 */
#include "shared/hats/hat_catalog.h"
#include "shared/weapons/weapon_catalog.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

using namespace belmiq;

namespace {

constexpr double kPixelsPerUnit = 4;
// Antialiased edges may reach a little past the drawn outline.
constexpr double kEdge = 0.75;

// Starts inside out, so the first visible pixel sets all four sides and an untouched extent counts
// as empty.
struct DrawnExtent {
    double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
    bool empty() const { return left > right; }
};

// Renders a document whose viewBox starts at `origin` with side `side` units and reports
// where it drew, in those units.
DrawnExtent renderedExtent(const QString& svg, QPointF origin, double side) {
    const int pixels = int(side * kPixelsPerUnit);
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(svg.toUtf8());
    EXPECT_TRUE(renderer.isValid());
    {
        // The painter must be finished before the scan lines are read.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(0, 0, pixels, pixels));
    }
    DrawnExtent extent;
    for (int y = 0; y < pixels; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < pixels; ++x) {
            // Nearly transparent pixels are antialiasing residue and would widen the extent.
            if (qAlpha(line[x]) < 8)
                continue;
            extent.left = std::min(extent.left, origin.x() + x / kPixelsPerUnit);
            // Adding one gives the far edge of the pixel: with origin -10, pixel 40 covers 0 to
            // 0.25.
            extent.right = std::max(extent.right, origin.x() + (x + 1) / kPixelsPerUnit);
            extent.top = std::min(extent.top, origin.y() + y / kPixelsPerUnit);
            extent.bottom = std::max(extent.bottom, origin.y() + (y + 1) / kPixelsPerUnit);
        }
    }
    return extent;
}

void expectInside(const DrawnExtent& drawn, const HatBox& box) {
    // An empty extent would pass all four comparisons below, because its left and top are huge and
    // its right and bottom hugely negative. This check is what makes a blank drawing fail.
    ASSERT_FALSE(drawn.empty());
    EXPECT_GE(drawn.left, box.left - kEdge);
    EXPECT_GE(drawn.top, box.top - kEdge);
    EXPECT_LE(drawn.right, box.right + kEdge);
    EXPECT_LE(drawn.bottom, box.bottom + kEdge);
}

class HatArtBounds : public ::testing::TestWithParam<QString> {};

TEST_P(HatArtBounds, FrontAndBackStayInsideTheBox) {
    const Hat& hat = *hatById(GetParam());
    {
        SCOPED_TRACE("front");
        // Origin and side must match the viewBox of the hat documents, "-10 -25 120 120", or the
        // extent is converted to the wrong units.
        expectInside(renderedExtent(hat.svg(), {-10, -25}, 120), hat.box);
    }
    if (hat.backSvg()) {
        SCOPED_TRACE("back");
        expectInside(renderedExtent(*hat.backSvg(), {-10, -25}, 120), hat.box);
    }
}

QStringList catalogueHatIds() {
    QStringList ids;
    for (const Hat& hat : hatCatalog())
        ids.append(hat.id);
    return ids;
}

INSTANTIATE_TEST_SUITE_P(Catalogue, HatArtBounds, ::testing::ValuesIn(catalogueHatIds()),
                         [](const ::testing::TestParamInfo<QString>& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names and needs them unique, so the hat ids have to keep to that.
                             return info.param.toStdString();
                         });

TEST(WeaponArtBounds, EveryWeaponAndVariantDrawsInsideItsFrame) {
    const QString variant = kingsSwordVariant();
    QList<std::pair<QString, QString>> documents;
    for (const Weapon& weapon : weaponCatalog())
        documents.append({weapon.id, weapon.svg()});
    for (const char* name : {"small", "big", "normal", "pink"}) {
        // The sword's svg() depends on the remembered variant, so its text is taken while that
        // variant is set. The list keeps the text, which lets the earlier variant be put back
        // before the rendering starts.
        rememberKingsSwordVariant(QString::fromLatin1(name));
        documents.append({QStringLiteral("kings_sword/") + name, weaponById(QStringLiteral("kings_sword"))->svg()});
    }
    rememberKingsSwordVariant(variant);
    for (const auto& [name, svg] : documents) {
        SCOPED_TRACE(name.toStdString());
        expectInside(renderedExtent(svg, {0, 0}, 100), HatBox{2, 2, 98, 98});
    }
}

} // namespace
