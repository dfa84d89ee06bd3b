/*
 * Reads the cards attached to a message into typed embeds, leaving unusable parts unset instead of
 * rejecting the card. Both entry points go through read, which adds the fields it cuts to the
 * caller's counter. The list reader logs one total for cards and fields, while the single reader
 * discards the count.
 */
#include "core/models/message_embed.h"

#include "core/models/record_reading.h"
#include "core/utils/debug_print.h"

namespace belmiq {

namespace {

// The non-empty text under `key` of the object under `parent`.
std::optional<QString> nestedText(const JsonReader& r, const char* parent, const char* key) {
    const auto object = r.looseObject(parent);
    return object ? object->nonEmptyText(key) : std::nullopt;
}

std::optional<EmbedField> embedFieldFrom(const Json& json) {
    const JsonReader r(json);
    const auto name = r.nonEmptyText("name");
    const auto value = r.nonEmptyText("value");
    // Both halves are required: a field with a name but no value is dropped, not shown half empty.
    if (!name || !value)
        return std::nullopt;
    return EmbedField{*name, *value, r.boolean("inline")};
}

// What one message's cards may carry, whatever a bot or server sends.
constexpr qsizetype kMaxEmbeds = 10;
// With at most ten cards, this allows 10 x 25 = 250 fields in a message.
constexpr qsizetype kMaxFields = 25;

} // namespace

MessageEmbed MessageEmbed::fromJson(const Json& json) {
    qsizetype dropped = 0;
    return read(json, dropped);
}

MessageEmbed MessageEmbed::read(const Json& json, qsizetype& dropped) {
    const JsonReader r(json);
    MessageEmbed embed;
    embed.title = r.nonEmptyText("title");
    embed.description = r.nonEmptyText("description");
    embed.url = r.nonEmptyText("url");
    embed.color = r.looseInt("color");
    // An author object without a name still sets the author, with an empty name, and isEmpty then
    // treats the card as having content.
    if (const auto author = r.looseObject("author"))
        embed.author = EmbedAuthor{author->nonEmptyText("name").value_or(QString()), author->nonEmptyText("icon_url")};
    embed.fields = boundedObjects<EmbedField>(r.find("fields"), kMaxFields, dropped, embedFieldFrom);
    embed.imageUrl = nestedText(r, "image", "url");
    embed.thumbnailUrl = nestedText(r, "thumbnail", "url");
    embed.footerText = nestedText(r, "footer", "text");
    embed.footerIconUrl = nestedText(r, "footer", "icon_url");
    if (const auto timestamp = r.nonEmptyText("timestamp")) {
        // An unreadable time leaves the timestamp unset and the rest of the card intact.
        if (const auto time = parseIsoTime(*timestamp))
            embed.timestamp = time->toLocalTime();
    }
    return embed;
}

QList<MessageEmbed> MessageEmbed::listFrom(const Json& json) {
    qsizetype dropped = 0;
    const QList<MessageEmbed> embeds =
        boundedObjects<MessageEmbed>(&json, kMaxEmbeds, dropped, [&](const Json& element) {
            // The optional is always filled, so no object is refused for its content: a card with
            // nothing to show stays in the list, and isEmpty tells it apart.
            return std::optional(read(element, dropped));
        });
    if (dropped > 0)
        debugPrint(QStringLiteral("[embeds] a message carried more than it may: %1 cards or fields left out").arg(dropped));
    return embeds;
}

bool MessageEmbed::isEmpty() const {
    // The title URL, colour, timestamp and footer icon do not count, so a card with just a colour
    // and a time is empty. Blank texts count as missing.
    return isBlank(title) && isBlank(description) && isBlank(imageUrl) && isBlank(thumbnailUrl) &&
           isBlank(footerText) && !author && fields.isEmpty();
}

} // namespace belmiq
