#pragma once

#include <QList>
#include <QString>

#include <array>

namespace belmiq {

// The picker's eight categories, in the order it shows them.
enum class UnicodeEmojiCategory { smileys, animals, foods, activities, travel, objects, symbols, flags };
inline constexpr int kUnicodeEmojiCategoryCount = 8;

struct UnicodeEmoji {
    QString emoji;
    QString name;       // English, in title case: "Grinning Face"
    QString searchName; // the name in lower case, as searches compare it
    bool hasSkinTones = false;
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
