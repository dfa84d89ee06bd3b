/*
 * Turns the built-in catalogue text into one list of emojis per category and answers searches on
 * them. The first call of instance() runs the constructor, which splits each line at its tabs,
 * skips lines that don't fit and joins the rest with the composer's short names. After that the
 * lists are only read.
 */
#include "features/emojis/models/unicode_emoji_catalogue.h"

#include "features/emojis/models/standard_emoji.h"

#include <QByteArrayView>
#include <QHash>

#include <cstring>

namespace belmiq {

// Lines "<category digit>\t<emoji>\t<lower-case name>\t<subgroup words>\t<tone variants>\n",
// generated at build time.
extern const char kUnicodeEmojiCatalogueText[];

namespace {

// Raises a letter only at the start or after white space, so "t-shirt" becomes "T-shirt".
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

// The fields are views into `line`, not copies. Empty fields are kept: four tabs give five fields
// even when nothing follows the last one.
QList<QByteArrayView> catalogueFields(QByteArrayView line) {
    QList<QByteArrayView> fields;
    for (qsizetype start = 0;;) {
        const qsizetype tab = line.indexOf('\t', start);
        fields.append(line.sliced(start, (tab < 0 ? line.size() : tab) - start));
        if (tab < 0)
            return fields;
        start = tab + 1;
    }
}

// Short names and the catalogue may differ in the emoji presentation selector alone.
QString withoutPresentationSelector(QString emoji) {
    return emoji.remove(QChar(0xFE0F));
}

// An emoji can have several short names, kept in the order of standardEmojis(). The keys lack
// U+FE0F, so a lookup must strip it too.
QHash<QString, QStringList> shortNamesByEmoji() {
    QHash<QString, QStringList> names;
    for (const StandardEmoji& standard : standardEmojis())
        names[withoutPresentationSelector(standard.emoji)].append(standard.name);
    return names;
}

} // namespace

bool UnicodeEmoji::matches(const QString& query) const {
    if (searchName.contains(query))
        return true;
    for (const QString& shortName : shortNames)
        if (shortName.contains(query))
            return true;
    // A hit counts only at the start of a word, and the search goes on one character after a miss.
    // In "hand fingers open", "open" is found at 13 after a space and matches; "ingers" is found
    // at 6 after an "f" and does not.
    for (qsizetype at = keywords.indexOf(query); at >= 0; at = keywords.indexOf(query, at + 1))
        if (at == 0 || keywords[at - 1] == u' ')
            return true;
    return false;
}

const UnicodeEmojiCatalogue& UnicodeEmojiCatalogue::instance() {
    static const UnicodeEmojiCatalogue catalogue;
    return catalogue;
}

UnicodeEmojiCatalogue::UnicodeEmojiCatalogue() {
    const QHash<QString, QStringList> shortNames = shortNamesByEmoji();
    const QByteArrayView text(kUnicodeEmojiCatalogueText, qsizetype(std::strlen(kUnicodeEmojiCatalogueText)));
    for (qsizetype start = 0; start < text.size();) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0)
            end = text.size();
        const QByteArrayView line = text.sliced(start, end - start);
        start = end + 1;
        const QList<QByteArrayView> fields = catalogueFields(line);
        // An empty line has no first byte to read; -1 makes the range test drop it.
        const int category = line.isEmpty() ? -1 : line[0] - '0';
        if (fields.size() != 5 || category < 0 || category >= kUnicodeEmojiCategoryCount)
            continue;
        const QString name = QString::fromUtf8(fields[2]);
        QStringList tones;
        if (!fields[4].isEmpty())
            tones = QString::fromUtf8(fields[4]).split(u' ');
        if (tones.size() != kSkinToneCount)
            tones.clear();
        const QString emoji = QString::fromUtf8(fields[1]);
        // The values go in by position, so their order must follow the fields of UnicodeEmoji: two
        // swapped strings would still compile.
        _categories[category].append({emoji, titleCase(name), name.toLower(), QString::fromUtf8(fields[3]),
                                      shortNames.value(withoutPresentationSelector(emoji)), tones});
    }
}

qsizetype UnicodeEmojiCatalogue::size() const {
    qsizetype total = 0;
    for (const QList<UnicodeEmoji>& entries : _categories)
        total += entries.size();
    return total;
}

QString UnicodeEmojiCatalogue::categoryWord(UnicodeEmojiCategory category) {
    // Indexed by the enum's value, so the words must keep the enum's order.
    static const std::array<const char*, kUnicodeEmojiCategoryCount> words = {
        "smileys", "animals", "foods", "activities", "travel", "objects", "symbols", "flags"};
    return QString::fromLatin1(words[static_cast<int>(category)]);
}

} // namespace belmiq
