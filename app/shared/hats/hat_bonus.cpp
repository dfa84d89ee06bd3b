/*
 * Turns a hat's stat bonuses into things a user can see: translated text, coloured icons and a
 * one-line widget of icon and value chips. A hat id becomes HatStats, hatStatEntries reduces that
 * to its non-zero pairs, and both the text and the widget work from that list, so they agree on
 * which bonuses appear and in what order. Numbers shown to the user go through hatStatNumber,
 * which rounds and picks the decimal sign for the current language. The widget takes its entries
 * once at construction but builds its texts anew whenever it measures or paints.
 */
#include "shared/hats/hat_bonus.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_fonts.h"
#include "core/theme/color_math.h"
#include "core/utils/number_text.h"
#include "shared/utils/svg_picture.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QPaintDevice>

#include <cmath>

namespace belmiq {

namespace {

// Our own 24-unit line icons of the stat kinds.
const char* hatStatIconPath(HatStatKind kind) {
    // Paths are in a 24 by 24 box and rely on the even-odd fill set in paintHatStatIcon: where a
    // second outline lies inside the first, as in the armor shield, it cuts a hole and leaves a
    // rim. With a non-zero fill such an icon could turn solid, depending on the direction of its
    // outlines.
    switch (kind) {
    case HatStatKind::armor: return "M12 2 L20 5 L20 11 C20 16 16.5 20 12 22 C7.5 20 4 16 4 11 L4 5 Z M12 4.2 L6 6.5 L6 11 C6 15 8.6 18.2 12 19.8 C15.4 18.2 18 15 18 11 L18 6.5 Z";
    case HatStatKind::dodge: return "M3 8 L14 8 C16 8 17 6.5 17 5.2 C17 3.8 16 2.8 14.6 2.8 L14.6 4.6 C15 4.6 15.2 4.9 15.2 5.2 C15.2 5.7 14.8 6.2 14 6.2 L3 6.2 Z M3 13 L19 13 C20.8 13 22 11.6 22 10 C22 8.3 20.7 7 19 7 L19 8.8 C19.7 8.8 20.2 9.3 20.2 10 C20.2 10.7 19.7 11.2 19 11.2 L3 11.2 Z M3 18 L13 18 C14.6 18 16 19.3 16 21 L14.2 21 C14.2 20.3 13.7 19.8 13 19.8 L3 19.8 Z";
    case HatStatKind::health: return "M12 21 L10.6 19.7 C5.4 15 2 12 2 8.2 C2 5.2 4.3 3 7.3 3 C9 3 10.8 3.8 12 5.1 C13.2 3.8 15 3 16.7 3 C19.7 3 22 5.2 22 8.2 C22 12 18.6 15 13.4 19.7 Z M12 18.3 C16.8 14 20 11.2 20 8.2 C20 6.3 18.6 5 16.7 5 C15.2 5 13.7 6 13.2 7.3 L10.8 7.3 C10.3 6 8.8 5 7.3 5 C5.4 5 4 6.3 4 8.2 C4 11.2 7.2 14 12 18.3 Z";
    case HatStatKind::regen: return "M9 3 L15 3 L15 9 L21 9 L21 15 L15 15 L15 21 L9 21 L9 15 L3 15 L3 9 L9 9 Z";
    case HatStatKind::speed: return "M12 4 C6.5 4 2 8.5 2 14 C2 16 2.6 17.9 3.6 19.5 L20.4 19.5 C21.4 17.9 22 16 22 14 C22 12.4 21.6 10.9 21 9.6 L19.4 11.2 C19.8 12.1 20 13 20 14 C20 15.4 19.6 16.7 19 17.5 L5 17.5 C4.4 16.7 4 15.4 4 14 C4 9.6 7.6 6 12 6 C13 6 14 6.2 14.8 6.6 L16.4 5 C15.1 4.4 13.6 4 12 4 Z M10.6 15.4 C11.4 16.2 12.6 16.2 13.4 15.4 L19 7 L10.6 12.6 C9.8 13.4 9.8 14.6 10.6 15.4 Z";
    case HatStatKind::reach: return "M2 8 L22 8 L22 16 L2 16 Z M4 10 L4 14 L20 14 L20 10 L18 10 L18 12 L16.5 12 L16.5 10 L14.5 10 L14.5 12.8 L13 12.8 L13 10 L11 10 L11 12 L9.5 12 L9.5 10 L7.5 10 L7.5 12.8 L6 12.8 L6 10 Z";
    case HatStatKind::crit: return "M11 21 L12 14 L7 14 L13 3 L12 10 L17 10 Z";
    case HatStatKind::thorns: return "M2 21 L22 21 L22 19 L18 19 C18.6 15 20 12 22 10 C19 11 17 13.5 16 16.5 C15.6 12 14 8 11 5 C12.5 9 13 13.5 12.6 19 L11.4 19 C11 15 9.5 12 7 10 C8.2 12.5 8.8 15.5 8.8 19 L2 19 Z";
    }
    // Reached for a value outside the cases above; an empty path draws nothing.
    return "";
}

// Matches the whole language code, so a code with a region added would not count. The list is
// built once on the first call, while the language is read on each call, so a language switch
// shows in the next number formatted.
bool hatStatsUseDecimalComma() {
    static const QStringList comma = {QStringLiteral("pl"), QStringLiteral("de"), QStringLiteral("ru"),
                                      QStringLiteral("es"), QStringLiteral("fr"), QStringLiteral("pt"),
                                      QStringLiteral("tr")};
    return comma.contains(l10n::currentLanguage());
}

// Reach is the one kind written as a plain number with a plus, such as "+0.5"; the other kinds get
// their wording and signs from the hat_stat_pct translation, which receives the number as v.
QString hatChipValueText(HatStatKind kind, double value) {
    const QString number = hatStatNumber(value);
    if (kind == HatStatKind::reach)
        return QStringLiteral("+") + number;
    return l10n::trArgs(QStringLiteral("hat_stat_pct"), {{QStringLiteral("v"), number}});
}

} // namespace

HatStats hatStatsOf(const std::optional<QString>& hatId) {
    // The string needs a name of its own because the view below only points into it and must not
    // outlive it. No hat becomes an empty id and takes the same lookup.
    const std::string id = hatId ? hatId->toStdString() : std::string();
    return hatStatsOf(std::string_view(id));
}

QList<std::pair<HatStatKind, double>> hatStatEntries(const HatStats& stats) {
    QList<std::pair<HatStatKind, double>> entries;
    for (HatStatKind kind : kHatStatKinds) {
        // The comparison with zero is exact, so a negative or very small value still counts as a
        // bonus, even one that hatStatNumber later rounds to "0".
        if (const double value = stats.value(kind); value != 0)
            entries.append({kind, value});
    }
    return entries;
}

// Uses the raw kind names and doubleToText, so neither translations nor hatStatNumber's rounding
// and comma come into it. Stats that are all zero give "HatStats()".
QString hatStatsText(const HatStats& stats) {
    QStringList parts;
    for (const auto& [kind, value] : hatStatEntries(stats))
        parts.append(QString::fromLatin1(hatStatKindName(kind).data(), qsizetype(hatStatKindName(kind).size())) +
                     QStringLiteral(": ") + doubleToText(value));
    return QStringLiteral("HatStats(") + parts.join(QStringLiteral(", ")) + QStringLiteral(")");
}

// Feeds the kinds, zeros included, into the seed one after another, so the result depends on which
// kind holds a value. Equal stats must hash equally, so anything added here must also take part in
// their equality.
size_t qHash(const HatStats& stats, size_t seed) {
    for (HatStatKind kind : kHatStatKinds)
        seed = qHashMulti(seed, stats.value(kind));
    return seed;
}

QString hatStatNumber(double value) {
    // Scaling by 100 lets std::round work on the second decimal: 0.125 becomes 12.5, then 13, then
    // 0.13, and -0.125 becomes -0.13.
    const double rounded = std::round(value * 100) / 100;
    // Whole values go through an integer, so 12.999 rounds to 13 and prints as "13", and -0.001
    // prints as "0" without a minus sign. The 1e15 limit keeps the cast within qint64; larger
    // values, infinity and NaN take the other branch. There the shortest form prints just enough
    // digits to read back the same double, so 0.13 stays "0.13".
    QString text = rounded == std::floor(rounded) && std::abs(rounded) < 1e15
                       ? QString::number(qint64(rounded))
                       : QString::number(rounded, 'g', QLocale::FloatingPointShortest);
    // QString::number ignores the locale and writes a dot with no group separators, so this swaps
    // at most the one decimal sign: "2.5" becomes "2,5".
    if (hatStatsUseDecimalComma())
        text.replace(QLatin1Char('.'), QLatin1Char(','));
    return text;
}

// The prefix is shared with hat_stat_pct, the template used for chip values, so a kind named "pct"
// would collide with it. The length is passed along because a string_view need not end in a zero.
QString hatStatKey(HatStatKind kind) {
    const std::string_view name = hatStatKindName(kind);
    return QStringLiteral("hat_stat_") + QString::fromLatin1(name.data(), qsizetype(name.size()));
}

QColor hatStatColor(HatStatKind kind) {
    // Kinds share colours in pairs, so colour alone does not tell armor from dodge; the icon does.
    // With no default case, compilers can warn when a new kind is missing here; until it is added,
    // it gets the colour after the switch.
    switch (kind) {
    case HatStatKind::armor:
    case HatStatKind::dodge: return AppColors::success();
    case HatStatKind::health:
    case HatStatKind::regen: return AppColors::dangerSoft();
    case HatStatKind::speed:
    case HatStatKind::reach: return AppColors::primaryLight();
    case HatStatKind::crit:
    case HatStatKind::thorns: return AppColors::goldText();
    }
    return AppColors::success();
}

void paintHatStatIcon(QPainter& painter, const QRectF& square, HatStatKind kind, const QColor& colour) {
    // HexRgb leaves out the alpha, which is put back through the painter's opacity below. Both
    // arguments go in with one arg call, so they are filled in a single pass.
    const QString svg = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\">"
                                       "<path fill-rule=\"evenodd\" fill=\"%1\" d=\"%2\"/></svg>")
                            .arg(colour.name(QColor::HexRgb), QString::fromLatin1(hatStatIconPath(kind)));
    // The picture is requested at the device's pixel ratio so that it stays sharp on dense
    // screens; a painter without a device falls back to 1.
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    painter.save();
    // Multiplies with the opacity already set, so a fade by the caller is kept: 0.5 with a colour
    // alpha of 0.8 gives 0.4. The surrounding save and restore keep this from leaking into later
    // drawing.
    painter.setOpacity(painter.opacity() * colour.alphaF());
    painter.drawImage(square.topLeft(), svgPicture(svg, square.size(), dpr));
    painter.restore();
}

std::optional<QString> hatBonusText(const std::optional<QString>& hatId) {
    const auto entries = hatStatEntries(hatStatsOf(hatId));
    // Returns early so that the intro line never stands alone. With two bonuses the text has three
    // lines.
    if (entries.isEmpty())
        return std::nullopt;
    QStringList lines{l10n::tr(QStringLiteral("hat_bonus_intro"))};
    for (const auto& [kind, value] : entries)
        lines.append(l10n::trArgs(hatStatKey(kind), {{QStringLiteral("v"), hatStatNumber(value)}}));
    return lines.join(QLatin1Char('\n'));
}

// The id is used here and not stored, so showing another hat takes a new widget. Without a hat the
// object name is just the prefix.
HatBonusChips::HatBonusChips(const std::optional<QString>& hatId, double size, QWidget* parent)
    : QWidget(parent), _entries(hatStatEntries(hatStatsOf(hatId))), _size(size) {
    setObjectName(QStringLiteral("hat_bonus_") + hatId.value_or(QString()));
    setAttribute(Qt::WA_TranslucentBackground);
    // The height holds to sizeHint, while the width may shrink, down to the zero that
    // minimumSizeHint allows; paintEvent then scales the chips to fit.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// Uses the same formatter as paintEvent, and its positions match those of kinds(), as both walk
// _entries in order.
QStringList HatBonusChips::valueTexts() const {
    QStringList texts;
    for (const auto& [kind, value] : _entries)
        texts.append(hatChipValueText(kind, value));
    return texts;
}

QList<HatStatKind> HatBonusChips::kinds() const {
    QList<HatStatKind> result;
    for (const auto& entry : _entries)
        result.append(entry.first);
    return result;
}

// Both measuring and painting take the font from here; with two different fonts the measured width
// would no longer fit the drawn text.
QFont HatBonusChips::valueFont() const {
    QFont font = appFont(0.9 * _size);
    font.setWeight(QFont::DemiBold);
    return font;
}

// Adds up the same steps that paintEvent takes, so a change to a gap has to be made in both. With
// _size 20 and two texts 30 wide, each chip is 20 + 3 + 30 = 53 and the gap between them is 9,
// giving 115.
double HatBonusChips::naturalWidth() const {
    const QFontMetricsF metrics(valueFont());
    double width = 0;
    for (qsizetype i = 0; i < _entries.size(); ++i) {
        if (i > 0)
            width += 0.45 * _size;
        width += _size + 0.15 * _size + metrics.horizontalAdvance(hatChipValueText(_entries[i].first, _entries[i].second));
    }
    return width;
}

QSize HatBonusChips::sizeHint() const {
    if (_entries.isEmpty())
        return {0, 0};
    // The text line comes to 0.99 of _size, so the icon decides the height: for 20 it is max(20,
    // 19.8) = 20. Rounding up below avoids a hint slightly narrower than the content, which would
    // make paintEvent shrink it.
    const double lineHeight = std::max(_size, 1.1 * 0.9 * _size);
    return {int(std::ceil(naturalWidth())), int(std::ceil(lineHeight))};
}

void HatBonusChips::paintEvent(QPaintEvent*) {
    if (_entries.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double natural = naturalWidth();
    // A natural width of 115 in a widget 92 wide gives 0.8; with room to spare the scale stays 1
    // and the chips sit at the left.
    const double scale = natural > width() ? width() / natural : 1.0;
    painter.scale(scale, scale);
    // Drawing happens in scaled units, so the height is divided by the scale to keep the line
    // centred. At 0.8 a height of 20 becomes 25, and a 20-unit icon starts at 2.5, which is 2 on
    // the widget.
    const double lineHeight = height() / scale;
    const QFont font = valueFont();
    painter.setFont(font);
    const QColor textColour = withAlpha(AppColors::isLight() ? QColor(0xFF1E1F22) : QColor(Qt::white), 0.85);
    const QFontMetricsF metrics(font);
    double x = 0;
    for (qsizetype i = 0; i < _entries.size(); ++i) {
        const auto& [kind, value] = _entries[i];
        if (i > 0)
            x += 0.45 * _size;
        paintHatStatIcon(painter, QRectF(x, (lineHeight - _size) / 2, _size, _size), kind, hatStatColor(kind));
        x += _size + 0.15 * _size;
        const QString text = hatChipValueText(kind, value);
        const double advance = metrics.horizontalAdvance(text);
        painter.setPen(textColour);
        // The extra unit of width is slack against clipping the last glyph through rounding. It is
        // left out of the step below, so positions still add up to naturalWidth.
        painter.drawText(QRectF(x, 0, advance + 1, lineHeight), Qt::AlignLeft | Qt::AlignVCenter, text);
        x += advance;
    }
}

} // namespace belmiq
