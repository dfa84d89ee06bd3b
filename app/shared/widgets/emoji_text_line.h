#pragma once

#include "shared/widgets/text_flow.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <memory>

namespace belmiq {

// One line of plain text (or up to `maxLines` lines, wrapped and broken at its line feeds) drawn
// the way message text is drawn (TextFlow): emoji as colour pictures, the rest in the font, cut
// with an ellipsis where it needs more room than it has. Labels that quote a message (the reply
// bar, a reply quote) use it, so an emoji looks there as it does in the message.
class EmojiTextLine {
public:
    EmojiTextLine(QString text, QFont font, int maxLines = 1);
    EmojiTextLine(const EmojiTextLine&) = delete;
    EmojiTextLine& operator=(const EmojiTextLine&) = delete;

    const QString& text() const { return _text; }
    // Lays the text out within `width`; the width of its widest line.
    double layout(double width);
    double width() const { return _width; }
    double height() const { return _flow ? _flow->height() : 0; }
    // The text as shown after the last layout: all of it, or a start of it and an ellipsis.
    const QString& shown() const { return _shown; }

    // Paints the text in `color`, centred on `box` from top to bottom and standing at the start
    // side of `direction`. False when an emoji's picture is still to come
    // (EmojiPictures::picturesDue follows).
    bool paint(QPainter& painter, const QRectF& box, const QColor& color,
               Qt::LayoutDirection direction) const;

private:
    // `text` laid out in the room the flow takes: one line's natural width, or `width` to wrap in.
    std::unique_ptr<TextFlow> laidOut(QString text) const;
    bool fits(const TextFlow& flow, double width) const;

    QString _text;
    QFont _font;
    int _maxLines;
    QString _shown;
    std::unique_ptr<TextFlow> _flow;
    double _laidOutAt = -1;
    double _flowWidth = 0;
    double _width = 0;
};

} // namespace belmiq
