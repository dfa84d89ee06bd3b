#pragma once

#include "shared/widgets/text/laid_out_line.h"
#include "shared/widgets/text/shaped_paragraph.h"

#include <QFont>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QTextLayout>
#include <vector>

class QPainter;

namespace belmiq {

// Paints the lines of `text` in `font`, shaped as `paragraph`, at `origin` as the text layout draws the same
// lines (QTextLayout::draw): each piece's background, glyphs in its format's foreground (the
// painter's pen where it has none), underline and strike-out; each selection's background over the
// clusters it covers, with the text there in its foreground when it has one and no backgrounds of
// the runs; and only the lines that reach into `clip`, all of them when it is not valid. A device
// that keeps text rather than pixels (a picture, a recorder of what a view shows) gets each piece
// as text.
void paintLines(QPainter& painter, const QPointF& origin, QStringView text, const QFont& font,
                const std::vector<ShapedText>& paragraph, const std::vector<LaidOutLine>& lines,
                const QList<QTextLayout::FormatRange>& selections = {}, const QRectF& clip = QRectF());

} // namespace belmiq
