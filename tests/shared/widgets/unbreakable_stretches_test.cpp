#include "shared/widgets/unbreakable_stretches.h"
#include "tests/support/case_name.h"

#include <gtest/gtest.h>

using namespace belmiq;

namespace {

struct StretchCase {
    const char* name;
    QString text;
    int lineEnd;  // where a line ended
    int position; // asked about afterwards
    int expected; // the end of its stretch, or -1
};

class UnbreakableStretchesCases : public ::testing::TestWithParam<StretchCase> {};

// A stretch is known once a line ended inside it where no word ends, and only as far as a line
// starting in it may need it: to its end, while more than a short stretch of it is left.
TEST_P(UnbreakableStretchesCases, KnowsTheStretchALineStartsIn) {
    const StretchCase& c = GetParam();
    UnbreakableStretches stretches(c.text);
    EXPECT_EQ(stretches.endOfStretchAt(c.position), -1) << "before any line ended";
    stretches.lineEndedAt(c.lineEnd);
    EXPECT_EQ(stretches.endOfStretchAt(c.position), c.expected);
}

const QString kRun = QStringLiteral("**a**b").repeated(50); // 300 units, no place to break

INSTANTIATE_TEST_SUITE_P(
    Cases, UnbreakableStretchesCases,
    ::testing::Values(
        StretchCase{"a line ended inside a long stretch", kRun + QStringLiteral(" tail"), 70, 70, 300},
        StretchCase{"what is left of the stretch is short", kRun, 70, 240, -1},
        StretchCase{"the stretch starts at a place to break in a long run",
                    QStringLiteral("ab-cd ") + QStringLiteral("x-") + QStringLiteral("y").repeated(200), 120,
                    120, 208},
        StretchCase{"a zero-width space ends a run",
                    QStringLiteral("y").repeated(100) + QChar(0x200B) + QStringLiteral("y").repeated(100), 30,
                    30, 100},
        StretchCase{"a line ended in another run", kRun + u' ' + kRun, 70, 371, -1}),
    belmiq::testing::NamedCase{});

} // namespace
