#include "core/utils/text/tag_slug.h"

#include <QHash>

namespace belmiq {

namespace {

constexpr qsizetype kMaxTagLength = 24;
constexpr qsizetype kMinTagLength = 2;

// Lower-case Latin letters with a diacritic, by base letter. Other letters (ß, ø, đ, ł, every
// non-Latin script) are not folded.
const QHash<char16_t, char16_t>& foldingTable() {
    static const QHash<char16_t, char16_t> table = [] {
        struct Group {
            QStringView letters;
            char16_t base;
        };
        static constexpr Group kGroups[] = {
            {u"\u00E0\u00E1\u00E2\u00E3\u00E4\u00E5\u0101\u0103\u0105", u'a'},
            {u"\u00E7\u0107\u0109\u010B\u010D", u'c'},
            {u"\u010F", u'd'},
            {u"\u00E8\u00E9\u00EA\u00EB\u0113\u0115\u0117\u0119\u011B", u'e'},
            {u"\u011D\u011F\u0121\u0123", u'g'},
            {u"\u0125", u'h'},
            {u"\u00EC\u00ED\u00EE\u00EF\u0129\u012B\u012D\u012F", u'i'},
            {u"\u0135", u'j'},
            {u"\u0137", u'k'},
            {u"\u013A\u013C\u013E", u'l'},
            {u"\u00F1\u0144\u0146\u0148", u'n'},
            {u"\u00F2\u00F3\u00F4\u00F5\u00F6\u014D\u014F\u0151", u'o'},
            {u"\u0155\u0157\u0159", u'r'},
            {u"\u015B\u015D\u015F\u0161", u's'},
            {u"\u0163\u0165", u't'},
            {u"\u00F9\u00FA\u00FB\u00FC\u0169\u016B\u016D\u016F\u0171\u0173", u'u'},
            {u"\u0175", u'w'},
            {u"\u00FD\u00FF\u0177", u'y'},
            {u"\u017A\u017C\u017E", u'z'},
        };
        QHash<char16_t, char16_t> t;
        for (const Group& group : kGroups) {
            for (QChar letter : group.letters)
                t.insert(letter.unicode(), group.base);
        }
        return t;
    }();
    return table;
}

bool isSlugChar(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
}

QString withoutTrailingDashes(QString slug) {
    while (slug.endsWith(u'-'))
        slug.chop(1);
    return slug;
}

} // namespace

QString normalizeTag(const QString& text) {
    QString slug;
    for (QChar c : text.toLower()) {
        // A combining accent belongs to the letter before it: a decomposed "e\u0301" folds as
        // "\u00E9" does, and a Turkish capital dotted I lower-cases to "i" and its dot.
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        const char16_t unit = foldingTable().value(c.unicode(), c.unicode());
        if (isSlugChar(unit))
            slug += QChar(unit);
        else if (!slug.isEmpty() && !slug.endsWith(u'-'))
            slug += u'-';
    }
    // Leading dashes never get in, so only the end needs trimming.
    slug = withoutTrailingDashes(std::move(slug));
    if (slug.size() > kMaxTagLength)
        slug = withoutTrailingDashes(slug.first(kMaxTagLength));
    return slug.size() < kMinTagLength ? QString() : slug;
}

} // namespace belmiq
