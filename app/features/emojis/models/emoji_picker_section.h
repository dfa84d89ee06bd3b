#pragma once

#include "core/models/custom_emoji.h"
#include "features/emojis/models/unicode_emoji_catalogue.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

namespace belmiq {

enum class EmojiSectionKind { mostUsed, personal, currentServer, externalServer, unicode };

// One section of the emoji picker: a header and a grid of its most-used entries, then its
// custom emojis, then its Unicode emojis.
struct EmojiPickerSection {
    QString id;
    QString label;
    EmojiSectionKind kind = EmojiSectionKind::unicode;
    QString icon; // an emoji that stands for the section in the rail and the header
    std::optional<QString> iconUrl; // another server's icon
    QList<CustomEmoji> customEmojis;
    QList<UnicodeEmoji> unicodeEmojis;
    QStringList mostUsed; // unicode characters, or custom emoji tokens ("<...>")
    std::optional<QString> serverId; // set only for other servers' sections
    bool locked = false;

    // Where the section sorts: locked custom sections go after every unlocked one.
    int rank() const;
    qsizetype cellCount() const { return mostUsed.size() + customEmojis.size() + unicodeEmojis.size(); }
    // What the header counts: the custom and unicode emojis.
    qsizetype emojiCount() const { return customEmojis.size() + unicodeEmojis.size(); }
    QString cellKey(qsizetype index) const { return id + u':' + QString::number(index); }
};

// A most-used entry's value, a custom emoji or a unicode one: what one grid cell shows.
struct MostUsedCell {
    QString value;
};
using EmojiCell = std::variant<MostUsedCell, CustomEmoji, UnicodeEmoji>;

// Cell `index` of the section: its most-used entries first, then custom, then unicode emojis.
EmojiCell cellAt(const EmojiPickerSection& section, qsizetype index);

} // namespace belmiq
