#pragma once

#include "core/utils/text/markup_palette.h"

namespace belmiq {

// The colours of message text styling, from the active AppColors palette.
MarkupPalette currentMarkupPalette();

} // namespace belmiq
