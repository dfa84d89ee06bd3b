#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QStringList>

#include <functional>
#include <optional>

class QFont;
class QPainter;

namespace belmiq {

struct WelcomeOverlay;

// The name of a new member written into the box a community's owner placed on its welcome
// image: wrapped at blanks (or, failing that, in even chunks of whole characters) and shrunk
// only as far as the box needs.

struct WelcomeTextLayout {
    QStringList lines;
    double scale = 1; // of the base font size
    bool operator==(const WelcomeTextLayout&) const = default;
};

// The size of a text laid out on one line.
using WelcomeTextMeasure = std::function<QSizeF(const QString&)>;

WelcomeTextLayout welcomeTextLayout(const WelcomeTextMeasure& measure, const QString& text, double maxHeight,
                                    double maxWidth);

enum class WelcomeBoxHandle { topLeft, top, topRight, right, bottomRight, bottom, bottomLeft, left };

// The overlay's box in pixels of an image drawn `imageSize` large.
QRectF welcomeBoxRect(const WelcomeOverlay& overlay, const QSizeF& imageSize);
QPointF welcomeHandleCenter(const QRectF& box, WelcomeBoxHandle handle);
// "primary", "primary_light", "secondary" and "gold"; any other name is white.
QColor welcomeOverlayColor(const QString& name);
// Extra bold, letter spacing 0.01 of the size.
QFont welcomeNameFont(double fontSize);

// Where each part of the name goes on an image drawn in `image`: the text area, the font, the
// lines and their block (already shrunk to fit and placed by the overlay's alignment).
struct WelcomeNamePlacement {
    QRectF box;
    QRectF textArea;
    double fontSize = 0;
    double blockScale = 1; // a further shrink when the block still overflows the text area
    QStringList lines;
    QRectF block; // the lines' block as drawn
    Qt::Alignment lineAlignment = Qt::AlignHCenter;
};

// None when the image is drawn too small (under 8 px) or not finite.
std::optional<WelcomeNamePlacement> placeWelcomeName(const QRectF& image, const QString& name,
                                                     const WelcomeOverlay& overlay);

// Draws the name over the image; with a frame colour also the dashed frame and the eight
// handles the overlay editor shows.
void paintWelcomeNameOnImage(QPainter& painter, const QRectF& image, const QString& name,
                             const WelcomeOverlay& overlay, std::optional<QColor> frameColour = std::nullopt);

} // namespace belmiq
