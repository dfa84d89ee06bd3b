#pragma once

// The political layer of a marble map: territory per owner and, on every city, its marker
// (disc or castle), the player's own ring, crossed swords while besieged, the garrison, the
// owner's label and the name. Also the helpers every marble painter shares: owner colours and
// their clan shades, owner labels, marker and tap radii, and centred text over a label cache.

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <functional>
#include <optional>

class QPainter;

namespace belmiq {

class WorldMapSource;
class WorldState;
struct WorldPlayer;

namespace marble_colors {
inline constexpr QRgb kInk = 0xFF4A3A28;
inline constexpr QRgb kGold = 0xFFE8C98A;
inline constexpr QRgb kStone = 0xFFA8A296;
inline constexpr QRgb kSand = 0xFFE6D7B5;
inline constexpr QRgb kBrass = 0xFFC9A66B;
QColor alpha(QRgb rgb, double a);
} // namespace marble_colors

// The colour that marks a player index on the map: grey for none, else the player's colour or
// the clan shade that tells later members of a clan apart.
QColor mapColorOf(const WorldState& state, qint64 player);
// "TAG  Name", the name alone without a tag, the tag alone without a name.
QString ownerLabel(const WorldPlayer& player);

struct MarbleText {
    // Draws one line centred on `centre` at `size` map units; with an outline, the outline first
    // (0.28 x size wide), then the fill. Cut with "…" at maxWidth when given.
    static void draw(QPainter& painter, const QString& text, QPointF centre, const QColor& color, double size,
                     int weight = 800, std::optional<QColor> outline = std::nullopt,
                     std::optional<double> maxWidth = std::nullopt, double outlineRatio = 0.28);
    static double width(const QString& text, double size, int weight = 800);
    // Ink on light colours, white on dark ones.
    static QColor labelOn(const QColor& color);
    static int cacheSize();
    static void clearCache();
    static constexpr int kCacheLimit = 1500;
};

class WorldMapPainter {
public:
    WorldMapPainter(const WorldMapSource& source, std::function<double()> scale,
                    std::function<std::optional<QRectF>()> visible = {}, double namesFrom = 1.8);

    // Draws in map units under the caller's map transform.
    void paint(QPainter& painter) const;

    static double markerRadius(double s);
    static double tapRadius(double s);
    static void swords(QPainter& painter, QPointF centre, double k, double u);

private:
    const WorldMapSource& m_source;
    std::function<double()> m_scale;
    std::function<std::optional<QRectF>()> m_visible;
    double m_namesFrom;
};

} // namespace belmiq
