#include "features/emojis/models/unicode_emoji_catalogue.h"

#include <QByteArrayView>

#include <cstring>

namespace belmiq {

// Lines "<category digit>\t<emoji>\t<lower-case name>\t<0 or 1>\n", generated at build time.
extern const char kUnicodeEmojiCatalogueText[];

namespace {

QString titleCase(const QString& name) {
    QString title = name;
    bool wordStart = true;
    for (QChar& c : title) {
        if (wordStart && c.isLower())
            c = c.toUpper();
        wordStart = c.isSpace();
    }
    return title;
}

} // namespace

const UnicodeEmojiCatalogue& UnicodeEmojiCatalogue::instance() {
    static const UnicodeEmojiCatalogue catalogue;
    return catalogue;
}

UnicodeEmojiCatalogue::UnicodeEmojiCatalogue() {
    const QByteArrayView text(kUnicodeEmojiCatalogueText, qsizetype(std::strlen(kUnicodeEmojiCatalogueText)));
    for (qsizetype start = 0; start < text.size();) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0)
            end = text.size();
        const QByteArrayView line = text.sliced(start, end - start);
        start = end + 1;
        const qsizetype nameStart = line.indexOf('\t', 2) + 1;
        const qsizetype toneStart = line.lastIndexOf('\t') + 1;
        const int category = line.isEmpty() ? -1 : line[0] - '0';
        if (nameStart <= 2 || toneStart <= nameStart || category < 0 || category >= kUnicodeEmojiCategoryCount)
            continue;
        const QString name = QString::fromUtf8(line.sliced(nameStart, toneStart - 1 - nameStart));
        _categories[category].append({QString::fromUtf8(line.sliced(2, nameStart - 3)), titleCase(name),
                                      name.toLower(), line.sliced(toneStart) == "1"});
    }
}

qsizetype UnicodeEmojiCatalogue::size() const {
    qsizetype total = 0;
    for (const QList<UnicodeEmoji>& entries : _categories)
        total += entries.size();
    return total;
}

QString UnicodeEmojiCatalogue::categoryWord(UnicodeEmojiCategory category) {
    static const std::array<const char*, kUnicodeEmojiCategoryCount> words = {
        "smileys", "animals", "foods", "activities", "travel", "objects", "symbols", "flags"};
    return QString::fromLatin1(words[static_cast<int>(category)]);
}

} // namespace belmiq
