#pragma once

#include "shared/widgets/text/font_chooser.h"

#include <QChar>
#include <QFont>
#include <QList>
#include <QString>
#include <QTextCharFormat>
#include <QTextLayout>
#include <vector>

namespace belmiq {

// A stretch of text drawn in one font, of one script, at one embedding level and in one format:
// what is shaped in one piece.
struct TextRun {
    int start = 0; // in UTF-16 units
    int length = 0;
    FontId font = -1; // of FontChooser::instance()
    QChar::Script script = QChar::Script_Common;
    quint8 bidiLevel = 0;
    QTextCharFormat format; // the ranges that cover it, merged

    bool rightToLeft() const { return bidiLevel % 2 == 1; }
};

// Cuts one paragraph of `text` in `font`, styled by `formats` (which may overlap; later ones
// win), into runs in logical order, where the text layout would cut it: at every format edge, a
// change of embedding level, of script (Common and Inherited characters join the run before them,
// leading ones the first script, and a mark stays with its base whatever its script), of font
// (each character in the font the text layout draws it with), around line separators and tabs,
// and every 4,096 units of one stretch, as the layout's items are bounded.
std::vector<TextRun> itemise(QStringView text, const QFont& font,
                             const QList<QTextLayout::FormatRange>& formats, Qt::LayoutDirection direction);

} // namespace belmiq
