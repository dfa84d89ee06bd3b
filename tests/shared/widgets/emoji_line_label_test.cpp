#include "shared/widgets/emoji_line_label.h"
#include "tests/support/painted_text.h"

#include <gtest/gtest.h>

using namespace belmiq;

namespace {

// A label's text is drawn inside the label, at the start side of the interface: a right-to-left
// text too, which the flow lays out against the right end of the label's line.
TEST(EmojiLineLabelTest, DrawsTextOfEitherDirectionInsideTheLabel) {
    struct Case {
        QString text;
        Qt::LayoutDirection direction;
        bool atRight;
    };
    const QString arabic = QStringLiteral("\u0645\u0631\u062D\u0628\u0627 \u0628\u0643\u0645");
    for (const Case& c :
         {Case{QStringLiteral("hello there"), Qt::LeftToRight, false}, Case{arabic, Qt::LeftToRight, false},
          Case{arabic, Qt::RightToLeft, true}, Case{QStringLiteral("hello there"), Qt::RightToLeft, true}}) {
        EmojiLineLabel label;
        label.setLayoutDirection(c.direction);
        label.resize(300, 20);
        label.setText(c.text);
        const QList<belmiq::testing::PaintedText> texts = belmiq::testing::paintedTexts(label);
        ASSERT_EQ(texts.size(), 1) << c.text.toStdString();
        const double left = texts[0].origin.x();
        const double right = left + texts[0].width;
        EXPECT_GE(left, -1) << c.text.toStdString();
        EXPECT_LE(right, 301) << c.text.toStdString();
        EXPECT_NEAR(c.atRight ? right : left, c.atRight ? 300 : 0, 2) << c.text.toStdString();
    }
}

} // namespace
