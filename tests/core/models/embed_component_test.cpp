/*
 * Checks how embeds and component rows are read from raw JSON. Most cases parse a short text and
 * compare the resulting fields; reading is lenient here, so a value of the wrong type turns into a
 * missing or default value, or its list entry is dropped, and nothing is thrown. The two listFrom
 * functions take a whole message's array, and the last two tests send them far more than a message
 * may carry. Those tests build their JSON in loops and start the log capture before the read,
 * because the read itself writes the line they check.
 */
#include "core/models/message_component.h"
#include "core/models/message_embed.h"

#include "core/utils/debug_print.h"
#include "tests/core/models/model_test_support.h"

#include <gtest/gtest.h>

using namespace belmiq;
using namespace belmiq::testing;

namespace {

MessageEmbed embed(const char* text) {
    return MessageEmbed::fromJson(json(text));
}

} // namespace

// The image is a plain string where an object with a url is expected, and "#fff" is not an
// accepted colour form. The description keeps its three spaces, yet blank text does not count as
// content, so the embed is still empty.
TEST(MessageEmbed, ReadsMalformedValuesAsMissing) {
    const MessageEmbed blank = embed(R"({"title": "", "description": "   ", "image": "x.png", "color": "#fff"})");
    EXPECT_EQ(blank.title, std::nullopt);
    EXPECT_EQ(blank.description, "   ");
    EXPECT_EQ(blank.imageUrl, std::nullopt);
    EXPECT_EQ(blank.color, std::nullopt);
    EXPECT_TRUE(blank.isEmpty());

    // Colours may come as hex text, where 0x1F is 31, or as a number, whose fraction is cut off
    // and not rounded: 255.9 gives 255.
    EXPECT_EQ(embed(R"({"color": "0x1F"})").color, 31);
    EXPECT_EQ(embed(R"({"color": 255.9})").color, 255);
    // An author object counts as content even when it has no name, which then reads as empty text.
    // A link, a colour or a footer icon alone does not.
    EXPECT_FALSE(embed(R"({"author": {}})").isEmpty());
    EXPECT_EQ(embed(R"({"author": {}})").author->name, "");
    EXPECT_FALSE(embed(R"({"fields": [{"name": "n", "value": "v"}]})").isEmpty());
    EXPECT_TRUE(embed(R"({"url": "https://x", "color": 1, "footer": {"icon_url": "i"}})").isEmpty());

    // Of the three fields only "b" survives: "a" has a number as its value and 3 is not an object.
    const MessageEmbed full = embed(R"({"fields": [{"name": "a", "value": 5}, 3, {"name": "b", "value": "v", "inline": true}],)"
                                    R"( "thumbnail": {"url": "t.png"}, "footer": {"text": "f", "icon_url": "i.png"},)"
                                    R"( "timestamp": "2025-01-01T00:00:00Z"})");
    ASSERT_EQ(full.fields.size(), 1);
    EXPECT_EQ(full.fields[0].name, "b");
    EXPECT_TRUE(full.fields[0].isInline);
    EXPECT_EQ(full.thumbnailUrl, "t.png");
    EXPECT_EQ(full.footerIconUrl, "i.png");
    // The time is converted to the local zone, so the next check goes back to UTC to give the same
    // result on a machine in any zone.
    EXPECT_EQ(full.timestamp->timeSpec(), Qt::LocalTime);
    EXPECT_EQ(full.timestamp->toUTC(), QDateTime(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC));
    EXPECT_EQ(embed(R"({"timestamp": "later"})").timestamp, std::nullopt);

    // An empty object is still kept as an embed, while the number is skipped, leaving two. A lone
    // object is not treated as a list of one.
    EXPECT_EQ(MessageEmbed::listFrom(json(R"([{}, 1, {"title": "x"}])")).size(), 2);
    EXPECT_TRUE(MessageEmbed::listFrom(json(R"({"title": "x"})")).isEmpty());
}

TEST(ComponentRow, KeepsWellFormedRowsAndComponents) {
    // Only the first and last of these five rows are kept. The second is left with no component of
    // a known type, the third has no type, and the fourth has text where the array should be.
    const auto rows = ComponentRow::listFrom(json(R"([
        {"type": "row", "components": [{"type": "button", "label": "Docs", "url": "https://x"}]},
        {"type": "row", "components": [{"type": "text"}]},
        {"components": [{"type": "button", "label": "x"}]},
        {"type": "row", "components": "button"},
        {"type": "row", "components": [5, {"type": "button", "style": "DANGER", "custom_id": "b"},
                                       {"type": "select", "custom_id": 9, "options": [
                                           {"value": "v"}, {"label": "only"}, {"value": "w", "label": "W",
                                            "description": "d"}]}]}
    ])"));
    ASSERT_EQ(rows.size(), 2);
    ASSERT_EQ(rows[0].components.size(), 1);
    const auto& link = std::get<ButtonComponent>(rows[0].components[0]);
    EXPECT_TRUE(link.isLink());
    // Having a url makes the button a link, but its style stays at the default.
    EXPECT_EQ(link.style, ComponentButtonStyle::secondary);

    ASSERT_EQ(rows[1].components.size(), 2);
    const auto& button = std::get<ButtonComponent>(rows[1].components[0]);
    // Style names are matched by exact case, so "DANGER" falls back to secondary.
    EXPECT_EQ(button.style, ComponentButtonStyle::secondary);
    EXPECT_FALSE(button.isLink());
    const auto& select = std::get<SelectComponent>(rows[1].components[1]);
    // A numeric custom_id reads as empty text and does not cost the select its place in the row.
    EXPECT_EQ(select.customId, "");
    // An option needs a value: the one with only a label is dropped, and the one with only a value
    // shows that value as its label.
    ASSERT_EQ(select.options.size(), 2);
    EXPECT_EQ(select.options[0].label, "v");
    EXPECT_EQ(select.options[0].description, std::nullopt);
    EXPECT_EQ(select.options[1].label, "W");
    EXPECT_EQ(select.options[1].description, "d");

    EXPECT_TRUE(ComponentRow::listFrom(json(R"({"type": "row"})")).isEmpty());
    // The link style is enough to make a button a link, even without a url.
    EXPECT_EQ(ButtonComponent::fromJson(json(R"({"style": "link", "custom_id": "c"})")).isLink(), true);
    EXPECT_EQ(toString(ComponentButtonStyle::danger), "ComponentButtonStyle.danger");
}

// A bot or server cannot make one message carry more cards than the chat shows, however many it sends.
TEST(MessageEmbed, AMessageCarriesAtMostTenCardsOfTwentyFiveFieldsEach) {
    Json fields = Json::array();
    for (int i = 0; i < 100; ++i)
        fields.push_back({{"name", "field " + std::to_string(i)}, {"value", "v"}});
    Json cards = Json::array();
    for (int i = 0; i < 50; ++i)
        cards.push_back({{"title", "card " + std::to_string(i)}, {"fields", fields}});
    DebugPrintCapture log;
    const QList<MessageEmbed> embeds = MessageEmbed::listFrom(cards);
    ASSERT_EQ(embeds.size(), 10);
    EXPECT_EQ(embeds.last().title, "card 9");
    for (const MessageEmbed& card : embeds) {
        ASSERT_EQ(card.fields.size(), 25);
        EXPECT_EQ(card.fields.last().name, "field 24");
    }
    // The count is 40 cards past the tenth plus 75 fields in each of the ten kept cards: 40 + 750
    // = 790. Fields inside the dropped cards are not counted.
    EXPECT_EQ(log.lines().size(), 1) << "logged once for the message";
    EXPECT_TRUE(log.contains("790 cards or fields left out")) << log.lines().join('\n').toStdString();
}

// Every control is a widget in every viewer's chat: a message cannot make thousands of them.
TEST(ComponentRow, AMessageCarriesAtMostFiveRowsOfFiveControlsAndSelectsOfTwentyFiveChoices) {
    Json options = Json::array();
    for (int i = 0; i < 1000; ++i)
        options.push_back({{"value", "v" + std::to_string(i)}});
    // The select comes first, so a row cut to five controls holds it and the buttons b0 to b3.
    Json controls = Json::array({Json{{"type", "select"}, {"custom_id", "pick"}, {"options", options}}});
    for (int i = 0; i < 99; ++i)
        controls.push_back({{"type", "button"}, {"label", "b" + std::to_string(i)}, {"custom_id", "c"}});
    Json rows = Json::array();
    for (int i = 0; i < 40; ++i)
        rows.push_back({{"type", "row"}, {"components", controls}});
    DebugPrintCapture log;
    const QList<ComponentRow> read = ComponentRow::listFrom(rows);
    ASSERT_EQ(read.size(), 5);
    for (const ComponentRow& row : read) {
        ASSERT_EQ(row.components.size(), 5);
        EXPECT_EQ(std::get<ButtonComponent>(row.components.last()).label, "b3");
        const auto& select = std::get<SelectComponent>(row.components.first());
        ASSERT_EQ(select.options.size(), 25);
        EXPECT_EQ(select.options.last().value, "v24");
    }
    // The sum is 35 + 5 * 95 + 5 * 975 = 35 + 475 + 4875 = 5385, so what the 35 dropped rows
    // contain is not counted.
    EXPECT_EQ(log.lines().size(), 1) << "logged once for the message";
    // 35 rows past the fifth, 95 controls and 975 choices in each of the five kept rows.
    EXPECT_TRUE(log.contains("5385 rows, controls or choices left out"))
        << log.lines().join('\n').toStdString();
}
