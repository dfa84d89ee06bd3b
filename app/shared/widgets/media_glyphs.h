#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

namespace belmiq {

// The line glyphs of the media views, drawn in `box` with QPainter.
enum class MediaGlyph {
    play,
    pause,
    copy,
    download,
    close,
    brokenImage,
    volume,
    volumeOff,
    fullscreen,
    videoOff,
    lock,
    note,
    file,
    pdf,
    textDocument,
    table,
    code,
    dataObject,
    error,
};

void paintMediaGlyph(QPainter& painter, MediaGlyph glyph, const QRectF& box, const QColor& colour);

} // namespace belmiq
