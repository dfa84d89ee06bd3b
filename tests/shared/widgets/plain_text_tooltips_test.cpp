/*
 * Checks that tooltip text is displayed as it was written once PlainTextDisplay is installed, even
 * when it looks like markup. hoverTip sends a ToolTip event straight to a widget and reads back
 * what QToolTip then shows. The tests compare that with the raw text, or with its escaped form
 * where Qt would otherwise see tags.
 */
#include "shared/widgets/plain_text_display.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>

using namespace belmiq;

namespace {

// What the tooltip shows after a hover over `widget` at `pos`.
QString hoverTip(QWidget* widget, QPoint pos) {
    QHelpEvent hover(QEvent::ToolTip, pos, widget->mapToGlobal(pos));
    QApplication::sendEvent(widget, &hover);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

// QToolTip renders any string that looks like rich text, so such a string has to arrive escaped to
// be read literally; WhiteSpacePre keeps its spaces and line breaks.
QString literally(const QString& text) {
    return Qt::convertFromPlainText(text, Qt::WhiteSpacePre);
}

TEST(PlainTextToolTipsTest, TextThatLooksLikeMarkupIsShownAsWritten) {
    PlainTextDisplay::install();
    struct Case {
        const char* tip;
        bool markupLike;
    };
    const Case cases[] = {
        {"Ada Lovelace", false},
        {"a <= b", false},
        {"a < b and c > d", true}, // Qt takes "< b and c >" for a tag
        {"<b>Boss</b>", true},
        {"<img src=\"/etc/hostname\">", true},
        {"<font size=99>huge</font>\nsecond line", true},
    };
    QPushButton button(QStringLiteral("x"));
    button.show();
    for (const Case& c : cases) {
        const QString tip = QString::fromUtf8(c.tip);
        button.setToolTip(tip);
        EXPECT_EQ(hoverTip(&button, {2, 2}), c.markupLike ? literally(tip) : tip) << c.tip;
        EXPECT_EQ(button.toolTip(), tip) << "the widget keeps its own text";
    }
}

TEST(PlainTextToolTipsTest, AnItemViewsItemTooltipIsShownAsWritten) {
    PlainTextDisplay::install();
    QListWidget list;
    auto* item = new QListWidgetItem(QStringLiteral("window"), &list);
    item->setToolTip(QStringLiteral("<i>Terminal</i> — <a href=\"https://example.org\">link</a>"));
    list.show();
    const QPoint at = list.visualItemRect(item).center();
    EXPECT_EQ(hoverTip(list.viewport(), at), literally(item->toolTip()));
    QToolTip::hideText();
    // The old tip must be gone first: hoverTip returns whatever is still visible, so the item's
    // tip would be reported for the empty spot too.
    ASSERT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }));
    EXPECT_TRUE(hoverTip(list.viewport(), {at.x(), list.viewport()->height() - 1}).isEmpty())
        << "no item, no tooltip";
}

} // namespace
