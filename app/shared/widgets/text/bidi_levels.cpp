/*
 * Resolves bidirectional levels with ICU, returning one level for each UTF-16 unit of the input.
 */
#include "shared/widgets/text/bidi_levels.h"

#include <memory>
#include <unicode/ubidi.h>

namespace belmiq {

std::vector<quint8> bidiLevels(QStringView paragraph, Qt::LayoutDirection direction) {
    // These values are also the answer if ICU fails: 1 throughout for right to left, otherwise 0,
    // including for an automatic direction.
    std::vector<quint8> levels(std::size_t(paragraph.size()), direction == Qt::RightToLeft ? 1 : 0);
    if (paragraph.isEmpty())
        return levels;
    UErrorCode error = U_ZERO_ERROR;
    const std::unique_ptr<UBiDi, decltype(&ubidi_close)> bidi(ubidi_open(), &ubidi_close);
    const UBiDiLevel paragraphLevel = direction == Qt::LayoutDirectionAuto ? UBIDI_DEFAULT_LTR
                                      : direction == Qt::RightToLeft       ? 1
                                                                           : 0;
    ubidi_setPara(bidi.get(), reinterpret_cast<const UChar*>(paragraph.utf16()), int32_t(paragraph.size()),
                  paragraphLevel, nullptr, &error);
    const UBiDiLevel* resolved = U_SUCCESS(error) ? ubidi_getLevels(bidi.get(), &error) : nullptr;
    // The resolved array belongs to the ICU object, which is closed on return, so the levels are
    // copied out.
    if (resolved && U_SUCCESS(error))
        levels.assign(resolved, resolved + paragraph.size());
    return levels;
}

} // namespace belmiq
