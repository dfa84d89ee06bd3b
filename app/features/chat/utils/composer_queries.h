#pragma once

#include "core/models/custom_emoji.h"

#include <QList>
#include <QString>
#include <optional>

namespace belmiq {

// What the composer's suggestion lists read from the text and the caret.
namespace composer_queries {

// The command being typed: the text between a leading "/" and the caret, while the text before
// the caret holds no space.
std::optional<QString> slashQuery(const QString& text, int caret);

// The emoji short name being typed: ":" and two or more of a-z, 0-9, "_", "+" and "-" right
// before the caret (letters in any case), lower-cased.
std::optional<QString> emojiQuery(const QString& text, int caret);

// One suggested emoji: its short name and what it stands for, the emoji or a custom token.
struct EmojiRow {
    QString name;
    QString value;

    bool isCustom() const { return value.startsWith(u'<'); }
    bool operator==(const EmojiRow&) const = default;
};

inline constexpr int kMaxEmojiRows = 6;

// The custom emojis whose name holds the query (names starting with it first, then by name),
// then the standard short names that hold it (starting with it first, else in table order);
// at most kMaxEmojiRows.
QList<EmojiRow> emojiRows(const QList<CustomEmoji>& custom, const QString& query);

// Whether the formatting strip shows: a bold, strike or spoiler span has just been closed
// before the caret, or a code block has just been opened and is not closed yet.
bool formattingHintWanted(const QString& text, int caret);

} // namespace composer_queries

} // namespace belmiq
