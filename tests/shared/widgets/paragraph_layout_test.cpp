#include "core/utils/text/markup_parser.h"
#include "shared/widgets/paragraph_layout.h"
#include "tests/support/case_name.h"

#include <gtest/gtest.h>

using namespace belmiq;

namespace {

QString repeated(const QString& piece, int times) {
    QString text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

struct BoundCase {
    const char* name;
    QString source;
    QString shown; // the layout's whole text
};

class ParagraphLayoutBounds : public ::testing::TestWithParam<BoundCase> {};

// However a sender packs a message, what is laid out stays within the bounds, and the part past
// them still shows as its plain source.
TEST_P(ParagraphLayoutBounds, ShowsWhatTheBoundsLeave) {
    const BoundCase& c = GetParam();
    MarkupOptions options;
    options.mentionNames = MentionNames({QStringLiteral("ada")}, {});
    auto runs = std::make_shared<const Paragraph>(parseMentionsAndLinks(c.source, MarkupPalette{}, options));
    ParagraphLayout layout(runs, c.source, ParagraphStyle{});
    layout.layout(400);
    EXPECT_EQ(layout.textOf(0, layout.length()), c.shown);
    EXPECT_LE(layout.length(), ParagraphLayout::kMaxLaidOutLength + 1);
}

const int kPastRunBound = int(ParagraphLayout::kMaxFormattedRuns); // "**a**b" gives two runs

INSTANTIATE_TEST_SUITE_P(
    Cases, ParagraphLayoutBounds,
    ::testing::Values(
        // Inline code keeps the spaces that pad its box.
        BoundCase{"an ordinary message", "**bold** and @ada and `code`", "bold and @ada and  code "},
        BoundCase{"more runs than the bound", repeated("**a**b", kPastRunBound),
                  repeated("ab", kPastRunBound / 2) + repeated("**a**b", kPastRunBound / 2)},
        BoundCase{"longer than any message", repeated("x", 20000),
                  repeated("x", int(ParagraphLayout::kMaxLaidOutLength)) + QChar(0x2026)},
        BoundCase{"a long run after short ones", "**a** " + repeated("y", 9000),
                  "a " + repeated("y", int(ParagraphLayout::kMaxLaidOutLength) - 6) + QChar(0x2026)}),
    belmiq::testing::NamedCase{});

} // namespace
