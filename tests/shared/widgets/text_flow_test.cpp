#include "core/theme/app_fonts.h"
#include "shared/widgets/text_flow.h"
#include "tests/support/case_name.h"

#include <QTextLayout>
#include <gtest/gtest.h>
#include <map>
#include <vector>

using namespace belmiq;

namespace {

// Bold on every other character of [from, to).
QList<QTextLayout::FormatRange> boldEveryOther(int from, int to) {
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    QList<QTextLayout::FormatRange> formats;
    for (int at = from; at < to; at += 2)
        formats.append({at, 1, bold});
    return formats;
}

// Where each line starts when Qt breaks the text at `width` the ordinary way, a line at a time.
std::vector<int> qtLineStarts(const QString& text, const QFont& font,
                              const QList<QTextLayout::FormatRange>& formats, double width) {
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    layout.setTextOption(option);
    layout.setFormats(formats);
    std::vector<int> starts;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        starts.push_back(line.textStart());
    }
    layout.endLayout();
    return starts;
}

// Where each line of the flow starts, told by the line each character's rectangle is on.
std::vector<int> flowLineStarts(const TextFlow& flow) {
    std::vector<int> starts;
    std::map<double, int> lineOfTop;
    for (int at = 0; at < flow.text().size(); ++at) {
        const QRectF rect = flow.rectAt(at);
        if (lineOfTop.emplace(rect.top(), at).second)
            starts.push_back(at);
    }
    return starts;
}

struct BreakCase {
    const char* name;
    QString text;
    QList<QTextLayout::FormatRange> formats;
};

class TextFlowBreaks : public ::testing::TestWithParam<BreakCase> {};

// A flow's lines break where Qt's own line breaking breaks them, however long a stretch without
// a place to break runs and wherever it starts or ends, at widths from a few characters to a bubble's.
TEST_P(TextFlowBreaks, LinesBreakWhereQtBreaksThem) {
    const BreakCase& c = GetParam();
    const QFont font = appFont(15);
    for (const double width : {23.0, 97.5, 333.7, 560.0}) {
        TextFlow flow(c.text, font, c.formats, {}, 1.25, Qt::LayoutDirectionAuto);
        flow.layout(width, {});
        const std::vector<int> expected = qtLineStarts(c.text, font, c.formats, width);
        EXPECT_EQ(flowLineStarts(flow), expected) << "at width " << width;
        EXPECT_EQ(flow.lineCount(), int(expected.size())) << "at width " << width;
    }
}

const QString kLongStretch = QStringLiteral("**a**b").repeated(120);

INSTANTIATE_TEST_SUITE_P(
    Cases, TextFlowBreaks,
    ::testing::Values(
        BreakCase{"one stretch without a place to break", kLongStretch, {}},
        BreakCase{"a stretch in bold and plain by turns", kLongStretch,
                  boldEveryOther(0, int(kLongStretch.size()))},
        BreakCase{"words around a long stretch",
                  QStringLiteral("see this: ") + kLongStretch +
                      QStringLiteral(" and then a few words that wrap"),
                  boldEveryOther(2, 40)},
        // Each length ends the stretch at another place of its last line.
        BreakCase{"stretches just over a line long",
                  QStringLiteral("x").repeated(66) + u' ' + QStringLiteral("Wm").repeated(40) + u' ' +
                      QStringLiteral("il").repeated(45) + QStringLiteral(" end"),
                  {}},
        // Wide letters end the first line early in the stretch, narrow ones end it on the next.
        BreakCase{"a stretch that ends on the line after the one it starts",
                  QStringLiteral("W").repeated(30) + QStringLiteral("i").repeated(120) +
                      QStringLiteral(" and words after it that fill the line and wrap to another"),
                  {}},
        BreakCase{"a stretch ending in marks and joiners that take no room",
                  QStringLiteral("ab").repeated(60) + QStringLiteral("\u0301\u2060").repeated(12) +
                      QStringLiteral(" next"),
                  {}},
        BreakCase{
            "a right to left stretch", QStringLiteral("\u0645\u0631\u062D\u0628\u0627").repeated(60), {}},
        BreakCase{"Hangul without blanks, then Han",
                  QStringLiteral("\uC548\uB155\uD558\uC138\uC694").repeated(30) +
                      QStringLiteral("\u4F60\u597D").repeated(40),
                  {}},
        BreakCase{"stretches between zero-width spaces",
                  (QStringLiteral("ab").repeated(50) + QChar(0x200B)).repeated(5),
                  {}},
        BreakCase{"line breaks inside a stretch",
                  QStringLiteral("yz").repeated(50) + TextFlow::kLineBreak +
                      QStringLiteral("yz").repeated(50) + TextFlow::kLineBreak + TextFlow::kLineBreak +
                      QStringLiteral("last"),
                  {}}),
    belmiq::testing::NamedCase{});

} // namespace
