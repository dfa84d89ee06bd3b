/*
 * Pins down how bot commands, interactions and ephemeral responses are read from JSON, and how a
 * command is matched, filled and described from what the user types. The cases separate two kinds
 * of bad input: some is dropped or replaced by a default, some throws JsonFormatError. Typed text
 * passes through matchAll to find the command, argsIn to cut off its word and optionsFromArgs to
 * fill the options, with needsInputFor telling whether something required is still open.
 */
#include "core/models/bot_command.h"
#include "core/models/interaction.h"

#include "tests/core/models/model_test_support.h"

#include <gtest/gtest.h>

using namespace belmiq;
using namespace belmiq::testing;

namespace {

BotCommand command(const char* text) {
    return BotCommand::fromJson(json(text));
}

// The names and values of the choices differ, so a test can tell which of the two was matched and
// which was returned.
const char* colourCommand = R"({"name": "paint", "options": [{"name": "colour", "type": "string", "required": true,
    "choices": [{"name": "Red", "value": "r"}, {"name": "Blue", "value": "b"}]}]})";

} // namespace

TEST(BotCommand, MatchesTheCommandWordOfTheComposerText) {
    const QList<BotCommand> commands =
        BotCommand::listFrom(json(R"([{"name": "roll", "bot_id": "b1"}, {"name": "say"}, 3, {"name": ""},)"
                                  R"( {"name": "Roll", "bot_id": "b2"}])"));
    // Of the five entries the number and the one with an empty name are dropped; "roll", "say" and
    // "Roll" stay, as names differing only in case are separate commands.
    ASSERT_EQ(commands.size(), 3);
    // Leading blanks and case are ignored, so "  /Roll 2d6" finds both bots in list order. The
    // whole word must match, right after the slash, and a tab ends it as a space does. {""} means
    // one match whose command has no bot id, while {} means no match.
    const struct {
        const char* text;
        QStringList bots; // bot ids of the matches
    } cases[] = {
        {"/", {}},
        {"  /Roll 2d6", {"b1", "b2"}},
        {"/ roll", {}},
        {"roll", {}},
        {"/rol", {}},
        {"/say\thello", {""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        QStringList bots;
        for (const BotCommand& match : BotCommand::matchAll(commands, c.text))
            bots << match.botId;
        EXPECT_EQ(bots, c.bots);
    }
    // A name of the wrong type throws for the whole list, unlike the entry that was no object
    // above. Something other than a list reads as empty.
    EXPECT_THROW(BotCommand::listFrom(json(R"([{"name": "ok"}, {"name": 3}])")), JsonFormatError);
    EXPECT_TRUE(BotCommand::listFrom(json(R"({"name": "roll"})")).isEmpty());
}

TEST(BotCommand, TakesTheArgumentsAfterTheCommandWord) {
    EXPECT_EQ(BotCommand::argsIn("/roll"), "");
    // Blanks around the arguments go, those inside stay.
    EXPECT_EQ(BotCommand::argsIn("/roll   2d6  "), "2d6");
    EXPECT_EQ(BotCommand::argsIn("  /say hello world"), "hello world");
}

TEST(BotCommand, FillsOptionsFromTheArguments) {
    // A lone text option takes the whole trimmed argument. Without one, the required option is
    // left open and the user has to be asked.
    const BotCommand say = command(R"({"name": "say", "options": [{"name": "text", "type": "string", "required": true}]})");
    EXPECT_EQ(say.optionsFromArgs(" hello "), (QMap<QString, QString>{{"text", "hello"}}));
    EXPECT_TRUE(say.needsInputFor(""));
    EXPECT_FALSE(say.needsInputFor("hello"));

    const BotCommand paint = command(colourCommand);
    // An option with choices does not count as free text. The argument is compared without regard
    // to case and the result holds the choice's value: "red" is a name and gives "r", "B" gives
    // "b".
    EXPECT_FALSE(paint.firstTextOption());
    EXPECT_EQ(paint.optionsFromArgs("red"), (QMap<QString, QString>{{"colour", "r"}}));
    EXPECT_EQ(paint.optionsFromArgs("B"), (QMap<QString, QString>{{"colour", "b"}}));
    // Text that fits no choice fills nothing, so the required option still needs input.
    EXPECT_TRUE(paint.optionsFromArgs("green").isEmpty());
    EXPECT_TRUE(paint.needsInputFor("green"));
    EXPECT_FALSE(command(R"({"name": "ping"})").needsInputFor(""));
}

TEST(BotCommand, UnsupportedOptionsBlockOnlyWhenRequired) {
    // A file option cannot be filled in here, so a required one makes the command impossible to
    // run.
    const BotCommand required = command(R"({"name": "up", "options": [{"name": "f", "type": "file", "required": true}]})");
    EXPECT_FALSE(required.canRun());
    const BotCommand optional = command(R"({"name": "up", "options": [{"name": "f", "type": "file"},)"
                                        R"( {"name": "n", "type": "integer"}]})");
    EXPECT_TRUE(optional.canRun());
    // An optional one is only left out of the inputs; it stays in options, marked as unsupported.
    ASSERT_EQ(optional.inputOptions().size(), 1);
    EXPECT_EQ(optional.inputOptions().front().name, "n");
    EXPECT_EQ(optional.options.front().type, CommandOptionType::unsupported);
    EXPECT_EQ(toString(CommandOptionType::boolean), "CommandOptionType.boolean");
}

TEST(BotCommand, ReadsOptionsTolerantlyWhereAllowed) {
    const BotCommand read = command(R"({"name": "x", "options": [
        {"description": "no name"},
        "not an object",
        {"name": "n", "type": "integer", "min": "10", "max": 7.9},
        {"name": "b", "type": "INTEGER", "min": true},
        {"name": "c", "type": "string", "choices": [{"value": 3}, {"name": "Yes", "value": true}, {"name": "x"},
                                                    {"value": null}, 4, {"name": "", "value": "e"}]},
        {"name": "w", "type": "channel", "channel_types": ["voice", "", 3, "text"]}
    ]})");
    // Six entries go in and four stay: the one without a name and the plain string are skipped, so
    // the indexes below start at "n".
    ASSERT_EQ(read.options.size(), 4);
    // A limit may be a numeric string, and a fraction is cut off rather than rounded: 7.9 becomes
    // 7.
    EXPECT_EQ(read.options[0].min, 10);
    EXPECT_EQ(read.options[0].max, 7);
    // Type names are case-sensitive, so "INTEGER" is unsupported. A limit that is neither number
    // nor numeric text is ignored.
    EXPECT_EQ(read.options[1].type, CommandOptionType::unsupported);
    EXPECT_EQ(read.options[1].min, std::nullopt);
    const auto& choices = read.options[2].choices;
    // Dropped are the choice without a value, the one with null and the bare 4. Values become
    // text, and a missing name is replaced by the value, but a name given as empty stays empty.
    ASSERT_EQ(choices.size(), 3);
    EXPECT_EQ(choices[0].name, "3");
    EXPECT_EQ(choices[0].value, "3");
    EXPECT_EQ(choices[1].value, "true");
    EXPECT_EQ(choices[2].name, "");
    EXPECT_EQ(read.options[3].channelTypes, (QStringList{"voice", "text"}));

    // Tolerance ends at names: a choice may have a number as its value, but not as its name.
    EXPECT_THROW(command(R"({"name": "x", "options": [{"name": "c", "choices": [{"name": 1, "value": "v"}]}]})"),
                 JsonFormatError);
    EXPECT_THROW(command(R"({"name": "x", "bot_icon_url": 1})"), JsonFormatError);
}

TEST(BotCommand, DocumentsItsSignatureAndOptions) {
    const BotCommand poll = command(R"({"name": "poll", "options": [{"name": "question", "required": true},)"
                                    R"( {"name": "minutes"}]})");
    // Angle brackets mark required options, square ones optional.
    EXPECT_EQ(commandSignature(poll), "/poll <question> [minutes]");
    EXPECT_EQ(commandSignature(command(R"({"name": "ping"})")), "/ping");

    // Dereferences the parsed option directly, so each text passed in must be a valid option.
    const auto summary = [](const char* option) { return optionSummary(*CommandOption::tryParse(json(option))); };
    // The wording follows which limits are set: both, only the lower or only the upper. A
    // description, trimmed, takes the place of the type's own word, and the limit follows after a
    // comma.
    EXPECT_EQ(summary(R"({"name": "count", "type": "integer", "min": 1, "max": 5})"), "count: number, 1 to 5");
    EXPECT_EQ(summary(R"({"name": "count", "type": "integer", "min": 1})"), "count: number, 1 or more");
    EXPECT_EQ(summary(R"({"name": "count", "type": "integer", "max": 5, "description": " How many "})"),
              "count: How many, up to 5");
    EXPECT_EQ(summary(R"({"name": "text", "type": "string"})"), "text");
    EXPECT_EQ(summary(R"({"name": "where", "type": "channel", "channel_types": ["voice"]})"), "where: a voice channel");
    EXPECT_EQ(summary(R"({"name": "where", "type": "channel"})"), "where: a channel");
    // A choice without a name is listed by its value, hence "b".
    EXPECT_EQ(summary(R"({"name": "c", "type": "string", "choices": [{"name": "Red", "value": "r"}, {"value": "b"}]})"),
              "c: one of Red, b");
    EXPECT_EQ(summary(R"({"name": "who", "type": "user"})"), "who: somebody here");
}

TEST(Interaction, ReadsItsState) {
    // State names must match exactly; another case, a number or null gives unknown instead of
    // throwing.
    const struct {
        const char* state;
        InteractionState expected;
    } cases[] = {
        {R"("pending")", InteractionState::pending},   {R"("deferred")", InteractionState::deferred},
        {R"("responded")", InteractionState::responded}, {R"("timed_out")", InteractionState::timedOut},
        {R"("TIMED_OUT")", InteractionState::unknown}, {"7", InteractionState::unknown},
        {"null", InteractionState::unknown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        // The state is spliced in as raw JSON, which is why the strings in the table bring their
        // own quotes and 7 and null do not.
        const QByteArray text = QByteArray(R"({"id": "i1", "created_at": 5, "state": )") + c.state + "}";
        EXPECT_EQ(Interaction::fromJson(parseJson(text)).state, c.expected);
    }
    EXPECT_THROW(Interaction::fromJson(json(R"({"bot_id": 1})")), JsonFormatError);
    EXPECT_EQ(toString(InteractionState::timedOut), "InteractionState.timedOut");
}

TEST(EphemeralResponse, IsEmptyWithoutContentOrAUsableModal) {
    const auto response = [](const char* text) { return EphemeralResponse::fromJson(json(text)); };
    // Blank content does not count, and neither field of this modal has a usable custom_id. Below,
    // a single embed is enough to be shown even if it is empty, but a row without components is
    // not.
    EXPECT_TRUE(response(R"({"content": "  ", "modal": {"fields": [{"label": "x"}, {"custom_id": ""}]}})").isEmpty());
    EXPECT_FALSE(response(R"({"content": "hi"})").isEmpty());
    EXPECT_FALSE(response(R"({"embeds": [{}]})").isEmpty());
    EXPECT_TRUE(response(R"({"components": [{"type": "row", "components": []}], "modal": "form"})").isEmpty());
    EXPECT_THROW(response(R"({"content": 5})"), JsonFormatError);

    const auto modal = response(R"({"type": "feedback", "modal": {"custom_id": "m", "title": "Tell us", "fields": [
        {"custom_id": "a"}, 3, {"custom_id": "b", "label": "B", "style": "paragraph", "required": true, "value": "v"},
        {"custom_id": "c", "style": "short"}]}})").modal;
    ASSERT_TRUE(modal);
    EXPECT_EQ(modal->title, "Tell us");
    // The bare 3 is skipped, so index 1 is field "b". A field without a label shows its custom_id,
    // and only the style "paragraph" makes it a paragraph.
    ASSERT_EQ(modal->fields.size(), 3);
    EXPECT_EQ(modal->fields[0].label, "a");
    EXPECT_TRUE(modal->fields[1].paragraph);
    EXPECT_TRUE(modal->fields[1].required);
    EXPECT_FALSE(modal->fields[2].paragraph);
    EXPECT_TRUE(ModalField::listFrom(json(R"({"custom_id": "a"})")).isEmpty());
}
