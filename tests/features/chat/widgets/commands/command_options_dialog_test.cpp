/*
 * Drives the command options dialog and the bot chooser as a user would, finding their widgets by
 * object name and sending real clicks and keys. An options array in JSON becomes a BotCommand, the
 * fixture shows a dialog for it, the test fills inputs and presses Run, then reads the result, the
 * values and the error texts. For the awaited ask() calls, small coroutines write the outcome into
 * a variable of the test, which is read after the event loop has turned. The last test saves
 * pictures instead of checking behaviour.
 */
#include "core/l10n/translations.h"
#include "features/chat/widgets/commands/bot_chooser_dialog.h"
#include "features/chat/widgets/commands/command_options_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using namespace belmiq;

namespace {

BotCommand commandWith(const char* optionsJson) {
    return BotCommand::fromJson({{"name", "plan"},
                                 {"description", "Plan a raid"},
                                 {"bot_id", "b1"},
                                 {"bot_name", "Quartermaster"},
                                 {"options", Json::parse(optionsJson)}});
}

// Static and returned by reference, so it outlives each dialog built on it. The last list is
// empty, which is why a role option is expected as a typed field in the cases below. The channels
// cover three types and one with an empty type, so that a type filter has something to keep,
// something to drop and something undecided.
const CommandOptionCatalog& optionsCatalog() {
    static const CommandOptionCatalog catalog{{{"u-ada", "Ada", ""}, {"u-bob", "Bob", ""}},
                                              {{"c-text", "general", "text"},
                                               {"c-voice", "lounge", "voice"},
                                               {"c-game", "arcade", "game"},
                                               {"c-any", "misc", ""}},
                                              {}};
    return catalog;
}

struct DialogFixture {
    explicit DialogFixture(const char* optionsJson, const QString& argument = {})
        : dialog(commandWith(optionsJson), optionsCatalog(), argument) {
        // A child counts as visible only while its window is shown, and the error labels are
        // checked with isVisible().
        dialog.show();
    }
    // T must be the widget class the dialog made for that option: findChild matches class and name
    // together and gives null when either differs. The helpers below use the result unchecked.
    template <typename T> T* input(const char* name) {
        return dialog.findChild<T*>(QStringLiteral("command_option_") + QString::fromUtf8(name));
    }
    void type(const char* name, const QString& text) {
        QLineEdit* field = input<QLineEdit>(name);
        field->clear();
        // Keys go through the field's own input filter, which setText() would pass by. That is how
        // typing "1e5x" can end as 15.
        QTest::keyClicks(field, text);
    }
    void pick(const char* name, const QString& shown) {
        QComboBox* box = input<QComboBox>(name);
        const int index = box->findText(shown);
        // A failed ASSERT leaves only this helper. The calling test goes on with the failure
        // recorded.
        ASSERT_GE(index, 0) << shown.toStdString();
        box->setCurrentIndex(index);
        // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the
        // user, so it is sent by hand to look like one.
        emit box->activated(index);
    }
    void run() {
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("command_run")), Qt::LeftButton);
    }
    QStringList itemsOf(const char* name) {
        QStringList items;
        QComboBox* box = input<QComboBox>(name);
        for (int i = 0; i < box->count(); ++i)
            items << box->itemText(i);
        return items;
    }
    // A dialog that is still open has result 0, the same as Rejected, so false means "not
    // accepted" and covers open as well as cancelled.
    bool accepted() const { return dialog.result() == QDialog::Accepted; }

    CommandOptionsDialog dialog;
};

// The outer optional stays empty until ask() has finished; the inner one is what ask() gave, empty
// for a cancel. The task starts running at the call, so the dialog exists when it returns. The
// command is taken by value to live in the coroutine, while outcome is only pointed to and must
// outlive the task.
QCoro::Task<> awaitOptions(std::optional<std::optional<Json>>* outcome, QWidget* parent, BotCommand command) {
    *outcome = co_await CommandOptionsDialog::ask(parent, std::move(command), {}, QStringLiteral("docks"));
}

// Same two levels as awaitOptions: not finished yet, finished without a choice, or finished with a
// bot.
QCoro::Task<> awaitChoice(std::optional<std::optional<BotCommand>>* outcome, QWidget* parent,
                          QList<BotCommand> matching) {
    *outcome = co_await BotChooserDialog::ask(parent, std::move(matching));
}

// A function rather than a constant, so the text is looked up while a test runs and not during
// static initialisation.
QString required() {
    return l10n::tr(QStringLiteral("interaction_required_field"));
}

// Each option kind checked on Run: what stays open with which error, and what closes with
// which values.
TEST(CommandOptionsDialogTest, RunChecksEveryOptionAndReturnsOnlyWhatWasFilled) {
    struct Case {
        const char* name;
        const char* options;
        // What the user does before pressing Run. An empty function leaves the dialog untouched.
        std::function<void(DialogFixture&)> fill;
        Json values; // null: the dialog stays open
        QMap<QString, QString> errors;
    };
    // nullptr and Json::object() are different expectations: the first keeps the dialog open, the
    // second closes it with nothing filled. The option type decides the JSON type of a value, so
    // the integer choice "3" comes back as the number 3, and " 5 " typed into a number field as 5.
    const Case cases[] = {
        {"a required text left empty",
         R"([{"name":"topic","type":"string","required":true}])",
         [](DialogFixture&) {},
         nullptr,
         {{"topic", required()}}},
        {"a number below the range",
         R"([{"name":"n","type":"integer","required":true,"min":1,"max":10}])",
         [](DialogFixture& f) { f.type("n", "0"); },
         nullptr,
         {{"n", "Between 1 and 10"}}},
        {"a lone minus sign",
         R"([{"name":"n","type":"integer","required":true,"min":1,"max":10}])",
         [](DialogFixture& f) { f.type("n", "-"); },
         nullptr,
         {{"n", l10n::tr("command_option_number")}}},
        {"letters never reach a number field",
         R"([{"name":"n","type":"integer"}])",
         [](DialogFixture& f) { f.type("n", "1e5x"); },
         {{"n", 15}},
         {}},
        {"a number in range is a number",
         R"([{"name":"n","type":"integer","required":true,"min":1,"max":10}])",
         [](DialogFixture& f) { f.type("n", " 5 "); },
         {{"n", 5}},
         {}},
        {"a role without a role table is typed",
         R"([{"name":"who","type":"role","required":true}])",
         [](DialogFixture& f) { f.type("who", "Raiders"); },
         {{"who", "Raiders"}},
         {}},
        {"a member is picked and sent by id",
         R"([{"name":"who","type":"user","required":true}])",
         [](DialogFixture& f) { f.pick("who", "Bob"); },
         {{"who", "u-bob"}},
         {}},
        {"an optional choice left empty is absent",
         R"([{"name":"mode","type":"string","choices":[{"name":"Easy","value":"e"}]},{"name":"note","type":"string"}])",
         [](DialogFixture& f) { f.pick("mode", l10n::tr("command_option_none")); },
         Json::object(),
         {}},
        {"a number choice is sent as a number",
         R"([{"name":"size","type":"integer","required":true,"choices":[{"name":"Three","value":"3"}]}])",
         [](DialogFixture& f) { f.pick("size", "Three"); },
         {{"size", 3}},
         {}},
        {"a required choice not made",
         R"([{"name":"size","type":"string","required":true,"choices":[{"name":"S","value":"s"}]}])",
         [](DialogFixture&) {},
         nullptr,
         {{"size", required()}}},
        {"a required switch never flipped",
         R"([{"name":"loud","type":"boolean","required":true}])",
         [](DialogFixture&) {},
         nullptr,
         {{"loud", required()}}},
        {"a switch flipped twice counts as off",
         R"([{"name":"loud","type":"boolean","required":true}])",
         [](DialogFixture& f) {
             // The first click checks the box and the second unchecks it, so it looks as it did at
             // the start. Still, false is expected here and the required error in the case before,
             // so the dialog has to tell an untouched box from one turned off.
             f.input<QCheckBox>("loud")->click();
             f.input<QCheckBox>("loud")->click();
         },
         {{"loud", false}},
         {}},
        {"options this app cannot fill are left out",
         R"([{"name":"file","type":"attachment"},{"name":"topic","type":"string","required":true}])",
         [](DialogFixture& f) { f.type("topic", "docks"); },
         {{"topic", "docks"}},
         {}},
    };
    for (const Case& c : cases) {
        // A new dialog for each case, so no value or error carries over from the one before.
        DialogFixture f(c.options);
        c.fill(f);
        f.run();
        EXPECT_EQ(f.accepted(), !c.values.is_null()) << c.name;
        if (!c.values.is_null()) {
            EXPECT_EQ(f.dialog.values(), c.values) << c.name << ": " << f.dialog.values().dump();
        }
        // An error has to agree in two places: what errorFor() returns, and the text of the
        // visible label under that option's name.
        for (auto it = c.errors.cbegin(); it != c.errors.cend(); ++it) {
            EXPECT_EQ(f.dialog.errorFor(it.key()), it.value()) << c.name;
            auto* shown = f.dialog.findChild<QLabel*>(QStringLiteral("command_option_error_") + it.key());
            // ASSERT because the label is used right after. It ends the whole test, so the cases
            // that follow are not run.
            ASSERT_NE(shown, nullptr) << c.name;
            EXPECT_TRUE(shown->isVisible()) << c.name;
            EXPECT_EQ(shown->text(), it.value()) << c.name;
        }
    }
}

// Two required options fail together, then are put right one at a time. An error goes as soon as
// its own field is edited, without another Run, while the number is judged again only on Run.
TEST(CommandOptionsDialogTest, ErrorsClearAsTheUserFixesThemAndTheSecondRunCloses) {
    DialogFixture f(
        R"([{"name":"n","type":"integer","required":true,"min":1,"max":10},{"name":"topic","type":"string","required":true}])");
    f.run();
    EXPECT_EQ(f.dialog.errorFor("n"), required());
    EXPECT_EQ(f.dialog.errorFor("topic"), required());
    f.type("topic", "docks");
    EXPECT_EQ(f.dialog.errorFor("topic"), QString()) << "editing takes its error away";
    EXPECT_EQ(f.dialog.errorFor("n"), required()) << "the other stays";
    f.type("n", "12");
    f.run();
    EXPECT_EQ(f.dialog.errorFor("n"), "Between 1 and 10");
    EXPECT_FALSE(f.accepted());
    // The upper bound belongs to the range: 12 was refused for 1 to 10, and 10 is accepted.
    f.type("n", "10");
    f.run();
    EXPECT_TRUE(f.accepted());
    EXPECT_EQ(f.dialog.values(), (Json{{"n", 10}, {"topic", "docks"}}));
}

TEST(CommandOptionsDialogTest, InputsFollowTheOptionKindsAndTheTypedArgumentFillsTheFirstText) {
    DialogFixture f(R"([{"name":"mode","type":"string","choices":[{"name":"Easy","value":"e"}]},
                        {"name":"topic","type":"string"},{"name":"extra","type":"string"},
                        {"name":"low","type":"integer","min":1},{"name":"room","type":"channel","channel_types":["text","voice"]},
                        {"name":"anywhere","type":"channel"}])",
                    QStringLiteral("the docks"));
    // "mode" comes first and is a string, but its choices make it a combo box. The argument
    // therefore goes to "topic", the first string that is typed, and "extra" stays empty.
    EXPECT_EQ(f.input<QLineEdit>("topic")->text(), "the docks");
    EXPECT_EQ(f.input<QLineEdit>("extra")->text(), QString());
    EXPECT_EQ(f.input<QLineEdit>("low")->placeholderText(), "Between 1 and ");
    // The entry for no choice comes first, then the channels whose type is listed. "arcade" is a
    // game channel and drops out; "misc" has no type and is kept.
    EXPECT_EQ(f.itemsOf("room"), (QStringList{l10n::tr("command_option_none"), "general", "lounge", "misc"}));
    // Without channel_types nothing is filtered: four channels and the entry for no choice make
    // five.
    EXPECT_EQ(f.itemsOf("anywhere").size(), 5);
    // Index -1 means nothing is selected, and only then does a combo box show its placeholder.
    EXPECT_EQ(f.input<QComboBox>("mode")->currentIndex(), -1);
    EXPECT_EQ(f.input<QComboBox>("mode")->placeholderText(), l10n::tr("interaction_select_hint"));
    EXPECT_TRUE(f.input<QComboBox>("mode")->itemData(0, Qt::FontRole).value<QFont>().italic());
}

TEST(CommandOptionsDialogTest, CancellingOrClosingGivesNothing) {
    for (const bool byEscape : {false, true}) {
        // Made anew for each way of closing, so findChild cannot meet the dialog of the previous
        // round.
        QWidget parent;
        parent.show();
        std::optional<std::optional<Json>> outcome;
        QCoro::Task<> waiting = awaitOptions(
            &outcome, &parent, commandWith(R"([{"name":"topic","type":"string","required":true}])"));
        auto* dialog = parent.findChild<CommandOptionsDialog*>();
        ASSERT_NE(dialog, nullptr);
        if (byEscape)
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("command_options_cancel")),
                              Qt::LeftButton);
        // Lets the event loop turn, so the waiting coroutine can resume and write the outcome.
        QTest::qWait(0);
        // First that ask() finished at all, then that it finished without values.
        ASSERT_TRUE(outcome.has_value()) << byEscape;
        EXPECT_EQ(*outcome, std::nullopt) << byEscape;
    }
}

// Two bots offer the same command, and the second has an empty name, so its id has to stand in for
// it.
TEST(BotChooserDialogTest, ListsEveryBotByNameOrIdAndGivesTheTappedOne) {
    const QList<BotCommand> matching = {
        BotCommand::fromJson(
            {{"name", "weather"}, {"bot_id", "b-sky"}, {"bot_name", "Sky"}, {"description", "Forecast"}}),
        BotCommand::fromJson({{"name", "weather"}, {"bot_id", "b-rain"}, {"bot_name", ""}}),
    };
    QWidget parent;
    parent.show();
    std::optional<std::optional<BotCommand>> outcome;
    QCoro::Task<> waiting = awaitChoice(&outcome, &parent, matching);
    auto* dialog = parent.findChild<BotChooserDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("bot_chooser_title"))->text(), "/weather");
    // The choices are numbered from 0 in list order, so this is the second bot.
    auto* second = dialog->findChild<QAbstractButton*>(QStringLiteral("bot_choice_1"));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->accessibleName(), "b-rain") << "a bot without a name shows its id";
    QTest::mouseClick(second, Qt::LeftButton);
    QTest::qWait(0);
    ASSERT_TRUE(outcome.has_value());
    ASSERT_TRUE(outcome->has_value());
    EXPECT_EQ((*outcome)->botId, "b-rain");
}

// Pictures for a look, only when BELMIQ_SHOTS_DIR is set.
TEST(CommandOptionsDialogTest, PicturesOfTheOptionsDialogAndTheChooser) {
    const QString dir = qEnvironmentVariable("BELMIQ_SHOTS_DIR");
    // An unset variable and an empty one both read as an empty string, so both skip.
    if (dir.isEmpty())
        GTEST_SKIP() << "BELMIQ_SHOTS_DIR not set";
    DialogFixture f(R"([{"name":"target","type":"user","required":true,"description":"Who leads"},
                        {"name":"size","type":"integer","min":1,"max":10},{"name":"loud","type":"boolean"},
                        {"name":"note","type":"string","description":"Anything the crew should know"}])");
    // The required "target" is still empty, so Run keeps the dialog open and the picture includes
    // an error. The size is adjusted afterwards to make room for it.
    f.run();
    f.dialog.adjustSize();
    f.dialog.grab().save(QDir(dir).filePath("command_options_dialog.png"));
    BotChooserDialog chooser(
        {BotCommand::fromJson(
             {{"name", "weather"}, {"bot_id", "b-sky"}, {"bot_name", "Sky"}, {"description", "Forecast"}}),
         BotCommand::fromJson({{"name", "weather"}, {"bot_id", "b-rain"}, {"bot_name", "Rainmaker"}})});
    chooser.show();
    chooser.adjustSize();
    chooser.grab().save(QDir(dir).filePath("bot_chooser_dialog.png"));
}

} // namespace
