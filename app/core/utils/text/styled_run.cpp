/*
 * Merges run styles field by field and reads the source range of a run whatever its kind.
 */
#include "core/utils/text/styled_run.h"

namespace belmiq {

RunStyle RunStyle::over(const RunStyle& overlay) const {
    RunStyle merged = *this;
    // A field set here wins even when its value is false: italic = false is kept over an overlay
    // with italic = true.
    if (!merged.color)
        merged.color = overlay.color;
    if (!merged.backgroundColor)
        merged.backgroundColor = overlay.backgroundColor;
    if (!merged.fontSize)
        merged.fontSize = overlay.fontSize;
    if (!merged.fontWeight)
        merged.fontWeight = overlay.fontWeight;
    if (!merged.italic)
        merged.italic = overlay.italic;
    if (!merged.decoration)
        merged.decoration = overlay.decoration;
    if (!merged.decorationColor)
        merged.decorationColor = overlay.decorationColor;
    if (!merged.fontFamily)
        merged.fontFamily = overlay.fontFamily;
    return merged;
}

const TextRange& sourceOf(const ParagraphRun& run) {
    // The generic lambda compiles only while every run type has a `source` member.
    return std::visit([](const auto& r) -> const TextRange& { return r.source; }, run);
}

} // namespace belmiq
