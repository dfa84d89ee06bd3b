#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>
#include <QWidget>

class QPainter;

namespace belmiq {

// The small line glyphs of the discovery, join and hosting views, painted into a box.
enum class ServerGlyph {
    verified,
    lock,
    brokenLink,
    flame,
    bolt,
    people,
    block,
    groupOff,
    shield,
    gavel,
    checkCircle,
    error,
    pauseCircle,
    clock,
    sort,
    filterOff,
    searchOff,
    search,
    chevronLeft,
    chevronRight,
    chevronDown,
    close,
};

void paintServerGlyph(QPainter& painter, ServerGlyph glyph, const QRectF& box, const QColor& color);
QIcon serverGlyphIcon(ServerGlyph glyph, const QColor& color, int size);

// One glyph as a fixed-size widget.
class GlyphView : public QWidget {
public:
    GlyphView(ServerGlyph glyph, const QColor& color, int size, QWidget* parent = nullptr);
    void setGlyph(ServerGlyph glyph, const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ServerGlyph _glyph;
    QColor _color;
};

} // namespace belmiq
