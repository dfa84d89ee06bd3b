/*
 * Fits a member's name into the box an overlay sets on an image, then paints it with an optional
 * glow and editor frame. Painting first looks up or computes a placement relative to the image's
 * corner: the name is bounded, cut into pieces, wrapped and scaled by bisection, then measured
 * again at the final font size. The placement is moved to where the image sits, and the text and
 * glow are rendered into a bitmap at the device's pixel ratio. Placements and bitmaps live in two
 * static caches whose keys must cover everything that changes the result.
 */
#include "shared/widgets/welcome_name_on_image.h"

#include "core/constants/app_colors.h"
#include "core/models/welcome_overlay.h"
#include "core/theme/app_fonts.h"
#include "core/theme/shadow_painter.h"

#include <QCache>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QTextBoundaryFinder>

#include <climits>
#include <cmath>

namespace belmiq {

namespace {

// Height of a line as a multiple of the font size. Fitting, block height and drawing all use it,
// so the space reserved for the lines matches the space they take.
constexpr double kNameLineHeight = 1.15;
// Each step halves the interval of scales from 0 to 1, so 22 steps settle the scale to about
// 0.0000002.
constexpr int kBisectionSteps = 22;
// The server chooses the name: fitting costs about its length times the search's steps, so a
// name longer than any box can show legibly is cut (at a character boundary) before it is fitted.
constexpr qsizetype kLongestName = 200;

// A stretch of text that may start a new line. blankBefore records whether whitespace stood before
// it, so that joining it to the current line puts one space back after a word and none after a
// hyphen.
struct WrapPiece {
    QString text;
    bool blankBefore = false;
};

// Words, and hyphenated words cut after each run of hyphens so that they may wrap there with
// the hyphens kept at the end of the earlier line.
QList<WrapPiece> wrapPieces(const QString& text) {
    // "Anna-Maria Lee" yields "Anna-", "Maria" and "Lee". The lookahead demands a further
    // character after the hyphens, so a trailing hyphen stays with its word instead of opening a
    // break.
    static const QRegularExpression pattern(QStringLiteral("[^\\s-]+-+(?=[^\\s-])|\\S+"));
    QList<WrapPiece> pieces;
    qsizetype previousEnd = -1;
    for (auto it = pattern.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        // A gap between the previous match's end and this one's start can only be whitespace.
        // "Maria" starts where "Anna-" ended, so it gets no blank; "Lee" starts one later and
        // does. The first piece never has one, as previousEnd is still -1.
        pieces.append({match.captured(), previousEnd >= 0 && match.capturedStart() > previousEnd});
        previousEnd = match.capturedEnd();
    }
    return pieces;
}

// Splits a text into user-perceived characters, so that a base letter with combining marks or a
// surrogate pair stays whole. Joined again, the parts give the text back unchanged.
QStringList graphemes(const QString& text) {
    QStringList characters;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        characters.append(text.mid(start, finder.position() - start));
        start = finder.position();
    }
    return characters;
}

QString boundedName(const QString& name) {
    if (name.size() <= kLongestName)
        return name;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, name);
    // Lengths count UTF-16 units, so position 200 can fall inside a character. If a surrogate pair
    // occupies units 199 and 200, the finder steps back and the name is cut to 199 units.
    finder.setPosition(int(kLongestName));
    if (!finder.isAtBoundary())
        finder.toPreviousBoundary();
    return name.left(finder.position());
}

// Wraps the pieces and searches for the largest scale that fits, measuring at the base size only.
// It keeps a reference to the measure function, which must therefore outlive it.
class WelcomeFitter {
public:
    WelcomeFitter(const WelcomeTextMeasure& measure, QList<WrapPiece> pieces)
        : _measure(measure), _pieces(std::move(pieces)) {}

    // Remembers each measured text, since the bisection asks for the same words and joined lines
    // at many scales and a base-size measurement doesn't depend on the scale.
    QSizeF size(const QString& text) {
        if (const auto it = _sizes.constFind(text); it != _sizes.constEnd())
            return *it;
        return *_sizes.insert(text, _measure(text));
    }

    // NaN never fits, as every comparison with it is false.
    bool fits(const QString& text, double width) { return size(text).width() <= width; }

    // Fills lines greedily: each piece joins the current line if the result fits, else it starts
    // the next one. Without breakWords a single piece wider than the line makes the whole attempt
    // fail; with it, lines always come back, though a lone character wider than the line can still
    // overflow.
    std::optional<QStringList> wrap(double width, bool breakWords) {
        QStringList lines;
        QString current;
        for (const WrapPiece& piece : _pieces) {
            if (!current.isEmpty()) {
                const QString candidate = current + (piece.blankBefore ? QStringLiteral(" ") : QString()) + piece.text;
                if (fits(candidate, width)) {
                    current = candidate;
                    continue;
                }
                // Closes the full line and empties current in one step; the piece that didn't fit
                // is then tried alone below.
                lines.append(std::exchange(current, QString()));
            }
            if (fits(piece.text, width)) {
                current = piece.text;
            } else if (!breakWords) {
                return std::nullopt;
            } else {
                QStringList parts = evenChunks(piece.text, width);
                // The last chunk stays open as the current line, so the next word can still join
                // it. The earlier chunks are finished lines.
                current = parts.takeLast();
                lines.append(parts);
            }
        }
        if (!current.isEmpty())
            lines.append(current);
        return lines;
    }

    // Finds the largest scale up to 1 at which the wrapped lines fit both ways, or none if no
    // scale tried does. The text is never enlarged.
    std::optional<WelcomeTextLayout> best(double maxWidth, double maxHeight, double lineHeight, bool breakWords) {
        const auto fit = [&](double scale) -> std::optional<QStringList> {
            // Widens the line instead of shrinking the text: a box 100 wide at scale 0.5 wraps
            // like one 200 wide at the base size. The height is checked the other way round, so 3
            // lines of 46 at 0.5 need 69.
            auto lines = wrap(maxWidth / scale, breakWords);
            if (lines && lines->size() * lineHeight * scale <= maxHeight)
                return lines;
            return std::nullopt;
        };
        if (auto lines = fit(1))
            return WelcomeTextLayout{*lines, 1};
        double low = 0;
        double high = 1;
        std::optional<QStringList> found;
        for (int step = 0; step < kBisectionSteps; ++step) {
            const double middle = (low + high) / 2;
            if (auto lines = fit(middle)) {
                // found and low change together, so the returned lines are those wrapped at the
                // returned scale. high marks a scale that failed, or the 1 already tried.
                found = std::move(lines);
                low = middle;
            } else {
                high = middle;
            }
        }
        if (!found)
            return std::nullopt;
        return WelcomeTextLayout{*found, low};
    }

private:
    // A word too wide for the line in the fewest even runs of whole characters that fit, the
    // first runs one character longer; else one character per run.
    QStringList evenChunks(const QString& word, double width) {
        const QStringList characters = graphemes(word);
        const qsizetype n = characters.size();
        // Tries ever more runs until all of them fit. Seven characters in three runs are cut 3, 2,
        // 2: n / k is 2 and the remainder of 1 lengthens the first run. The split into n runs is
        // left to the fallback, which also serves words of one or two characters.
        for (qsizetype k = 2; k < n; ++k) {
            QStringList parts;
            qsizetype at = 0;
            bool allFit = true;
            for (qsizetype i = 0; i < k && allFit; ++i) {
                const qsizetype length = n / k + (i < n % k ? 1 : 0);
                parts.append(characters.mid(at, length).join(QString()));
                at += length;
                allFit = fits(parts.last(), width);
            }
            if (allFit)
                return parts;
        }
        return characters;
    }

    const WelcomeTextMeasure& _measure;
    QList<WrapPiece> _pieces;
    QHash<QString, QSizeF> _sizes;
};

} // namespace

// Chooses between wrapping whole words and breaking them. Whole words win outright down to half
// size; below that, broken words are taken only if they allow a strictly larger scale. With whole
// words at 0.3 and broken ones at 0.6, the name is broken.
WelcomeTextLayout welcomeTextLayout(const WelcomeTextMeasure& measure, const QString& text, double maxHeight,
                                    double maxWidth) {
    const QString trimmed = text.trimmed();
    QList<WrapPiece> pieces = wrapPieces(trimmed);
    // Written as negated comparisons so that NaN sizes also take this exit, with the text on one
    // line at full scale.
    if (pieces.isEmpty() || !(maxWidth > 0) || !(maxHeight > 0))
        return {{trimmed}, 1};
    WelcomeFitter fitter(measure, std::move(pieces));
    const double lineHeight = fitter.size(trimmed).height();
    if (!(lineHeight > 0))
        return {{trimmed}, 1};
    const auto whole = fitter.best(maxWidth, maxHeight, lineHeight, false);
    if (whole && whole->scale >= 0.5)
        return *whole;
    const auto broken = fitter.best(maxWidth, maxHeight, lineHeight, true);
    if (broken && (!whole || broken->scale > whole->scale))
        return *broken;
    if (whole)
        return *whole;
    // No scale fitted either way, so the text stays on one line at a tiny but positive scale.
    return {{trimmed}, 0.01};
}

// boxFor gives the edges as fractions of the image, so a left edge of 0.25 on an image 800 wide
// lands at 200. The result is relative to the image's own corner; the caller adds the offset.
QRectF welcomeBoxRect(const WelcomeOverlay& overlay, const QSizeF& imageSize) {
    const QRectF box = overlay.boxFor(imageSize);
    return QRectF(QPointF(box.left() * imageSize.width(), box.top() * imageSize.height()),
                  QPointF(box.right() * imageSize.width(), box.bottom() * imageSize.height()));
}

QPointF welcomeHandleCenter(const QRectF& box, WelcomeBoxHandle handle) {
    switch (handle) {
    case WelcomeBoxHandle::topLeft:
        return box.topLeft();
    case WelcomeBoxHandle::top:
        return {box.center().x(), box.top()};
    case WelcomeBoxHandle::topRight:
        return box.topRight();
    case WelcomeBoxHandle::right:
        return {box.right(), box.center().y()};
    case WelcomeBoxHandle::bottomRight:
        return box.bottomRight();
    case WelcomeBoxHandle::bottom:
        return {box.center().x(), box.bottom()};
    case WelcomeBoxHandle::bottomLeft:
        return box.bottomLeft();
    case WelcomeBoxHandle::left:
        return {box.left(), box.center().y()};
    }
    // Reached only by a value outside the enumeration.
    return box.center();
}

QColor welcomeOverlayColor(const QString& name) {
    if (name == u"primary")
        return AppColors::primary();
    if (name == u"primary_light")
        return AppColors::primaryLight();
    if (name == u"secondary")
        return AppColors::secondary();
    if (name == u"gold")
        return QColor::fromRgba(0xFFE8C98A);
    return Qt::white;
}

QFont welcomeNameFont(double fontSize) {
    QFont font = appFont(fontSize);
    font.setWeight(QFont::ExtraBold);
    // Spacing is absolute but proportional to the size, 0.4 px at 40, so text widths grow nearly
    // in step with the font. Fitting at the base size and scaling afterwards relies on this.
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.01 * fontSize);
    return font;
}

std::optional<WelcomeNamePlacement> placeWelcomeName(const QRectF& image, const QString& name,
                                                     const WelcomeOverlay& overlay) {
    const double width = image.width();
    const double height = image.height();
    if (!std::isfinite(width) || !std::isfinite(height) || width < 8 || height < 8)
        return std::nullopt;
    WelcomeNamePlacement placed;
    placed.box = welcomeBoxRect(overlay, image.size()).translated(image.topLeft());
    // The margin is 6% of the box's shorter side, at most 4 px: a side of 50 gives 3, a side of
    // 100 gives 4.
    const double inset = std::min(0.06 * std::min(placed.box.width(), placed.box.height()), 4.0);
    placed.textArea = placed.box.adjusted(inset, inset, -inset, -inset);

    // The overlay's size is a fraction of the image width, so the name keeps its proportion at any
    // drawn size: 0.05 of 800 gives 40.
    const double baseSize = overlay.size * width;
    const QFontMetricsF baseMetrics(welcomeNameFont(baseSize));
    const auto measure = [&](const QString& text) {
        return QSizeF(baseMetrics.horizontalAdvance(text), kNameLineHeight * baseSize);
    };
    const WelcomeTextLayout layout =
        welcomeTextLayout(measure, boundedName(name), placed.textArea.height(), placed.textArea.width());
    // Real glyph widths don't scale exactly with the font size, so half a percent is held back: 40
    // at scale 0.5 becomes 19.9. The floor of 1 keeps the font size valid and may leave the block
    // too large, which blockScale then corrects.
    placed.fontSize = std::max(baseSize * layout.scale * 0.995, 1.0);
    placed.lines = layout.lines;

    // Measures again with the font that will be drawn. If the widest line comes to 210 in an area
    // 200 wide, blockScale becomes about 0.952. A blank name has no width, keeps scale 1 and ends
    // with an empty block that is not painted.
    const QFontMetricsF metrics(welcomeNameFont(placed.fontSize));
    double blockWidth = 0;
    for (const QString& line : placed.lines)
        blockWidth = std::max(blockWidth, metrics.horizontalAdvance(line));
    const double blockHeight = placed.lines.size() * kNameLineHeight * placed.fontSize;
    if (blockWidth > 0 && blockHeight > 0)
        placed.blockScale = std::min({1.0, placed.textArea.width() / blockWidth, placed.textArea.height() / blockHeight});
    const QSizeF shown(blockWidth * placed.blockScale, blockHeight * placed.blockScale);
    const double top = placed.textArea.center().y() - shown.height() / 2;
    if (overlay.align == u"left") {
        placed.block = QRectF(QPointF(placed.textArea.left(), top), shown);
        placed.lineAlignment = Qt::AlignLeft;
    } else if (overlay.align == u"right") {
        placed.block = QRectF(QPointF(placed.textArea.right() - shown.width(), top), shown);
        placed.lineAlignment = Qt::AlignRight;
    } else {
        placed.block = QRectF(QPointF(placed.textArea.center().x() - shown.width() / 2, top), shown);
        placed.lineAlignment = Qt::AlignHCenter;
    }
    return placed;
}

namespace {

// The lines in the name's colour on a transparent layer of the block's size, at unit scale.
QImage nameLines(const WelcomeNamePlacement& placed, const QColor& colour, qreal pixelRatio) {
    // The layer is in device pixels while the font and line boxes are in unshrunk units, so one
    // factor covers both steps. With blockScale 0.8 and pixel ratio 2, a block 160 wide gives a
    // layer of 320 and line boxes of 200 drawn at 1.6.
    const double scale = placed.blockScale * pixelRatio;
    QImage layer(QSize(std::ceil(placed.block.width() * pixelRatio), std::ceil(placed.block.height() * pixelRatio)),
                 QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    QPainter painter(&layer);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setLayoutDirection(Qt::LeftToRight); // the block reads left to right in any language
    painter.scale(scale, scale);
    painter.setFont(welcomeNameFont(placed.fontSize));
    painter.setPen(colour);
    const double lineHeight = kNameLineHeight * placed.fontSize;
    const double blockWidth = placed.block.width() / placed.blockScale;
    for (qsizetype i = 0; i < placed.lines.size(); ++i) {
        const QRectF line(0, i * lineHeight, blockWidth, lineHeight);
        painter.drawText(line, int(placed.lineAlignment | Qt::AlignVCenter) | Qt::TextSingleLine, placed.lines[i]);
    }
    return layer;
}

// The name with its glow, drawn once per name, overlay and size: rows repaint while scrolling.
QImage renderedName(const WelcomeNamePlacement& placed, const WelcomeOverlay& overlay, const QString& key,
                    qreal pixelRatio, QPoint& origin) {
    struct Rendered {
        QImage image;
        QPoint origin;
    };
    // Entries are charged by their size in bytes, which limits the cache to 16 MiB of pixels.
    // Results are handed out as QImage values, so later evictions don't affect a caller.
    static QCache<QString, Rendered> cache(16 * 1024 * 1024);
    if (const Rendered* hit = cache.object(key)) {
        origin = hit->origin;
        return hit->image;
    }
    const QColor colour = welcomeOverlayColor(overlay.color);
    const QImage lines = nameLines(placed, colour, pixelRatio);
    QList<std::pair<QImage, int>> glows;
    int reach = 0;
    if (overlay.glow) {
        const double fontPixels = placed.fontSize * placed.blockScale * pixelRatio;
        for (const auto& [opacity, radius] : {std::pair{0.85, 0.25}, std::pair{0.6, 0.7}}) {
            QColor tint = colour;
            tint.setAlphaF(float(opacity));
            // The blur follows the size of the text as drawn: at 40 device pixels the tight glow
            // gets a sigma of about 6.3 and the wide one about 16.7.
            const double sigma = radius * fontPixels * 0.57735 + 0.5;
            int margin = 0;
            QImage glow = blurredSilhouette(lines, sigma, tint, margin);
            reach = std::max(reach, margin);
            glows.append({std::move(glow), margin});
        }
    }
    // The canvas grows on each side by the widest glow's margin, and everything is centred on it.
    // With margins of 19 and 50, the glows start at 31 and 0 and the lines at 50.
    QImage image(lines.size() + QSize(2 * reach, 2 * reach), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    for (const auto& [glow, margin] : glows)
        painter.drawImage(reach - margin, reach - margin, glow);
    painter.drawImage(reach, reach, lines);
    painter.end();
    // Set only after painting, because the offsets above count device pixels. origin stays in
    // device pixels too, and the caller divides it by the ratio.
    image.setDevicePixelRatio(pixelRatio);
    origin = QPoint(-reach, -reach);
    // The cache may drop an entry at once when it is too large to keep.
    cache.insert(key, new Rendered{image, origin}, int(std::min<qsizetype>(image.sizeInBytes(), INT_MAX)));
    return image;
}

void paintDashedFrame(QPainter& painter, const QRectF& box, const QColor& colour) {
    const QRectF outline = box.adjusted(0.75, 0.75, -0.75, -0.75);
    // Dashes 6 px long every 10 px; Qt counts dash patterns in pen widths.
    for (const auto& [width, stroke] : {std::pair{3.0, QColor(0, 0, 0, 102)}, std::pair{1.4, colour}}) {
        QPen pen(stroke, width, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
        // For the 3 px pen this gives 2 and 1.33 pen widths, for the 1.4 px pen about 4.29 and
        // 2.86. Both come to 6 px on and 4 px off, so the coloured dashes lie exactly on the wider
        // dark ones.
        pen.setDashPattern({6 / width, 4 / width});
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(outline);
    }
}

void paintHandles(QPainter& painter, const QRectF& box, const QColor& colour) {
    painter.setPen(QPen(AppColors::background(), 1.5));
    painter.setBrush(colour);
    // Relies on left being the last enumerator and on the values running without gaps from 0.
    for (int handle = 0; handle <= int(WelcomeBoxHandle::left); ++handle) {
        const QPointF centre = welcomeHandleCenter(box, WelcomeBoxHandle(handle));
        painter.drawRoundedRect(QRectF(centre - QPointF(7, 7), QSizeF(14, 14)), 3, 3);
    }
}

} // namespace

void paintWelcomeNameOnImage(QPainter& painter, const QRectF& image, const QString& name,
                             const WelcomeOverlay& overlay, std::optional<QColor> frameColour) {
    // Rows repaint while the list scrolls: the fitting is done once per name, overlay and size.
    static QCache<QString, WelcomeNamePlacement> placements(256);
    // Only the image's size goes into the key, not its position, so a row that scrolls finds its
    // placement again. Null characters keep the name and the overlay's text apart.
    const QString key = name + QChar(0) + overlay.toString() + QChar(0) + QString::number(image.width()) +
                        QLatin1Char('x') + QString::number(image.height());
    std::optional<WelcomeNamePlacement> placed;
    if (const WelcomeNamePlacement* known = placements.object(key)) {
        placed = *known;
    } else {
        // Computed for an image at the origin, then copied before the translation below, so the
        // cached placement stays free of any position.
        placed = placeWelcomeName(QRectF(QPointF(), image.size()), name, overlay);
        if (!placed)
            return;
        placements.insert(key, new WelcomeNamePlacement(*placed));
    }
    const QPointF at = image.topLeft();
    placed->box.translate(at);
    placed->textArea.translate(at);
    placed->block.translate(at);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (frameColour)
        paintDashedFrame(painter, placed->box, *frameColour);
    // The name goes over the dashed frame and under the handles, which stay visible where they
    // overlap it.
    if (!placed->block.isEmpty()) {
        const qreal pixelRatio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
        QPoint origin;
        const QImage rendered =
            renderedName(*placed, overlay, key + QChar(0) + QString::number(pixelRatio), pixelRatio, origin);
        painter.drawImage(placed->block.topLeft() + QPointF(origin) / pixelRatio, rendered);
    }
    if (frameColour)
        paintHandles(painter, placed->box, *frameColour);
    painter.restore();
}

} // namespace belmiq
