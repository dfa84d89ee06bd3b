/*
 * Message embeds are tested from their parsing to their drawn cards. The pure helpers, which group
 * fields into lines, format the footer's time and pick the bar's colour, are checked on plain
 * values. The list is then built from JSON and examined through its child widgets and its pixels.
 * The link test swaps the process-wide link launcher for a recorder and must put the default back
 * before its local state goes.
 */
#include "core/constants/app_colors.h"
#include "core/utils/platform/open_link.h"
#include "features/chat/widgets/embeds/embed_list.h"
#include "tests/support/theme_switch_check.h"
#include "tests/support/wait.h"

#include <QApplication>
#include <algorithm>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::waitUntil;

namespace {

// The value is a constant because the grouping tests look at names and the inline flag alone.
EmbedField field(const char* name, bool isInline) {
    return {QString::fromUtf8(name), QStringLiteral("v"), isInline};
}

// Writes each line as its joined field names, so a line of a, b and c reads "abc" and a whole
// layout compares as a short list.
QStringList shapeOf(const QList<QList<EmbedField>>& lines) {
    QStringList shape;
    for (const QList<EmbedField>& line : lines) {
        QString names;
        for (const EmbedField& f : line)
            names += f.name;
        shape << names;
    }
    return shape;
}

// A bot's embed on screen while the brightness changes takes the new colours: its bar without a
// colour of its own, its titles, texts, fields and footer.
TEST(EmbedCardTest, AShownEmbedFollowsABrightnessSwitch) {
    // Runs once with a link on the title and once without, so that both kinds of title are
    // covered.
    for (const Json& title : {Json{{"title", "Plans"}, {"url", "https://example.org/plans"}}, Json{{"title", "Plans"}}}) {
        Json embed = {{"author", {{"name", "Helper"}}},
                      {"description", "What we do next"},
                      {"fields", Json::array({{{"name", "When"}, {"value", "Soon"}, {"inline", true}}})},
                      {"footer", {{"text", "by the bot"}}}};
        // Merges the title's keys into the common embed, which is built anew in each round, so the
        // url of the first round does not reach the second.
        embed.update(title);
        belmiq::testing::expectPartsFollowTheBrightness(
            {{title.contains("url") ? "an embed with a linked title" : "an embed with a plain title",
              [embed] {
                  // The lambda holds its own copy of the JSON and builds a new list from it when
                  // called.
                  return belmiq::testing::shownAt(
                      std::make_unique<EmbedList>(QList<MessageEmbed>{MessageEmbed::fromJson(embed)}, 420),
                      QSize(440, 220));
              },
              QStringLiteral("embed_card")}});
    }
}

TEST(EmbedFieldsTest, InlineFieldsShareLinesOfThreeAndABlockFieldStandsAlone) {
    struct Case {
        const char* name;
        QList<EmbedField> fields;
        QStringList lines;
    };
    // A line is closed when it holds three inline fields or when a block field comes. Four inline
    // fields thus give "abc" and "d", and a block between two inline ones leaves three lines of
    // one field.
    const QList<Case> cases = {
        {"four inline", {field("a", true), field("b", true), field("c", true), field("d", true)}, {"abc", "d"}},
        {"inline, block, inline", {field("a", true), field("b", false), field("c", true)}, {"a", "b", "c"}},
        {"blocks only", {field("a", false), field("b", false)}, {"a", "b"}},
        {"two inline after a block", {field("a", false), field("b", true), field("c", true)}, {"a", "bc"}},
        {"none", {}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shapeOf(embedFieldLines(c.fields)), c.lines) << c.name;
}

TEST(EmbedFieldsTest, AFootersTimeIsTheClockTodayAndTheDateBefore) {
    // The present is passed in as a fixed value, so the result does not depend on the day the test
    // runs.
    const QDateTime now(QDate(2026, 3, 9), QTime(18, 30));
    EXPECT_EQ(embedShortTime(QDateTime(QDate(2026, 3, 9), QTime(7, 5)), now), "07:05");
    // Less than 19 hours before, yet shown as a date: the calendar day decides, not the time
    // elapsed.
    EXPECT_EQ(embedShortTime(QDateTime(QDate(2026, 3, 8), QTime(23, 59)), now), "2026-03-08");
    EXPECT_EQ(embedShortTime(QDateTime(QDate(2025, 3, 9), QTime(7, 5)), now), "2025-03-09") << "same day, other year";
}

TEST(EmbedFieldsTest, TheBarTakesTheLowColourBitsOpaqueAndTheAccentWithoutAColour) {
    // The top byte 0x12 is dropped and does not become an alpha value; the remaining FF0000 is
    // opaque red.
    EXPECT_EQ(embedBarColor(0x12FF0000), QColor(0xFF, 0, 0));
    // A colour may also arrive as a decimal string: 16711680 is 0xFF0000.
    EXPECT_EQ(embedBarColor(MessageEmbed::fromJson({{"color", "16711680"}}).color), QColor(0xFF, 0, 0));
    EXPECT_EQ(embedBarColor(std::nullopt), AppColors::primary());
}

TEST(EmbedListTest, OnlyEmbedsWithSomethingToShowAreDrawn) {
    const QList<MessageEmbed> embeds = MessageEmbed::listFrom(Json::array(
        {{{"url", "https://a.example"}, {"color", 255}, {"timestamp", "2026-01-01T10:00:00Z"}},
         {{"author", {{"name", "Ada"}}}},
         {{"title", "Hello"}, {"color", 0x00FF00}}}));
    EmbedList list(embeds, 400);
    list.resize(400, 300);
    list.show();
    EXPECT_EQ(list.findChildren<EmbedCard*>().size(), 2) << "the one with only a link, colour and time draws nothing";
    // mid(0, 1) is a list with just the first embed, the one that has nothing to draw.
    EXPECT_FALSE(EmbedList::showsAnything(embeds.mid(0, 1)));

    // The second card's bar is drawn in its colour on the leading edge.
    EmbedCard* titled = list.findChildren<EmbedCard*>().last();
    // One pixel in from the left edge and halfway down lies on the bar, which must be the pure
    // green of 0x00FF00.
    const QImage shot = titled->grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(1, shot.height() / 2)), QColor(0, 0xFF, 0));
}

// The footer's text stands beside its time, with the room it needs.
TEST(EmbedListTest, AFootersTextKeepsItsWidthBesideTheTime) {
    const QList<MessageEmbed> embeds = MessageEmbed::listFrom(
        Json::array({{{"title", "Scores"}, {"footer", {{"text", "Updated by the scoreboard"}}},
                      {"timestamp", "2026-01-05T10:00:00Z"}}}));
    EmbedList list(embeds, 400);
    list.resize(400, 300);
    list.show();
    QCoreApplication::processEvents();
    const QList<QLabel*> labels = list.findChildren<QLabel*>();
    // The footer is found by its text, as the card holds other labels as well.
    const auto footer = std::find_if(labels.begin(), labels.end(),
                                     [](const QLabel* label) { return label->text() == "Updated by the scoreboard"; });
    ASSERT_NE(footer, labels.end());
    // The label must be at least as wide as its text in its own font, so the time beside it has
    // not squeezed it.
    EXPECT_GE((*footer)->width(), (*footer)->fontMetrics().horizontalAdvance((*footer)->text()));
}

TEST(EmbedListTest, ATitleLinkOpensOnlyAfterTheHostWasShownAndABadOneIsInert) {
    QStringList opened;
    // Records the address instead of opening a browser. It refers to a local list, so it is taken
    // out again on the last line.
    setExternalLinkLauncher([&](QUrl url) -> QCoro::Task<bool> {
        opened.append(url.toString());
        co_return true;
    });
    EmbedList list(MessageEmbed::listFrom(Json::array({{{"title", "Read"}, {"url", "https://news.example.net/a"}},
                                                       {{"title", "Inert"}, {"url", "javascript:alert(1)"}}})),
                   400);
    list.show();
    QList<QLabel*> links = list.findChildren<QLabel*>("embed-title-link");
    ASSERT_EQ(links.size(), 1) << "only a web link is tappable";
    QTest::mouseClick(links.front(), Qt::LeftButton);
    QDialog* prompt = nullptr;
    // The prompt is a top-level window that may appear some time after the click, so the windows
    // are searched until it is visible.
    ASSERT_TRUE(waitUntil([&] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->objectName() == "external_link_dialog" && widget->isVisible())
                prompt = qobject_cast<QDialog*>(widget);
        return prompt != nullptr;
    }));
    EXPECT_TRUE(prompt->findChild<QLabel*>("external_link_body")->text().contains("news.example.net"));
    EXPECT_TRUE(opened.isEmpty()) << "nothing opens before the user agrees";
    QTest::mouseClick(prompt->findChild<QPushButton*>("external_link_confirm"), Qt::LeftButton);
    // The launcher is a coroutine and may run after the click has returned, hence the wait.
    EXPECT_TRUE(waitUntil([&] { return opened == QStringList{"https://news.example.net/a"}; }));
    setExternalLinkLauncher(nullptr);
}

} // namespace
