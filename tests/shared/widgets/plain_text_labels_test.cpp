#include "shared/widgets/plain_text_display.h"
#include "tests/support/hostile_text.h"
#include "tests/support/wait.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QToolTip>
#include <QVBoxLayout>

using namespace belmiq;
using belmiq::testing::hostileTexts;
using belmiq::testing::shownAsWritten;

namespace {

// A label that has not chosen a format is plain by the time anything measures or paints it,
// however it came to be: shown with its window, measured while hidden, or added to a window
// already on screen.
TEST(PlainTextLabelsTest, ALabelWithoutAChosenFormatIsPlainBeforeItIsMeasured) {
    PlainTextDisplay::install();
    for (const QString& text : hostileTexts()) {
        SCOPED_TRACE(text.left(40).toStdString());
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* withWindow = new QLabel(text);
        layout->addWidget(withWindow);
        QLabel hidden(text);
        EXPECT_LT(hidden.sizeHint().height(), 100) << "one line, not a laid-out table";
        EXPECT_EQ(hidden.textFormat(), Qt::PlainText);
        window.show();
        EXPECT_EQ(withWindow->textFormat(), Qt::PlainText);
        auto* late = new QLabel;
        late->setWordWrap(true);
        late->setText(text);
        layout->addWidget(late);
        // It shows on the next event-loop turn; until then the layout leaves it out.
        layout->activate();
        EXPECT_TRUE(belmiq::testing::waitUntil([&] { return late->isVisible(); }));
        EXPECT_EQ(late->textFormat(), Qt::PlainText);
        EXPECT_EQ(shownAsWritten(window, text), QString());
    }
}

TEST(PlainTextLabelsTest, ALabelThatChoseItsFormatKeepsIt) {
    PlainTextDisplay::install();
    QLabel rich(QStringLiteral("<b>%1</b>").arg(QStringLiteral("<i>x</i>").toHtmlEscaped()));
    rich.setTextFormat(Qt::RichText);
    QLabel markdown(QStringLiteral("**x**"));
    markdown.setTextFormat(Qt::MarkdownText);
    rich.show();
    markdown.show();
    EXPECT_EQ(rich.textFormat(), Qt::RichText);
    EXPECT_EQ(markdown.textFormat(), Qt::MarkdownText);
    EXPECT_EQ(shownAsWritten(rich, QStringLiteral("<i>x</i>")), QString());
}

// The tooltip kit hands Qt's tooltip our own markup around what others wrote.
TEST(PlainTextLabelsTest, TheTooltipStaysRich) {
    PlainTextDisplay::install();
    QWidget anchor;
    anchor.show();
    QToolTip::showText(anchor.mapToGlobal(QPoint(1, 1)), QStringLiteral("<b>ours</b>"), &anchor);
    ASSERT_TRUE(QToolTip::isVisible());
    QLabel* tip = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* label = qobject_cast<QLabel*>(window); label && label->windowType() == Qt::ToolTip)
            tip = label;
    ASSERT_TRUE(tip);
    EXPECT_NE(tip->textFormat(), Qt::PlainText);
    QToolTip::hideText();
}

} // namespace
