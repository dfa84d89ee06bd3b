/*
 * Reads, edits, places and writes the text overlay of a welcome image, and fills in its text.
 * Position and extents are fractions of the image, with x and y marking the centre of the box.
 * tryParse checks incoming JSON, boxFor turns an overlay into a rectangle, withBox stores a
 * rectangle back, and toJson writes the result. clampBox sits under both rectangle methods, so
 * they share the same limits. Width and height are optional, and a missing height is worked out
 * from the text size.
 */
#include "core/models/welcome_overlay.h"

#include "core/models/record_reading.h"
#include "core/utils/number_text.h"

#include <QHashFunctions>

#include <algorithm>
#include <cmath>

namespace belmiq {

namespace {

constexpr double minWidth = 0.1;
constexpr double minHeight = 0.08;
constexpr double fallbackWidth = 0.6;
constexpr double fallbackHeight = 0.25;
constexpr double minSize = 0.03;
constexpr double maxSize = 0.25;
// Two lines of text at a line height of 1.15, with a tenth to spare.
constexpr double twoLinesHeight = 2 * 1.15 * 1.1;

const QString usernamePlaceholder = QStringLiteral("{username}");
const QString serverPlaceholder = QStringLiteral("{server}");

bool isAlign(const QString& text) {
    return text == u"left" || text == u"center" || text == u"right";
}

bool isColorName(const QString& text) {
    return text == u"white" || text == u"primary" || text == u"primary_light" || text == u"secondary" ||
           text == u"gold";
}

// Halves away from zero.
double rounded(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

// A number outside the range counts as missing and is not pulled to the nearest limit.
std::optional<double> numberIn(const JsonReader& r, const char* key, double low, double high) {
    const Json* value = r.find(key);
    if (!value || !value->is_number())
        return std::nullopt;
    const double number = value->get<double>();
    return number >= low && number <= high ? std::optional<double>(number) : std::nullopt;
}

double finiteOr(double value, double fallback) {
    return std::isfinite(value) ? value : fallback;
}

std::optional<QString> nonBlank(const std::optional<QString>& text) {
    return isBlank(text) ? std::nullopt : text;
}

// The box cut at the image's edges, as [low, high] of one axis.
QPair<double, double> edges(double centre, double extent) {
    // Rounding comes before the clamp, so both edges have at most four decimals and lie within the
    // image.
    return {std::clamp(rounded(centre - extent / 2, 4), 0.0, 1.0),
            std::clamp(rounded(centre + extent / 2, 4), 0.0, 1.0)};
}

QString shownNumber(const std::optional<double>& value) {
    return value ? doubleToText(*value) : QStringLiteral("null");
}

} // namespace

const WelcomeOverlay& WelcomeOverlay::defaultOverlay() {
    // Built once on first use and shared by all callers, with the values that the members are
    // initialised to.
    static const WelcomeOverlay overlay;
    return overlay;
}

std::optional<WelcomeOverlay> WelcomeOverlay::tryParse(const Json& json) {
    if (!json.is_object())
        return std::nullopt;
    const JsonReader r(json);
    const auto x = numberIn(r, "x", 0, 1);
    const auto y = numberIn(r, "y", 0, 1);
    const auto size = numberIn(r, "size", 0, 1);
    // Position and size are required, and without them the whole overlay is refused. The range
    // check lets a size of 0 through, so it is ruled out here.
    if (!x || !y || !size || *size <= 0)
        return std::nullopt;

    WelcomeOverlay overlay;
    overlay.x = *x;
    overlay.y = *y;
    overlay.size = *size;
    overlay.width = numberIn(r, "width", minWidth, 1);
    // Height is read only beside a valid width. A parsed overlay therefore has both, a width
    // alone, or neither.
    overlay.height = overlay.width ? numberIn(r, "height", minHeight, 1) : std::nullopt;
    const QString align = r.nonEmptyText("align").value_or(QString());
    // An unknown alignment or colour falls back to a default and does not cost the user the whole
    // overlay.
    overlay.align = isAlign(align) ? align : QStringLiteral("center");
    overlay.text = nonBlank(r.nonEmptyText("text"));
    const QString color = r.nonEmptyText("color").value_or(QString());
    overlay.color = isColorName(color) ? color : QStringLiteral("white");
    overlay.glow = r.boolean("glow");
    return overlay;
}

QList<QPair<QString, WelcomeOverlay>> WelcomeOverlay::mapFrom(const Json& json) {
    QList<QPair<QString, WelcomeOverlay>> result;
    if (!json.is_object())
        return result;
    // Entries that do not parse are skipped, so the result can be shorter than the object.
    for (auto it = json.begin(); it != json.end(); ++it) {
        if (const auto overlay = tryParse(it.value()))
            result.append({QString::fromStdString(it.key()), *overlay});
    }
    return result;
}

Json WelcomeOverlay::toJson() const {
    Json json = Json::object();
    // A box that reaches past the image is written as its visible part. With x 0.9 and width 0.4
    // the edges are 0.7 and 1.0, so x becomes 0.85 and width 0.3.
    if (width && height) {
        const auto [left, right] = edges(x, *width);
        const auto [top, bottom] = edges(y, *height);
        // The midpoint of two edges with four decimals can need a fifth: 0.1 and 0.3001 give
        // 0.20005.
        json["x"] = rounded((left + right) / 2, 5);
        json["y"] = rounded((top + bottom) / 2, 5);
        json["size"] = rounded(size, 4);
        json["width"] = rounded(right - left, 4);
        json["height"] = rounded(bottom - top, 4);
    } else {
        // A height without a width is left out, as tryParse would ignore it anyway.
        json["x"] = rounded(x, 4);
        json["y"] = rounded(y, 4);
        json["size"] = rounded(size, 4);
        if (width)
            json["width"] = rounded(*width, 4);
    }
    // Centre is what tryParse assumes when the key is missing, so it need not be written.
    if (align != u"center")
        json["align"] = align;
    if (text) {
        const QString trimmed = text->trimmed();
        // A text of only the username placeholder renders the same as no text, so it is left out.
        // The trimmed copy serves this test alone; the text is written with its outer spaces.
        if (!trimmed.isEmpty() && trimmed != usernamePlaceholder)
            json["text"] = *text;
    }
    json["color"] = color;
    json["glow"] = glow;
    return json;
}

QRectF WelcomeOverlay::boxFor(const QSizeF& imagePixels) const {
    // An image without height is treated as square, which avoids a division by zero.
    const double aspect = imagePixels.height() > 0 ? imagePixels.width() / imagePixels.height() : 1.0;
    const double boxWidth = width.value_or(fallbackWidth);
    // The size is a share of the image's width, and the aspect ratio turns it into a share of the
    // height. For size 0.05 on a 1000 by 500 image, the two lines need 0.05 * 2 * 2.53 = 0.253 of
    // the height.
    const double boxHeight = height.value_or(size * aspect * twoLinesHeight);
    return clampBox(QRectF(x - boxWidth / 2, y - boxHeight / 2, boxWidth, boxHeight));
}

QRectF WelcomeOverlay::clampBox(const QRectF& box) {
    // Infinite and NaN extents are replaced before clamping, because a clamp would let NaN
    // through.
    const double w = std::isfinite(box.width()) ? std::clamp(box.width(), minWidth, 1.0) : fallbackWidth;
    const double h = std::isfinite(box.height()) ? std::clamp(box.height(), minHeight, 1.0) : fallbackHeight;
    // The centre is taken from the box as given, so enlarging a box that is too small grows it
    // evenly on both sides.
    const double cx = finiteOr(box.x() + box.width() / 2, 0.5);
    const double cy = finiteOr(box.y() + box.height() / 2, 0.5);
    // The box is moved inside the image, not cut: centre 0.9 with width 0.4 gives a left edge of
    // 0.6. The extents are at most 1, so the upper limits cannot fall below 0.
    return QRectF(std::clamp(cx - w / 2, 0.0, 1.0 - w), std::clamp(cy - h / 2, 0.0, 1.0 - h), w, h);
}

WelcomeOverlay WelcomeOverlay::withBox(const QRectF& box) const {
    // The stored centre and extents come from the clamped box, and both extents are set, so a
    // height that was derived from the text size becomes fixed here.
    const QRectF placed = clampBox(box);
    WelcomeOverlay copy = *this;
    copy.x = placed.center().x();
    copy.y = placed.center().y();
    copy.width = placed.width();
    copy.height = placed.height();
    return copy;
}

WelcomeOverlay WelcomeOverlay::copyWith(const Changes& changes) const {
    WelcomeOverlay copy = *this;
    copy.x = std::clamp(x, 0.0, 1.0);
    copy.y = std::clamp(y, 0.0, 1.0);
    // Copying also brings unchanged values into the editing limits. tryParse accepts a size up to
    // 1, so a parsed 0.4 becomes 0.25 even when the change concerns only the colour.
    copy.size = std::clamp(changes.size.value_or(size), minSize, maxSize);
    if (width)
        copy.width = std::clamp(*width, minWidth, 1.0);
    if (height)
        copy.height = std::clamp(*height, minHeight, 1.0);
    // An unknown alignment is ignored and the present one kept.
    if (changes.align && isAlign(*changes.align))
        copy.align = *changes.align;
    // An unset change keeps the present text, while a blank one removes it.
    copy.text = nonBlank(changes.text ? changes.text : text);
    copy.color = changes.color.value_or(color);
    copy.glow = changes.glow.value_or(glow);
    return copy;
}

QString WelcomeOverlay::render(const std::optional<QString>& templateText, const QString& memberName,
                               const QString& serverName) {
    const QString source = templateText.value_or(QString());
    // A missing or blank template shows the member's name alone.
    if (source.trimmed().isEmpty())
        return memberName;
    // One pass, so placeholders inside the inserted names stay as they are.
    QString result;
    qsizetype at = 0;
    while (at < source.size()) {
        if (QStringView(source).mid(at).startsWith(usernamePlaceholder)) {
            result += memberName;
            at += usernamePlaceholder.size();
        } else if (QStringView(source).mid(at).startsWith(serverPlaceholder)) {
            result += serverName;
            at += serverPlaceholder.size();
        } else {
            // Anything else is copied one character at a time, so an unknown placeholder stays
            // visible as written.
            result += source[at++];
        }
    }
    return result;
}

QString WelcomeOverlay::toString() const {
    return QStringLiteral("WelcomeOverlay(x: %1, y: %2, size: %3, width: %4, height: %5, align: %6, text: %7, "
                          "color: %8, glow: %9)")
        .arg(doubleToText(x), doubleToText(y), doubleToText(size), shownNumber(width), shownNumber(height), align,
             text.value_or(QStringLiteral("null")), color, glow ? QStringLiteral("true") : QStringLiteral("false"));
}

size_t qHash(const WelcomeOverlay& overlay, size_t seed) {
    // Whether an optional is set is hashed beside its value, so a missing width and a width of 0
    // do not feed the hash the same input.
    return qHashMulti(seed, overlay.x, overlay.y, overlay.size, overlay.width.has_value(), overlay.width.value_or(0),
                      overlay.height.has_value(), overlay.height.value_or(0), overlay.align,
                      overlay.text.value_or(QString()), overlay.text.has_value(), overlay.color, overlay.glow);
}

} // namespace belmiq
