/*
 * Checks that a text is turned into a repeatable piece of pixel art. The text is reduced to a
 * hash, the hash fills a mirrored grid of colour numbers, the grid is painted in a palette, and
 * the picture is encoded as PNG. Each stage is tested against the one before it, with exact grids
 * for "abc", so a change in the hash or in the drawing of numbers shows up here as different
 * pictures for the same text.
 */
#include "core/utils/pixel_art_generator.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace belmiq;

namespace {

// Cells are stored row by row, so row r starts at r * columns.
QList<int> row(const PixelGrid& grid, int r) {
    return grid.cells.mid(r * grid.columns, grid.columns);
}

TEST(PixelArtGenerator, TextHash) {
    // Each step multiplies by 31 and adds the next character: 97 * 31 + 98 = 3105, then 3105 * 31
    // + 99 = 96354.
    EXPECT_EQ(PixelArtGenerator::textHash("abc"), 96354u);
    EXPECT_EQ(PixelArtGenerator::textHash(""), 0u);
    // The sum of so long a text overflows many times, and the result must still fit in 31 bits.
    EXPECT_LT(PixelArtGenerator::textHash(QString(500, u'\xFFFF')), 1u << 31);
    // Both come to 2112: 65 * 31 + 97 and 66 * 31 + 66.
    EXPECT_EQ(PixelArtGenerator::textHash("Aa"), PixelArtGenerator::textHash("BB"));
}

TEST(PixelArtGenerator, IconGridOfAbc) {
    const PixelGrid grid = PixelArtGenerator::iconGrid("abc");
    ASSERT_EQ(grid.rows, 8);
    ASSERT_EQ(grid.columns, 8);
    // 0 is the background, 1 and 2 are the colours. Columns 4 to 7 mirror columns 3 to 0.
    const QList<QList<int>> expected{
        {0, 1, 1, 0, 0, 1, 1, 0}, {1, 2, 1, 2, 2, 1, 2, 1}, {0, 2, 2, 2, 2, 2, 2, 0}, {2, 1, 2, 1, 1, 2, 1, 2},
        {0, 2, 2, 1, 1, 2, 2, 0}, {2, 0, 1, 0, 0, 1, 0, 2}, {2, 0, 1, 0, 0, 1, 0, 2}, {2, 0, 1, 1, 1, 1, 0, 2},
    };
    for (int r = 0; r < 8; ++r)
        EXPECT_EQ(row(grid, r), expected[r]) << "row " << r;
}

TEST(PixelArtGenerator, BannerRowsOfAbc) {
    const PixelGrid grid = PixelArtGenerator::bannerGrid("abc");
    ASSERT_EQ(grid.rows, 8);
    ASSERT_EQ(grid.columns, 24);
    // A banner has one colour more, so cells go up to 3, and each row mirrors at its middle, after
    // column 12.
    EXPECT_EQ(row(grid, 0), (QList<int>{1, 0, 2, 0, 1, 1, 3, 1, 1, 3, 3, 0, 0, 3, 3, 1, 1, 3, 1, 1, 0, 2, 0, 1}));
    EXPECT_EQ(row(grid, 1), (QList<int>{0, 2, 3, 1, 3, 2, 2, 0, 3, 3, 1, 1, 1, 1, 3, 3, 0, 2, 2, 3, 1, 3, 2, 0}));
}

TEST(PixelArtGenerator, IconPaintsTheGridInThePaletteOfTheHash) {
    const QImage image = PixelArtGenerator::iconImage("abc");
    ASSERT_EQ(image.size(), QSize(256, 256));
    const PixelGrid grid = PixelArtGenerator::iconGrid("abc");
    const QRgb colours[] = {0xFF064E3B, 0xFF10B981, 0xFF34D399}; // palette 2: background, colour 0, colour 1
    for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 8; ++c) {
            // A cell covers 256 / 8 = 32 pixels a side. Testing its first and last pixel catches a
            // picture that is shifted or scaled wrongly.
            for (QPoint p : {QPoint(c * 32, r * 32), QPoint(c * 32 + 31, r * 32 + 31)})
                EXPECT_EQ(image.pixel(p), colours[grid.at(r, c)]) << r << "," << c;
        }
    }
}

TEST(PixelArtGenerator, TheEmptyTextUsesTheFirstPalette) {
    const QImage image = PixelArtGenerator::iconImage("");
    const PixelGrid grid = PixelArtGenerator::iconGrid("");
    EXPECT_TRUE(grid.cells.contains(1) || grid.cells.contains(2));
    // The first background cell is enough to tell the palette; i % 8 is its column and i / 8 its
    // row.
    for (int i = 0; i < grid.cells.size(); ++i) {
        if (grid.cells[i] == 0) {
            EXPECT_EQ(image.pixel((i % 8) * 32, (i / 8) * 32), 0xFF312E81u);
            break;
        }
    }
}

TEST(PixelArtGenerator, PicturesAreSymmetricAndUseTheirColourBudget) {
    for (const QString& text : {QString("abc"), QString("Guild of Makers 1700000000"), QString("émoji 🎲")}) {
        for (const QImage& image : {PixelArtGenerator::iconImage(text), PixelArtGenerator::bannerImage(text)}) {
            QSet<QRgb> colours;
            // Cells are 32 pixels wide in the icon and 40 in the banner, both multiples of 8, so
            // this step reaches every cell.
            for (int y = 0; y < image.height(); y += 8) {
                for (int x = 0; x < image.width(); x += 8) {
                    EXPECT_EQ(image.pixel(x, y), image.pixel(image.width() - 1 - x, y));
                    colours.insert(image.pixel(x, y));
                }
            }
            // The width tells the icon from the banner: background plus two colours, or plus
            // three.
            EXPECT_LE(colours.size(), image.width() == 256 ? 3 : 4);
        }
    }
}

TEST(PixelArtGenerator, TextsOfTheSameHashGiveTheSamePicture) {
    EXPECT_EQ(PixelArtGenerator::bannerImage("Aa"), PixelArtGenerator::bannerImage("BB"));
    EXPECT_NE(PixelArtGenerator::iconImage("abc"), PixelArtGenerator::iconImage("abd"));
}

TEST(PixelArtGenerator, YieldsPngBytesOfThePicture) {
    const QByteArray icon = QCoro::waitFor(PixelArtGenerator::generateIcon("abc"));
    EXPECT_TRUE(icon.startsWith("\x89PNG"));
    // Decoding may choose another pixel format, so the image is converted before the comparison.
    EXPECT_EQ(QImage::fromData(icon, "PNG").convertToFormat(QImage::Format_RGB32),
              PixelArtGenerator::iconImage("abc"));
    const QImage banner = QImage::fromData(QCoro::waitFor(PixelArtGenerator::generateBanner("abc")), "PNG");
    // 24 columns and 8 rows of 40 pixels each.
    EXPECT_EQ(banner.size(), QSize(960, 320));
    EXPECT_EQ(banner.convertToFormat(QImage::Format_RGB32), PixelArtGenerator::bannerImage("abc"));
}

} // namespace
