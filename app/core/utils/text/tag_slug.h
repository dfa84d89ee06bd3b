#pragma once

#include <QString>

namespace belmiq {

// The slug of a community tag: lower case a-z and 0-9 (Latin letters with diacritics folded to
// their base letter, combining accents dropped) with single dashes between the words, at most 24 characters;
// the empty text when fewer than 2 remain.
QString normalizeTag(const QString& text);

} // namespace belmiq
