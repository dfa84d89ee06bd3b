/*
 * Draws a mirrored pixel picture that depends on nothing but the text. The text's hash picks the
 * palette and seeds a generator, fillGrid draws the cell values from it, and paint turns them into
 * squares. The grid functions use the same path up to the cells, so they match the images. Since
 * each draw depends on the ones before, changing the hash, the seeding or the order of draws
 * changes the pictures of existing texts. The two coroutines await nothing, so painting and
 * encoding run on the calling thread.
 */
#include "core/utils/pixel_art_generator.h"

#include <QBuffer>
#include <QPainter>

#include <array>
#include <cstdint>

namespace belmiq {

namespace {

using Palette = std::array<QRgb, 4>; // colours 0..2 draw, colour 3 is the background

// A row is chosen by the hash modulo the table's length, so adding or moving rows recolours
// existing pictures.
constexpr std::array<Palette, 8> kPalettes{{
    {0xFF6366F1, 0xFF818CF8, 0xFFA5B4FC, 0xFF312E81},
    {0xFFEC4899, 0xFFF472B6, 0xFFFBCFE8, 0xFF831843},
    {0xFF10B981, 0xFF34D399, 0xFF6EE7B7, 0xFF064E3B},
    {0xFFF59E0B, 0xFFFBBF24, 0xFFFDE68A, 0xFF78350F},
    {0xFF3B82F6, 0xFF60A5FA, 0xFF93C5FD, 0xFF1E3A8A},
    {0xFF8B5CF6, 0xFFA78BFA, 0xFFC4B5FD, 0xFF4C1D95},
    {0xFFEF4444, 0xFFF87171, 0xFFFCA5A5, 0xFF7F1D1D},
    {0xFF14B8A6, 0xFF2DD4BF, 0xFF5EEAD4, 0xFF134E4A},
}};

// Multiply-with-carry generator seeded through Thomas Wang's 64-bit mix.
class SeededRandom {
public:
    explicit SeededRandom(std::uint64_t seed) : _state(mix(seed)) {
        for (int i = 0; i < 4; ++i)
            advance();
    }

    // Gives a value from 0 to bound - 1; bound must be at least 1.
    std::uint32_t below(std::uint32_t bound) {
        // A power of two divides the 32-bit range evenly, so masking the low bits is unbiased and
        // takes exactly one step.
        if ((bound & (bound - 1)) == 0) {
            advance();
            return std::uint32_t(_state) & (bound - 1);
        }
        // Rejects the few draws from the incomplete last block, which would bias the result.
        std::uint64_t r = 0;
        std::uint64_t v = 0;
        // With bound 3, only r = 4294967295 is drawn again: its block would end at 4294967298,
        // past 2^32.
        do {
            advance();
            r = _state & 0xFFFFFFFFu;
            v = r % bound;
        } while (r - v + bound > (std::uint64_t(1) << 32));
        return std::uint32_t(v);
    }

private:
    static std::uint64_t mix(std::uint64_t n) {
        n = ~n + (n << 21);
        n ^= n >> 24;
        n *= 265;
        n ^= n >> 14;
        n *= 21;
        n ^= n >> 28;
        n += n << 31;
        // A zero state would stay zero in advance() forever, so it is replaced.
        return n == 0 ? 0x5A17 : n;
    }

    // The low half is the current draw and the high half the carry. The largest product plus carry
    // still fits in 64 bits.
    void advance() { _state = (_state & 0xFFFFFFFFu) * 0xFFFFDA61u + (_state >> 32); }

    std::uint64_t _state;
};

struct Format {
    int rows;
    // Must be even: fillGrid draws half the columns and mirrors them, so an odd middle column
    // would stay background.
    int columns;
    int cellSize;
    std::uint32_t bound;
    // Gives the banner another sequence than the icon of the same text; the palette comes from the
    // unmasked hash, so both share their colours.
    std::uint64_t seedMask;
    int maxColour; // highest palette colour a value may select
};

// 256 by 256 pixels; the values 1 and 2 select colours 0 and 1.
constexpr Format kIcon{8, 8, 32, 3, 0, 1};
// 960 by 320 pixels; the values 1 to 3 select colours 0 to 2.
constexpr Format kBanner{8, 24, 40, 4, 0xBEEF, 2};

PixelGrid fillGrid(const Format& format, quint32 hash) {
    SeededRandom random(std::uint64_t(hash) ^ format.seedMask);
    PixelGrid grid{format.rows, format.columns, QList<int>(format.rows * format.columns, 0)};
    for (int row = 0; row < format.rows; ++row) {
        for (int column = 0; column < format.columns / 2; ++column) {
            const int value = int(random.below(format.bound));
            grid.cells[row * format.columns + column] = value;
            // In an 8-column row, the value for column 0 also goes to column 7, and that for
            // column 3 to column 4.
            grid.cells[row * format.columns + format.columns - 1 - column] = value;
        }
    }
    return grid;
}

QImage paint(const Format& format, const QString& text) {
    const quint32 hash = PixelArtGenerator::textHash(text);
    const Palette& palette = kPalettes[hash % kPalettes.size()];
    const PixelGrid grid = fillGrid(format, hash);
    QImage image(format.columns * format.cellSize, format.rows * format.cellSize, QImage::Format_RGB32);
    image.fill(QColor::fromRgb(palette[3]));
    QPainter painter(&image);
    for (int row = 0; row < grid.rows; ++row) {
        for (int column = 0; column < grid.columns; ++column) {
            const int value = grid.at(row, column);
            if (value == 0)
                continue;
            // Value 0 is background, so drawn values are shifted down by one to index the palette.
            const QRgb colour = palette[std::size_t(std::min(value - 1, format.maxColour))];
            painter.fillRect(column * format.cellSize, row * format.cellSize, format.cellSize, format.cellSize,
                             QColor::fromRgb(colour));
        }
    }
    return image;
}

QByteArray encodePng(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

quint32 PixelArtGenerator::textHash(const QString& text) {
    // Runs over UTF-16 units and keeps 31 bits: "ab" gives 97 * 31 + 98 = 3105, and an empty text
    // gives 0.
    quint32 h = 0;
    for (QChar unit : text)
        h = (h * 31u + unit.unicode()) & 0x7FFFFFFFu;
    return h;
}

PixelGrid PixelArtGenerator::iconGrid(const QString& text) {
    return fillGrid(kIcon, textHash(text));
}

PixelGrid PixelArtGenerator::bannerGrid(const QString& text) {
    return fillGrid(kBanner, textHash(text));
}

QImage PixelArtGenerator::iconImage(const QString& text) {
    return paint(kIcon, text);
}

QImage PixelArtGenerator::bannerImage(const QString& text) {
    return paint(kBanner, text);
}

QCoro::Task<QByteArray> PixelArtGenerator::generateIcon(QString text) {
    co_return encodePng(iconImage(text));
}

QCoro::Task<QByteArray> PixelArtGenerator::generateBanner(QString text) {
    co_return encodePng(bannerImage(text));
}

} // namespace belmiq
