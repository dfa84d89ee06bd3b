/*
 * Checks how the slash command list is put together and how typed text is matched against it.
 * Built-ins come first, then the moderation commands the permission bits allow, then the kaomoji,
 * then the commands of bots. The later tests feed such lists, or the raw bot maps, to the
 * functions that filter by a typed query, find the usage line and suggest argument values.
 * Comparisons go through the names in list order, so a changed order fails as surely as a missing
 * row.
 */
#include "features/chat/utils/slash_command_catalogue.h"

#include <gtest/gtest.h>

using namespace belmiq;

namespace {

QStringList namesOf(const QList<SlashCommand>& commands) {
    QStringList names;
    for (const SlashCommand& command : commands)
        names << command.name;
    return names;
}

// The order counts: this list is appended to the expected built-ins and compared row by row.
const QStringList kKaomojiRows = {"/tableflip", "/unflip", "/shrug", "/lenny", "/happy", "/sad",
                                  "/angry",     "/love",   "/bear",  "/cry",   "/wink",  "/fight"};

TEST(SlashCommandCatalogueTest, ModerationCommandsFollowThePermissionBits) {
    struct Case {
        qint64 permissions;
        QStringList offered;
    };
    // The bits add up: 0x40020 is 0x40000 with 0x20 and offers both groups, in the same order as
    // the administrator bit 0x40 does alone. 0x800 is set but grants none of these commands, so a
    // check for any nonzero value would fail here.
    const Case cases[] = {
        {0x40, {"/timeout", "/untimeout", "/kick", "/ban", "/unban"}}, // administrator
        {0x20, {"/kick", "/ban", "/unban"}},                           // manage members
        {0x40000, {"/timeout", "/untimeout"}},                         // timeout members
        {0x40020, {"/timeout", "/untimeout", "/kick", "/ban", "/unban"}},
        {0x800, {}},
        {0, {}},
    };
    for (const Case& c : cases) {
        const QStringList names = namesOf(availableSlashCommands({false, false, c.permissions, {}}));
        const QStringList expected =
            QStringList{"/roll", "/spoiler", "/style", "/tiphat"} + c.offered + kKaomojiRows;
        EXPECT_EQ(names, expected) << std::hex << c.permissions;
    }
}

// A direct message offers neither the tip nor moderation, whatever the host passes.
TEST(SlashCommandCatalogueTest, ADirectMessageListsOnlyTheBuiltInsAndTheKaomoji) {
    const QList<Json> bots = {Json{{"name", "echo"}}};
    // In a channel 0x40 would bring all five moderation commands; the second flag, which marks a
    // direct message, suppresses them along with /tiphat.
    EXPECT_EQ(namesOf(availableSlashCommands({false, true, 0x40, {}})),
              QStringList({"/roll", "/spoiler", "/style"}) + kKaomojiRows);
    // With the first flag set, /poll heads the list. The bot's "echo" gains its slash and lands
    // after the kaomoji.
    const QList<SlashCommand> channel = availableSlashCommands({true, false, 0, bots});
    EXPECT_EQ(channel.first().name, "/poll");
    EXPECT_EQ(channel.last().name, "/echo");
    // A kaomoji row is described by its face and shows no usage of its own.
    const SlashCommand shrug = matchSlashCommands(channel, QStringLiteral("shrug")).first();
    EXPECT_EQ(shrug.description, QStringLiteral(u"\u00AF\\_(\u30C4)_/\u00AF"));
    EXPECT_EQ(shrug.usage, shrug.name);
}

TEST(SlashCommandCatalogueTest, BotCommandsBecomeRowsWithTheirBotAndUsage) {
    // A name may come with or without its slash, and both forms end up with exactly one. The three
    // maps after the first have an empty name, a bare slash and no name at all; none of them makes
    // a row.
    const QList<Json> maps = {
        Json{{"name", "/echo"},
             {"description", "Says it back"},
             {"bot_id", "b1"},
             {"bot_icon_url", "https://x/b.png"}},
        Json{{"name", ""}},
        Json{{"name", "/"}},
        Json::object(),
        Json{{"name", "weather"}, {"bot_name", "Sky"}},
        Json{{"name", "search"},
             {"bot_name", "Finder"},
             {"description", "Finds"},
             {"options", Json::array({Json{{"name", "query"}, {"required", true}}, Json{{"name", "count"}},
                                      Json{{"type", "string"}}})}},
    };
    const QList<SlashCommand> rows = botSlashCommands(maps);
    // The checks below index rows 0 to 2, so a wrong count has to stop the test here.
    ASSERT_EQ(namesOf(rows), QStringList({"/echo", "/weather", "/search"}));
    // This bot sent an id and an icon but no bot_name, so the description stands without the "name
    // ·" prefix that the other two rows get.
    EXPECT_EQ(rows[0].description, "Says it back");
    EXPECT_EQ(rows[0].usage, "/echo");
    EXPECT_EQ(rows[0].iconUrl, QStringLiteral("https://x/b.png"));
    EXPECT_EQ(rows[0].botId, QStringLiteral("b1"));
    EXPECT_TRUE(rows[0].isBot);
    EXPECT_EQ(rows[1].description, QStringLiteral("Sky · weather")); // no description: the name
    EXPECT_EQ(rows[1].botId, std::nullopt);
    EXPECT_EQ(rows[2].description, QStringLiteral("Finder · Finds"));
    // Angle brackets mark a required option and square brackets an optional one; "count" has no
    // "required" key and so counts as optional.
    EXPECT_EQ(rows[2].usage, "/search <query> [count]"); // the nameless option is left out
}

// The query matches the stored names exactly, from their start after the "/".
TEST(SlashCommandCatalogueTest, TheTypedQueryMatchesNamesFromTheirStart) {
    const QList<SlashCommand> all =
        availableSlashCommands({false, false, 0, {Json{{"name", "Echo"}}, Json{{"name", "rps"}}}});
    // An empty query keeps the whole list, which is what a lone "/" needs.
    EXPECT_EQ(namesOf(matchSlashCommands(all, QString())).size(), all.size());
    EXPECT_EQ(namesOf(matchSlashCommands(all, QStringLiteral("r"))), QStringList({"/roll", "/rps"}));
    // The bot's command is stored as "/Echo", so a small "e" does not find it: case is not folded
    // here, unlike in the argument suggestions below.
    EXPECT_EQ(namesOf(matchSlashCommands(all, QStringLiteral("e"))), QStringList());
    ASSERT_EQ(all[0].name, "/roll");
    EXPECT_EQ(slashUsageFor(all, QStringLiteral("/roll 2d6")), all[0].usage);
    EXPECT_EQ(slashUsageFor(all, QStringLiteral("/roll")), QString()); // not yet followed by a space
    // The word before the space must be the whole command name; beginning with "/roll" is not
    // enough.
    EXPECT_EQ(slashUsageFor(all, QStringLiteral("/rolled dice")), QString());
}

// A command whose first string option with choices is "level"; a second bot offers the same
// command and one choice again.
const QList<Json> kModeCommands = {
    Json{{"name", "mode"},
         {"options",
          Json::array({Json{{"name", "count"},
                            {"type", "integer"},
                            {"choices", Json::array({Json{{"name", "One"}, {"value", "1"}}})}},
                       Json{{"name", "level"},
                            {"choices", Json::array({Json{{"name", "Easy"}, {"value", "e"}},
                                                     Json{{"name", "Hard"}, {"value", "h"}},
                                                     Json{{"value", "insane"}}, Json{{"name", ""}}})}}})}},
    Json{{"name", "MODE"},
         {"options",
          Json::array({Json{{"name", "level"},
                            {"type", "string"},
                            {"choices", Json::array({Json{{"name", "Easy"}, {"value", "e"}},
                                                     Json{{"name", "Extreme"}, {"value", "x"}}})}}})}},
};

TEST(SlashCommandCatalogueTest, ArgumentSuggestionsComeFromTheFirstStringOptionWithChoices) {
    struct Case {
        const char* text;
        QStringList labels;
    };
    // In the first command "count" has choices too, but its type is integer, so it is passed over
    // and "One" never appears. "level" has no type there and still counts as a string option. The
    // command name matches without regard to case, which lets "/mode" reach the bot that calls it
    // "MODE". A choice with an empty name and no value is dropped.
    const Case cases[] = {
        {"/mode ea", {"Easy"}},
        {"/mode E", {"Easy", "Extreme"}},                  // both bots; Easy once
        {"/mode ", {"Easy", "Hard", "insane", "Extreme"}}, // every choice; a nameless one is its value
        {"/mode i", {"insane"}},
        {"/mode x", {"Extreme"}}, // by its value, not its label
        {"/mode ea ", {}},        // a finished argument
        {"/mode", {}},            // no space yet
        {"mode ea", {}},
        {"/ ea", {}},
        {"/other ea", {}},
    };
    for (const Case& c : cases) {
        QStringList labels;
        for (const ArgSuggestion& suggestion : argSuggestions(kModeCommands, QString::fromUtf8(c.text))) {
            labels << suggestion.label;
            EXPECT_EQ(suggestion.optionName, "level");
        }
        EXPECT_EQ(labels, c.labels) << c.text;
    }
}

} // namespace
