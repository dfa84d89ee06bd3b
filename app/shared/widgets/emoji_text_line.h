#pragma once

#include "shared/widgets/text_flow.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <memory>

namespace belmiq {

// One line of plain text drawn the way message text is drawn (TextFlow): emoji as colour
// pictures, the rest in the font, cut with an ellipsis where it is wider than its room. Labels
// that quote a message (the reply bar, a reply quote) use it, so an emoji looks there as it does
// in the message.
class EmojiTextLine {
public:
    EmojiTextLine(QString text, QFont font);
    EmojiTextLine(const EmojiTextLine&) = delete;
    EmojiTextLine& operator=(const EmojiTextLine&) = delete;

    const QString& text() const { return _text; }
    // Lays the line out within `width`; the width it takes.
    double layout(double width);
    double width() const { return _width; }
    double height() const { return _flow ? _flow->height() : 0; }
    // The text as shown after the last layout: all of it, or a start of it and an ellipsis.
    const QString& shown() const { return _shown; }

    // Paints the line in `color`, centred on `box` from top to bottom and standing at the start
    // side of `direction`. False when an emoji's picture is still to come
    // (EmojiPictures::picturesDue follows).
    bool paint(QPainter& painter, const QRectF& box, const QColor& color,
               Qt::LayoutDirection direction) const;

private:
    std::unique_ptr<TextFlow> flowOf(const QString& text) const;

    QString _text;
    QFont _font;
    QString _shown;
    std::unique_ptr<TextFlow> _flow;
    double _laidOutAt = -1;
    double _width = 0;
};

} // namespace belmiq
