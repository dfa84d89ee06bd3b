#pragma once

#include "core/utils/text/styled_run.h"

#include <QStringView>
#include <vector>

namespace belmiq {

// The emoji of `text`, each one picture: characters drawn as emoji by default, others asking for
// it with U+FE0F or a keycap, with what joins them (skin tones, zero-width joiners, tags, a
// flag's second letter). A text heart "❤" stays text; "❤️" is an emoji.
std::vector<TextRange> emojiRanges(QStringView text);

} // namespace belmiq
