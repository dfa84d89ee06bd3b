#include "core/l10n/placeholders.h"
#include "tests/support/case_name.h"

#include <gtest/gtest.h>

using namespace belmiq::l10n;

namespace {

struct FillCase {
    const char* text;
    TrArgs args;
    const char* expected;
};

class FillPlaceholdersTest : public ::testing::TestWithParam<FillCase> {};

TEST_P(FillPlaceholdersTest, FillsEachPlaceholderOnce) {
    const FillCase& c = GetParam();
    EXPECT_EQ(fillPlaceholders(QString::fromUtf8(c.text), c.args).toStdString(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FillPlaceholdersTest,
    ::testing::Values(
        FillCase{"{count} members", {{"count", "3"}}, "3 members"},
        FillCase{"{name} and {name}", {{"name", "Ada"}}, "Ada and Ada"},
        FillCase{"{name} has {count}", {{"count", "2"}}, "{name} has 2"},
        FillCase{"no placeholders", {{"count", "2"}}, "no placeholders"},
        FillCase{"{a}{b}", {{"b", "B"}, {"a", "A"}}, "AB"},
        // a value that looks like a placeholder is not expanded again
        FillCase{"{name} has {count}", {{"name", "{count}"}, {"count", "7"}}, "{count} has 7"},
        FillCase{"{count} by {name}", {{"count", "{name}"}, {"name", "{count}"}}, "{name} by {count}"},
        // replacement is literal text
        FillCase{"{v}", {{"v", "%1 $& \\n"}}, "%1 $& \\n"},
        // stray braces
        FillCase{"{{name}}", {{"name", "x"}}, "{x}"}, FillCase{"{name", {{"name", "x"}}, "{name"},
        FillCase{"} {name} {", {{"name", "x"}}, "} x {"}, FillCase{"{}", {{"", "empty"}}, "empty"},
        // the first of two arguments with the same name wins
        FillCase{"{n}", {{"n", "first"}, {"n", "second"}}, "first"},
        FillCase{"🎲 {count} ✓", {{"count", "٣"}}, "🎲 ٣ ✓"}),
    // Braces fall out of names, so the index keeps "{name" and "{{name}}" apart.
    [](const auto& info) { return belmiq::testing::caseName(std::to_string(info.index) + " " + info.param.text); });

} // namespace
