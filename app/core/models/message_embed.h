#pragma once

#include "core/utils/json.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace belmiq {

// Bot embeds are read tolerantly: a malformed value counts as missing, never as an error.

struct EmbedAuthor {
    QString name;
    std::optional<QString> iconUrl;
};

struct EmbedField {
    QString name;
    QString value;
    bool isInline = false;
};

// A bot's rich card.
struct MessageEmbed {
    std::optional<QString> title;
    std::optional<QString> description;
    std::optional<QString> url;
    std::optional<qint64> color; // 0xRRGGBB; higher bits play no part
    std::optional<EmbedAuthor> author;
    QList<EmbedField> fields; // only fields with a name and a value
    std::optional<QString> imageUrl;
    std::optional<QString> thumbnailUrl;
    std::optional<QString> footerText;
    std::optional<QString> footerIconUrl;
    std::optional<QDateTime> timestamp; // local time

    static MessageEmbed fromJson(const Json& json);
    // One embed per object element of a list, empty ones included, up to 10 with up to 25
    // fields each; anything else gives none.
    static QList<MessageEmbed> listFrom(const Json& json);

    // Nothing to draw: no title, description, image, thumbnail or footer text beyond white
    // space, no author and no fields.
    bool isEmpty() const;

private:
    // Counts in `dropped` the fields left out.
    static MessageEmbed read(const Json& json, qsizetype& dropped);
};

} // namespace belmiq
