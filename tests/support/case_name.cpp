/*
 * Builds the name in one pass over the bytes, so each byte of a non-ASCII letter counts as a
 * separator.
 */
#include "tests/support/case_name.h"

namespace belmiq::testing {

std::string caseName(std::string_view text) {
    std::string name;
    bool gap = false;
    for (const char c : text) {
        const bool wordChar = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!wordChar) {
            // Stays false until a character is kept: "(a b)" gives "a_b".
            gap = !name.empty();
            continue;
        }
        if (gap)
            name += '_';
        gap = false;
        name += c;
    }
    return name.empty() ? std::string("empty") : name;
}

} // namespace belmiq::testing
