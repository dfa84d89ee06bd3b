#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <array>

namespace belmiq {

// The picker's eight categories, in the order it shows them.
enum class UnicodeEmojiCategory { smileys, animals, foods, activities, travel, objects, symbols, flags };
inline constexpr int kUnicodeEmojiCategoryCount = 8;

// The five skin tones after the default yellow, light to dark.
inline constexpr int kSkinToneCount = 5;

struct UnicodeEmoji {
    QString emoji;
    QString name;       // English, in title case: "Grinning Face"
    QString searchName; // the name in lower case, as searches compare it
    QString keywords;   // the words of Unicode's subgroup, lower case: "hand fingers open"
    QStringList shortNames; // the composer's short names for it: "wave"
    QStringList skinTones;  // the variants light to dark, all five or none

    bool hasSkinTones() const { return !skinTones.isEmpty(); }
    // The characters in skin tone `tone` (0 the default, 1 to 5 light to dark).
    const QString& inTone(int tone) const {
        return tone > 0 && tone <= skinTones.size() ? skinTones[tone - 1] : emoji;
    }
    // `query` (trimmed, lower case) is part of the name or of a short name, or begins a keyword.
    bool matches(const QString& query) const;
};

// The Unicode emoji by category in Unicode's order, from the catalogue built into the app
// (Unicode's emoji-test.txt, read at build time); parsed once, at first use.
class UnicodeEmojiCatalogue {
public:
    static const UnicodeEmojiCatalogue& instance();

    const QList<UnicodeEmoji>& category(UnicodeEmojiCategory category) const {
        return _categories[static_cast<int>(category)];
    }
    qsizetype size() const;

    // "smileys", "animals", ... as section ids and translation keys spell them.
    static QString categoryWord(UnicodeEmojiCategory category);

private:
    UnicodeEmojiCatalogue();

    std::array<QList<UnicodeEmoji>, kUnicodeEmojiCategoryCount> _categories;
};

} // namespace belmiq
