/*
 * Keeps the cursor within the text and stays silent when nothing changed, so views mirroring each
 * other settle.
 */
#include "core/utils/text_controller.h"

#include <algorithm>

namespace belmiq {

void TextController::setValue(const QString& text, int cursor) {
    cursor = std::clamp(cursor, 0, int(text.size()));
    if (text == _text && cursor == _cursor)
        return;
    _text = text;
    _cursor = cursor;
    emit changed();
}

} // namespace belmiq
