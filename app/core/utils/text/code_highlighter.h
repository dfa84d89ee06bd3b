#pragma once

#include "core/utils/text/markup_palette.h"
#include "core/utils/text/styled_run.h"

#include <QList>
#include <QStringView>
#include <array>
#include <vector>

namespace belmiq {

// Tokens covering the whole code in order; text between matches becomes plain tokens.
QList<CodeToken> tokenizeCode(QStringView code);

RunStyle codeTokenStyle(CodeTokenClass tokenClass, const MarkupPalette& palette);

// The style of every token class for one palette, laid over a base style, worked out once for a
// whole block rather than per token.
class CodeTokenStyles {
public:
    explicit CodeTokenStyles(const MarkupPalette& palette, const RunStyle& base = {});
    const RunStyle& of(CodeTokenClass tokenClass) const { return _styles[size_t(tokenClass)]; }
    const std::array<RunStyle, kCodeTokenClassCount>& all() const { return _styles; }

private:
    std::array<RunStyle, kCodeTokenClassCount> _styles;
};

// The run of one token of `code`, its source range that of the token.
StyledRun codeTokenRun(QStringView code, const CodeToken& token, const CodeTokenStyles& styles);

// One run per token, never empty: the empty code gives one plain run.
std::vector<StyledRun> highlightSyntax(QStringView code, const MarkupPalette& palette);

} // namespace belmiq
