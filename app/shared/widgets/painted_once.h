#pragma once

#include <QPixmap>
#include <functional>

class QPainter;
class QWidget;

namespace belmiq {

// What a widget draws, kept as a picture at its size: a widget painted again unchanged (strip by
// strip as a list scrolls over it) costs a blit instead of its text shaping and paths. The owner
// forgets the picture when what it draws changes.
class PaintedOnce {
public:
    // Draws `widget` with `draw`, into the kept picture first when there is none for its size.
    void paint(const QWidget& widget, QPainter& painter, const std::function<void(QPainter&)>& draw);
    void forget() { _picture = QPixmap(); }

private:
    QPixmap _picture;
};

} // namespace belmiq
