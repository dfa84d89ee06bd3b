/*
 * The style help dialog is checked from its data to its window: the merged command list, the frame
 * size worked out from window and content, and the widgets a user sees. The first two are static
 * functions and need no widget. The last test opens the dialog over a real window, counts its
 * parts by object name and follows its closing through to deletion.
 */
#include "core/l10n/translations.h"
#include "features/chat/widgets/composer/style_help_dialog.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace belmiq;

namespace {

QStringList rowNames(const QList<StyleHelpDialog::CommandRow>& rows) {
    QStringList names;
    for (const StyleHelpDialog::CommandRow& row : rows)
        names << row.name;
    return names;
}

// Without bots the list is just the built-in commands. Bot commands follow in the order given, and
// a name already listed is skipped.
TEST(StyleHelpDialogTest, CommandsAreTheFourBuiltInsThenEachBotCommandOnce) {
    EXPECT_EQ(rowNames(StyleHelpDialog::commandRows({})),
              (QStringList{"/poll", "/roll", "/spoiler", "/style"}));
    // "/roll" clashes with a built-in. "weather" gains its slash, so the later "/weather" counts
    // as a duplicate. The entry with an empty name yields no row.
    const QList<Json> bots = {
        Json{{"name", "/roll"}, {"description", "A bot's dice"}},
        Json{{"name", "weather"}, {"description", "Forecast"}, {"usage", "/weather <city>"}},
        Json{{"name", "/weather"}, {"description", "Another bot's"}},
        Json{{"name", "echo"}, {"description", ""}},
        Json{{"name", "ping"}},
        Json{{"name", ""}},
    };
    const QList<StyleHelpDialog::CommandRow> rows = StyleHelpDialog::commandRows(bots);
    EXPECT_EQ(rowNames(rows),
              (QStringList{"/poll", "/roll", "/spoiler", "/style", "/weather", "/echo", "/ping"}));
    EXPECT_EQ(rows[1].description, l10n::tr(QStringLiteral("cmd_roll_desc"))) << "the built-in row wins";
    // The name gets a slash, while the description and usage are taken as the bot gave them.
    EXPECT_EQ(rows[4], (StyleHelpDialog::CommandRow{"/weather", "Forecast", "/weather <city>"}))
        << "the first bot's";
    EXPECT_EQ(rows[5], (StyleHelpDialog::CommandRow{"/echo", "", "/echo"})) << "an empty description stays";
    // A missing description falls back to the name as the bot wrote it, without the slash, and a
    // missing usage to the name with it.
    EXPECT_EQ(rows[6], (StyleHelpDialog::CommandRow{"/ping", "ping", "/ping"})) << "none: the name";
}

TEST(StyleHelpDialogTest, TheFrameIsWideFrom600PixelsAndNeverTallerThanMostOfTheWindow) {
    // Below 600 px the width follows the window less 24, so 599 gives 575. From 600 on it is fixed
    // at 560.
    EXPECT_EQ(StyleHelpDialog::frameFor({599, 800}, 300).width(), 599 - 24);
    EXPECT_EQ(StyleHelpDialog::frameFor({600, 800}, 300).width(), 560);
    EXPECT_EQ(StyleHelpDialog::frameFor({1280, 800}, 300).width(), 560);
    // Content of 5000 px is cut to 680 in a window 800 high, while content of 300 px keeps its own
    // height.
    EXPECT_EQ(StyleHelpDialog::frameFor({1280, 800}, 5000).height(), 680);
    EXPECT_EQ(StyleHelpDialog::frameFor({1280, 800}, 300).height(), 300);
}

// The three sections as the user sees them, and the close button.
TEST(StyleHelpDialogTest, ItShowsTheSectionsAndClosesOnItsButton) {
    QWidget window;
    window.resize(1000, 760);
    window.show();
    StyleHelpDialog* dialog =
        StyleHelpDialog::showFor(&window, {Json{{"name", "weather"}, {"usage", "/weather <city>"}}});
    ASSERT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->width(), 560);
    for (const char* header : {"style_dialog_section_commands", "style_dialog_section_formatting",
                               "style_dialog_section_shortcuts"})
        EXPECT_NE(dialog->findChild<QLabel*>(QString::fromLatin1(header)), nullptr) << header;
    // Four built-in commands and the one bot command.
    EXPECT_EQ(dialog->findChildren<QWidget*>(QStringLiteral("style_command_row")).size(), 5);
    EXPECT_EQ(dialog->findChildren<QWidget*>(QStringLiteral("style_format_preview")).size(),
              StyleHelpDialog::formattingSyntax().size());
    QStringList caps;
    for (const QLabel* cap : dialog->findChildren<QLabel*>(QStringLiteral("style_key_cap")))
        caps << cap->text();
    EXPECT_EQ(caps, (QStringList{"Enter", "Shift + Enter", "↑", "Esc", "Tab"}));
    // Only usages that say more than the name show: "/style" is its own usage.
    EXPECT_EQ(dialog->findChildren<QLabel*>(QStringLiteral("style_command_usage")).size(), 4);
    // A QPointer turns null when its object is destroyed, which tells a deleted dialog from a
    // hidden one.
    QPointer<StyleHelpDialog> watched(dialog);
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("style_dialog_close")), Qt::LeftButton);
    QCoreApplication::processEvents();
    // processEvents() does not deliver deferred deletes here, as no event loop is running, so they
    // are sent explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watched.isNull()) << "it goes when closed";
}

} // namespace
