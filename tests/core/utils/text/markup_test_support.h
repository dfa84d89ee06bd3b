#pragma once

#include "core/utils/text/markup_palette.h"
#include "core/utils/text/styled_run.h"

#include <QString>
#include <QStringList>
#include <iosfwd>

namespace belmiq::testing {

// A palette whose colours tell the styles apart.
MarkupPalette testPalette(bool isLight = false);

// "kind:text" per run, the kind read from the style: plain, bold, italic, underline, strike, link,
// mention, code, spoiler, bar (quote bar), quoted, sizeN (heading size), joined with ","; embedded
// runs read "emoji:name:id[@server][:animated]" and "roll:notation=total"; a code block reads
// "codeblock:[start,end)", the range of its code.
QStringList describe(const Paragraph& runs, const MarkupPalette& palette = testPalette());

// Empty when every run covers a part of the text in order, inside the text, and every unstyled
// run shows exactly the text it covers; else what is wrong.
QString checkSourceRanges(const QString& text, const Paragraph& runs);

} // namespace belmiq::testing

// Readable QString values in assertion messages.
void PrintTo(const QString& text, std::ostream* os);
