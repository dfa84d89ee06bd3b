/*
 * Turns a constant table of hats into Hat records and builds the SVG documents that draw them. The
 * first call to hatCatalog() joins the table with its art, and lookups then hand out pointers into
 * that one list. A hat's seat yields a head circle in art units, which both the clip and the
 * preview's blank head use, so the two agree. Tinted fragments get their colour slots replaced
 * before they go into a document.
 */
#include "shared/hats/hat_catalog.h"

#include "core/l10n/translations.h"
#include "core/theme/hsl_color.h"
#include "shared/hats/hat_art.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace belmiq {

namespace {

struct HatFitRule {
    double a; // seat line as a fraction of the avatar's height from its top
    double b; // width factor
};

HatFitRule hatFitRule(HatFit fit) {
    switch (fit) {
    case HatFit::snug: return {0.25, 1.05};
    case HatFit::brimmed: return {0.15, 1.0};
    case HatFit::tall: return {0.1, 1.05};
    case HatFit::crown: return {0.3, 1.0};
    case HatFit::wreath: return {0.3, 1.0};
    case HatFit::helmet: return {0.25, 1.05};
    // These two fits have no seat line and share the neutral {0, 1}. With a = 0, scale() would be
    // zero and head() would divide by it, so both test centred() before they read the rule.
    case HatFit::around:
    case HatFit::hover: break;
    }
    return {0, 1};
}

// Three fixed decimals, so 56.5236 becomes "56.524". QString::number ignores the user's locale, so
// the separator is a point, as SVG needs.
QString hatSvgNum(double value) {
    return QString::number(value, 'f', 3);
}

QString hatShortestNum(double value) {
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// %1 takes the viewBox. It is filled before any art is appended, so a percent sign in a fragment
// is not taken for a placeholder.
const QString kHatSvgOpen = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"%1\">");
const QString kWornViewBox = QStringLiteral("-10 -25 120 120");

// Rows are filled by position, so the field order must match the table's columns; swapped numbers
// would still compile. In the fedora row, 33, 48, 50 put the seat line at y 33, 48 units wide,
// centred on x 50.
struct HatRow {
    const char* id;
    const char* name;
    HatRarity rarity;
    HatFit fit;
    bool tinted;
    bool altGrip;
    HatCrop crop;
    double seatY, seatWidth, seatX;
    HatBox box;
};

using R = HatRarity;
using F = HatFit;

// clang-format off
constexpr HatRow kHatRows[] = {
    {"fedora", "Fedora", R::common, F::brimmed, false, false, {2.5, -22.5, 95}, 33, 48, 50, {5.5, 7, 95, 44}},
    {"sombrero", "Sombrero", R::rare, F::brimmed, false, false, {-7.5, -29.5, 114.5}, 36, 50, 50, {-4, 9, 104, 47}},
    {"stetson", "Stetson", R::rare, F::brimmed, false, false, {-1, -28.5, 101.5}, 30, 44, 50, {2.5, 3.5, 98, 41.5}},
    {"top_hat", "Top Hat", R::rare, F::brimmed, false, false, {9, -29, 82.5}, 32, 40, 50, {11.5, -17, 89, 41.5}},
    {"beret", "Beret", R::uncommon, F::snug, false, false, {21, -9.5, 64.5}, 35, 48, 50, {23, 5.5, 83.5, 40}},
    {"cap", "Cap", R::common, F::snug, false, false, {19, -19, 83.5}, 34, 56, 50, {21, 3.5, 100, 41.5}},
    {"cat_ears", "Cat Ears", R::rare, F::crown, false, false, {17.5, -10, 65.5}, 38, 55, 50, {19.5, 4, 81, 41.5}},
    {"crown", "Crown", R::legendary, F::crown, false, false, {20.5, -9, 59}, 34, 46, 50, {22.5, 2.5, 78, 38.5}},
    {"party_hat", "Party Hat", R::common, F::tall, false, false, {24.5, -15, 51.5}, 29.5, 33.8, 49.9, {32.5, -13.5, 67.5, 35}},
    {"graduation", "Graduation Cap", R::uncommon, F::snug, false, false, {3, -29, 94.5}, 34, 46, 50, {5.5, -2, 94.5, 38.5}},
    {"beanie", "Beanie", R::common, F::snug, true, false, {17.5, -17.5, 65.5}, 40, 56, 50, {19.5, -14, 81, 45}},
    {"wizard", "Wizard Hat", R::uncommon, F::brimmed, false, false, {7, -32, 86.5}, 32, 40, 50, {9.5, -17, 91, 42.5}},
    {"halo", "Halo", R::legendary, F::hover, false, false, {19, -11, 62.5}, 50, 60, 50, {21, 10, 79.5, 30.5}},
    {"pirate", "Pirate Hat", R::rare, F::snug, false, false, {2, -29, 96}, 34.5, 52, 50, {5, -3, 95.5, 41.5}},
    {"viking", "Viking Helmet", R::rare, F::helmet, false, false, {6.5, -25.5, 87.5}, 34, 52, 50, {9, -4.5, 91.5, 41}},
    {"santa", "Santa Hat", R::uncommon, F::snug, false, false, {16, -22.5, 81}, 33.5, 58, 50, {18.5, -6, 95, 41.5}},
    {"flower_crown", "Flower Crown", R::uncommon, F::wreath, false, false, {15, -6.5, 70.5}, 38, 56.5, 50, {17, 11.5, 83.5, 46}},
    {"hunter", "Hunter Hat", R::rare, F::brimmed, false, false, {-2, -30, 103.5}, 35, 44, 50, {1.5, -3, 99, 46}},
    {"chef", "Chef's Toque", R::common, F::tall, false, false, {20.5, -17.5, 59}, 34, 42, 50, {24.5, -16, 76, 39.5}},
    {"jester", "Jester's Cap", R::uncommon, F::snug, false, false, {-4, -43, 108}, 34, 56, 50, {-1, -19, 101, 41}},
    {"pumpkin", "Pumpkin Head", R::legendary, F::around, false, true, {-1.5, -8, 103}, 50, 60, 50, {4, -5, 96, 92}},
    {"knight_helm", "Knight's Helm", R::legendary, F::around, false, true, {-5.5, -19, 115.5}, 50, 60, 50, {8, -15.5, 97, 93}},
    {"kabuto", "Samurai Kabuto", R::legendary, F::helmet, false, false, {-0.5, -27, 101}, 34, 52, 50, {2.5, -12.5, 97.5, 60}},
    {"astronaut", "Astronaut Helmet", R::legendary, F::around, false, true, {1, -1, 98.5}, 50, 60, 50, {8.5, 2.5, 91.5, 94}},
    {"scout_hood", "Scout's Hood", R::legendary, F::around, false, true, {1, -2.5, 98.5}, 50, 60, 50, {4.5, 2, 95.5, 92}},
    {"shieldbearer_cap", "Shieldbearer's Cap", R::uncommon, F::around, false, false, {15, -5.5, 70.5}, 50, 60, 50, {17, -1, 83.5, 60.5}},
    {"conqueror_helm", "Conqueror's Helm", R::uncommon, F::around, false, false, {12, -11, 77}, 50, 60, 50, {14.5, -8.5, 86, 64}},
    {"victor_laurel", "Victor's Laurel", R::rare, F::wreath, false, false, {9.5, 0, 78.5}, 38, 55.4, 50, {11.5, 15.5, 85.5, 63.5}},
    {"explorer_hat", "Explorer's Hat", R::rare, F::brimmed, false, false, {7, -24.5, 86.5}, 32, 48, 50, {9.5, -6.5, 91, 44}},
    {"warlord_helm", "Warlord's Helm", R::legendary, F::helmet, false, false, {0, -38, 100}, 34, 52, 50, {3, -17, 97, 41}},
    {"usurper_crown", "Usurper's Crown", R::legendary, F::crown, false, false, {14, -20.5, 66}, 39.1, 53.6, 50.3, {16.5, -17.5, 78, 43.5}},
    {"broken_crown", "Broken Crown", R::uncommon, F::snug, false, false, {18, -10.5, 64.5}, 35, 54, 50, {20, 2, 80.5, 42}},
};
// clang-format on

QList<Hat> buildHatCatalog() {
    QList<Hat> hats;
    for (const HatRow& row : kHatRows) {
        const HatArt art = hatArtFor(row.id);
        // A null art.back becomes nullopt, which makes backSvgIn() return nothing and the preview
        // skip its back layer.
        hats.append(Hat{QString::fromLatin1(row.id), QString::fromUtf8(row.name), row.rarity,
                        QString::fromUtf8(art.front), row.crop, row.tinted,
                        art.back ? std::optional<QString>(QString::fromUtf8(art.back)) : std::nullopt, row.altGrip,
                        HatSeat{row.fit, row.seatY, row.seatWidth, row.seatX}, row.box});
    }
    return hats;
}

// Shifts the lightness on a scale of 0 to 1. Bases from knitBase() lie in 0.45 to 0.63 and the
// deltas used run from -0.31 to 0.11, so the sums stay within 0.14 to 0.74, inside the clamp.
QString knitTone(const HslColor& base, double delta) {
    const HslColor shifted = base.withLightness(std::clamp(base.lightness + delta, 0.08, 0.92));
    const QColor rgb = shifted.toColor();
    return QColor(rgb.red(), rgb.green(), rgb.blue()).name(QColor::HexRgb);
}

// Pulls very dark or light colours into a middle band, which leaves room for the tones on both
// sides. A lightness of 0 becomes 0.45 and 1 becomes 0.63.
HslColor knitBase(const QColor& colour) {
    const HslColor hsl = HslColor::fromColor(colour);
    return hsl.withLightness(std::clamp(hsl.lightness, 0.45, 0.63));
}

} // namespace

QString hatRarityName(HatRarity rarity) {
    switch (rarity) {
    case HatRarity::common: return QStringLiteral("common");
    case HatRarity::uncommon: return QStringLiteral("uncommon");
    case HatRarity::rare: return QStringLiteral("rare");
    case HatRarity::legendary: return QStringLiteral("legendary");
    }
    // Reached only by a value outside the enum. Without a default case the compiler can warn when
    // a new tier is missing from the switch.
    return QStringLiteral("common");
}

QString hatRarityLabel(HatRarity rarity) {
    return l10n::tr(QStringLiteral("reward_rarity_") + hatRarityName(rarity));
}

QColor hatRarityColor(HatRarity rarity) {
    switch (rarity) {
    case HatRarity::common: return QColor(0xFF9BA0AA);
    case HatRarity::uncommon: return QColor(0xFF5FA356);
    case HatRarity::rare: return QColor(0xFF4C85FF);
    case HatRarity::legendary: return QColor(0xFFE8B23A);
    }
    return QColor(0xFF9BA0AA);
}

double HatSeat::seatFraction() const {
    return hatFitRule(fit).a;
}

// Fits the art to a head of radius 30. A chord at fraction a of a circle's height is 4 * r *
// sqrt(a * (1 - a)) wide; b adjusts it, and the art's seat width divides it. For the fedora, 120 *
// sqrt(0.15 * 0.85) = 42.85, and 42.85 / 48 = 0.893. A seated hat needs a width other than zero.
double HatSeat::scale() const {
    if (centred())
        return 1;
    const HatFitRule rule = hatFitRule(fit);
    return rule.b * 4 * 30 * std::sqrt(rule.a * (1 - rule.a)) / width;
}

HeadCircle HatSeat::head() const {
    if (centred())
        return {50, 50, 30};
    const double s = scale();
    // Dividing by the scale returns to art units. The centre lies (0.5 - a) of the diameter below
    // the seat line: for the fedora, cy = 33 + 0.35 * 60 / 0.893 = 56.5 and r = 30 / 0.893 = 33.6.
    return {x, y + (0.5 - hatFitRule(fit).a) * 60 / s, 30 / s};
}

const QList<Hat>& hatCatalog() {
    // Initialised once, even if two threads make the first call together. The list is const and
    // lives until the program exits, so callers may keep the pointers hatById() returns.
    static const QList<Hat> hats = buildHatCatalog();
    return hats;
}

const Hat* hatById(const std::optional<QString>& id) {
    if (!id || id->isEmpty())
        return nullptr;
    for (const Hat& hat : hatCatalog()) {
        if (hat.id == *id)
            return &hat;
    }
    return nullptr;
}

QString hatDisplayName(const Hat& hat) {
    return l10n::trOr(QStringLiteral("hat_") + hat.id, hat.name);
}

QString hatHeadClip(const Hat& hat) {
    const HeadCircle head = hat.seat.head();
    // Art refers to these definitions by id, so renaming "head" or "hatShade" would break the
    // fragments that use them.
    return QStringLiteral("<defs><clipPath id=\"head\"><circle cx=\"%1\" cy=\"%2\" r=\"%3\"/></clipPath>"
                          "<linearGradient id=\"hatShade\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\">"
                          "<stop offset=\"0\" stop-color=\"#000000\" stop-opacity=\"0.5\"/>"
                          "<stop offset=\"0.5\" stop-color=\"#000000\" stop-opacity=\"0.38\"/>"
                          "<stop offset=\"1\" stop-color=\"#000000\" stop-opacity=\"0\"/>"
                          "</linearGradient></defs>")
        .arg(hatSvgNum(head.cx), hatSvgNum(head.cy), hatSvgNum(head.r));
}

// Each colour gives four tones, all offset from one clamped base. An accent of lightness 1 has the
// base 0.63, so k1, k2, k3 and r1 get 0.74, 0.63, 0.50 and 0.37.
QHash<QString, QString> knitTones(const QColor& accent, const QColor& second) {
    const HslColor a = knitBase(accent);
    const HslColor b = knitBase(second);
    return {
        {QStringLiteral("k1"), knitTone(a, 0.11)},  {QStringLiteral("k2"), knitTone(a, 0)},
        {QStringLiteral("k3"), knitTone(a, -0.13)}, {QStringLiteral("r1"), knitTone(a, -0.26)},
        {QStringLiteral("c1"), knitTone(b, 0.05)},  {QStringLiteral("c2"), knitTone(b, -0.07)},
        {QStringLiteral("c3"), knitTone(b, -0.19)}, {QStringLiteral("r2"), knitTone(b, -0.31)},
    };
}

QString Hat::fill(const QString& fragment, const QColor& accent, const QColor& second) const {
    if (!tinted)
        return fragment;
    static const QRegularExpression slot(QStringLiteral("\\{(\\w+)\\}"));
    const QHash<QString, QString> tones = knitTones(accent, second);
    QString filled;
    qsizetype last = 0;
    // Builds the result in one pass, copying the text between matches. In "a{k1}b" the match spans
    // 1 to 5, so "a" and the tone are appended here and "b", from index 5, after the loop.
    for (auto it = slot.globalMatch(fragment); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        filled += QStringView(fragment).mid(last, match.capturedStart() - last);
        // An unknown word falls back to the whole match and stays in the output, braces included.
        filled += tones.value(match.captured(1), match.captured(0));
        last = match.capturedEnd();
    }
    filled += QStringView(fragment).mid(last);
    return filled;
}

QString Hat::svgIn(const QColor& accent, const QColor& second) const {
    return kHatSvgOpen.arg(kWornViewBox) + hatHeadClip(*this) + fill(art, accent, second) + QStringLiteral("</svg>");
}

std::optional<QString> Hat::backSvgIn(const QColor& accent, const QColor& second) const {
    if (!backArt)
        return std::nullopt;
    // The shared definitions are left out here, so a worn back fragment can't refer to the head
    // clip or the shade.
    return kHatSvgOpen.arg(kWornViewBox) + fill(*backArt, accent, second) + QStringLiteral("</svg>");
}

QString Hat::previewSvgIn(const QColor& accent, const QColor& second) const {
    const HeadCircle head = seat.head();
    // The crop is a square, so its size serves as both width and height: the fedora gives "2.5
    // -22.5 95 95".
    const QString viewBox = QStringList{hatShortestNum(crop.x), hatShortestNum(crop.y), hatShortestNum(crop.size),
                                        hatShortestNum(crop.size)}
                                .join(QLatin1Char(' '));
    const QString emptyHead =
        QStringLiteral("<defs><radialGradient id=\"cloakFace\" cx=\"0.42\" cy=\"0.38\" r=\"0.7\">"
                       "<stop offset=\"0\" stop-color=\"#2a3138\"/><stop offset=\"1\" stop-color=\"#0e1114\"/>"
                       "</radialGradient></defs><circle cx=\"%1\" cy=\"%2\" r=\"%3\" fill=\"url(#cloakFace)\"/>")
            .arg(hatSvgNum(head.cx), hatSvgNum(head.cy), hatSvgNum(head.r));
    // SVG paints in document order, so the blank head covers the back layer and the front covers
    // the head.
    return kHatSvgOpen.arg(viewBox) + hatHeadClip(*this) + (backArt ? fill(*backArt, accent, second) : QString()) +
           emptyHead + fill(art, accent, second) + QStringLiteral("</svg>");
}

} // namespace belmiq
