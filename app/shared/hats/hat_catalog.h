#pragma once

#include <QColor>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace belmiq {

// Shared by hats and weapons.
enum class HatRarity { common, uncommon, rare, legendary };

// "common", "uncommon", "rare" or "legendary".
QString hatRarityName(HatRarity rarity);
// The translated tier label ("reward_rarity_" + name).
QString hatRarityLabel(HatRarity rarity);
// The tier's own colour; views show it through AppColors::statusText.
QColor hatRarityColor(HatRarity rarity);

enum class HatFit { snug, brimmed, tall, crown, wreath, helmet, around, hover };

// Lengths in art units: the coordinate system of a hat's art, whose worn frame is the
// 120-unit square with its top-left corner at (-10, -25).
struct HatCrop {
    double x;
    double y;
    double size;
};

struct HatBox {
    double left;
    double top;
    double right;
    double bottom;
};

struct HeadCircle {
    double cx;
    double cy;
    double r;
};

// How a hat sits on the head: the seat line y where it meets the head, the art's width there
// and the x of the head's centre line. Around and hover hats centre instead.
struct HatSeat {
    HatFit fit;
    double y;
    double width;
    double x;

    bool centred() const { return fit == HatFit::around || fit == HatFit::hover; }
    // The fraction of the avatar's height, from its top, at which the seat line sits.
    double seatFraction() const;
    double scale() const;
    HeadCircle head() const;
};

// The default colours of a worn hat where no wearer's colours apply.
inline constexpr QRgb kHatDefaultAccent = 0xFF8452EE;
inline constexpr QRgb kHatDefaultSecond = 0xFF0ABCEA;

struct Hat {
    QString id;
    QString name; // built-in English name, the translation's fallback
    HatRarity rarity;
    QString art; // front SVG fragment
    HatCrop crop;
    bool tinted;
    std::optional<QString> backArt;
    bool altGrip; // a held weapon uses the alternate grip
    HatSeat seat;
    HatBox box;

    // The fragment with its colour slots filled (tinted hats only; others pass through).
    QString fill(const QString& fragment, const QColor& accent, const QColor& second) const;
    // Complete SVG documents: the worn front, the worn back (none without a back fragment)
    // and the stand-alone preview on a faceless head.
    QString svgIn(const QColor& accent, const QColor& second) const;
    QString svg() const { return svgIn(QColor(kHatDefaultAccent), QColor(kHatDefaultSecond)); }
    std::optional<QString> backSvgIn(const QColor& accent, const QColor& second) const;
    std::optional<QString> backSvg() const { return backSvgIn(QColor(kHatDefaultAccent), QColor(kHatDefaultSecond)); }
    QString previewSvgIn(const QColor& accent, const QColor& second) const;

    bool operator==(const Hat& other) const { return id == other.id; }
};

// All 32 hats in catalogue order.
const QList<Hat>& hatCatalog();
// The catalogue hat of an id (exact, case-sensitive); nullptr for none or an unknown id.
const Hat* hatById(const std::optional<QString>& id);
QString hatDisplayName(const Hat& hat);

// The shared definitions every worn front and preview document carries: the head clip and
// the forehead shade.
QString hatHeadClip(const Hat& hat);

// The slot words of a tinted hat mapped to "#rrggbb" tones of the two colours.
QHash<QString, QString> knitTones(const QColor& accent, const QColor& second);

} // namespace belmiq
