#pragma once

#include "core/cache/lru_cache.h"

#include <QImage>
#include <QObject>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <functional>
#include <optional>

namespace belmiq {

// Emoji as pictures: each sequence is drawn once from the colour emoji font at a pixel size and
// kept for every text that shows it, so laying text out never shapes the colour font (Qt decodes
// a colour glyph's PNG at every shaping, about a tenth of a millisecond per emoji). The cache is
// bounded, and only a few new pictures are drawn in each short window, so a message of many
// distinct emoji fills in over a few frames instead of freezing one. Emoji set in a font of
// their own (a reaction chip's) are kept as pictures of that text, drawn as it would be drawn.
class EmojiPictures : public QObject {
    Q_OBJECT
public:
    static EmojiPictures& instance();

    explicit EmojiPictures(qsizetype capacity = 1024);

    // Paints `sequence` as large as `box` allows, centred in it. False when its picture was not
    // drawn yet and the budget is spent: `picturesDue` follows when more can be drawn.
    bool paint(QPainter& painter, const QRectF& box, const QString& sequence);
    // Paints `text` in `font` and `color` centred in `box`, pixel for pixel as drawing the text
    // there would, from a picture where a colour font draws it. Never refused: a new picture
    // costs two drawings of the text, once.
    void paintText(QPainter& painter, const QRectF& box, const QString& text, const QFont& font,
                   const QColor& color);
    // Calls `repaint` once, within `context`, when pictures refused so far can be drawn: for a
    // view whose paint was refused one.
    void repaintWhenDue(QObject* context, const std::function<void()>& repaint);

signals:
    void picturesDue();

private:
    std::optional<QImage> picture(const QString& sequence, int devicePixels);
    bool withinBudget();

    // A picture of text and where the text's box starts in it; a null image for text that is not
    // kept as a picture.
    struct TextPicture {
        QImage image;
        QPointF offset;
    };
    bool paintTextPicture(QPainter& painter, const QRectF& box, const QString& text, const QFont& font);
    TextPicture textPicture(const QString& text, const QFont& font, const QSizeF& box, qreal scale,
                            const QPointF& phase, int dpi);

    // By device pixel size and sequence, or for text in a font by its look and place within a
    // device pixel.
    LruCache<QString, QImage> _pictures;
    // New pictures are counted in windows of a fixed span; one refused in a window is asked for
    // again (picturesDue) when it closes.
    bool _windowOpen = false;
    int _drawnInWindow = 0;
    bool _refusedInWindow = false;
};

} // namespace belmiq
