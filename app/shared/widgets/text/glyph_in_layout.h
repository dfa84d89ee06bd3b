#pragma once

#include <hb.h>

namespace belmiq {

// Whether HarfBuzz may shape `glyph` of `face` together with its neighbours: some lookup of the
// face's GSUB or GPOS may match it (as its input, in its context, as the second glyph of a pair,
// as a base or a cursive attachment) or skip over it, or the face has tables that HarfBuzz lays
// out with besides those (kern, kerx, morx, mort). When it may not, text cut just after that glyph
// shapes as its two sides do apart, as far as the font goes. Every lookup counts, used by the
// shaping or not, and anything the reading does not understand counts as taking part.
bool glyphTakesPartInLayout(hb_face_t* face, hb_codepoint_t glyph);

} // namespace belmiq
