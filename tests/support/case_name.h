#pragma once

#include <string>
#include <string_view>

namespace belmiq::testing {

// A parameterised case's name for gtest and ctest -R: letters and digits, every other run of
// characters one "_" ("a placeholder needs both words" -> "a_placeholder_needs_both_words").
std::string caseName(std::string_view text);

// Name generator for cases that carry a `name`.
struct NamedCase {
    template <typename Info>
    std::string operator()(const Info& info) const {
        return caseName(info.param.name);
    }
};

} // namespace belmiq::testing
