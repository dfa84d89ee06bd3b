/*
 * Exercises a rich text widget offscreen or shown: when it parses its text again, and what
 * hovering and clicking a link do. The fixture sets a palette and swaps the external launcher for
 * a coroutine that records the address, so a click ends in the opened list and no browser starts.
 */
#include "core/constants/app_colors.h"
#include "core/theme/theme_palette.h"
#include "core/utils/platform/open_link.h"
#include "shared/widgets/formatted_text.h"
#include "tests/support/wait.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

using namespace belmiq;

namespace {

class FormattedTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        AppColors::setPalette(paletteFor(AppThemeType::blue, false));
        // Links outside the app are handed to this launcher instead of a browser.
        setExternalLinkLauncher([this](QUrl url) -> QCoro::Task<bool> {
            opened.append(url.toString());
            co_return true;
        });
    }
    // The launcher captures this fixture, so it is replaced before the list it appends to is
    // destroyed.
    void TearDown() override { setExternalLinkLauncher({}); }

    QStringList opened;
};

TEST_F(FormattedTextTest, ParsesAgainOnlyForANewTextOrSize) {
    FormattedText text("**bold** and https://example.com");
    EXPECT_EQ(text.fontSize(), 15) << "the default size";
    // The layout's address stands for its identity: an unchanged pointer means the earlier parse
    // was kept.
    const ParagraphLayout* first = text.paragraph();
    text.setText("**bold** and https://example.com");
    EXPECT_EQ(text.paragraph(), first) << "same text and size keep the parse";
    text.setText("**bold** and https://example.com", 18);
    EXPECT_NE(text.paragraph(), first);
    const ParagraphLayout* sized = text.paragraph();
    text.setText("other", 18);
    EXPECT_NE(text.paragraph(), sized);
}

TEST_F(FormattedTextTest, ALinkShowsTheHandAndOpens) {
    FormattedText text("go https://example.com/x now");
    text.resize(400, text.heightForWidth(400));
    text.show();
    QSignalSpy activated(&text, &FormattedText::linkActivated);
    const ParagraphLayout* layout = text.paragraph();
    // Find the link's middle through the layout the view paints.
    QPoint onLink;
    // Scans along y 8 and stops at the first link position, since a y of 8 makes the point
    // non-null. The extra 20 px moves from the link's left edge to well inside it: a hit at x 24
    // gives 44.
    for (int x = 0; x < 400 && onLink.isNull(); x += 2) {
        const ParagraphRun* run = layout->runAt(layout->positionAt(QPointF(x, 8), true));
        if (run && std::get_if<StyledRun>(run) && std::get<StyledRun>(*run).role == RunRole::link)
            onLink = QPoint(x + 20, 8);
    }
    ASSERT_FALSE(onLink.isNull());
    QTest::mouseMove(&text, onLink);
    EXPECT_EQ(text.cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseMove(&text, QPoint(2, 8));
    EXPECT_EQ(text.cursor().shape(), Qt::ArrowCursor);
    QTest::mouseClick(&text, Qt::LeftButton, {}, onLink);
    ASSERT_EQ(activated.count(), 1);
    EXPECT_EQ(activated.at(0).at(0).toString(), "https://example.com/x");
    // The launcher is a coroutine, so its record is waited for and not read straight after the
    // click.
    EXPECT_TRUE(belmiq::testing::waitUntil([&] { return opened == QStringList{"https://example.com/x"}; }));
}

} // namespace
