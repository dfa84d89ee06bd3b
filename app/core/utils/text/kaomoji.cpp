/*
 * Replaces a slash command at the start of a text with its kaomoji. rewriteIfMatch splits off the
 * command name, lookup finds it in the fixed table from all, and any remaining text goes in front
 * of the kaomoji.
 */
#include "core/utils/text/kaomoji.h"

#include "core/utils/text/text_chars.h"

namespace belmiq {

// The names must be lower case, because lookup lowers just the key it is given; an entry with a
// capital would never be found.
const QList<Kaomoji::Entry>& Kaomoji::all() {
    static const QList<Entry> entries{
        {QStringLiteral("tableflip"),
         QStringLiteral(u"(\u256F\u00B0\u25A1\u00B0)\u256F\uFE35 \u253B\u2501\u253B")},
        {QStringLiteral("unflip"), QStringLiteral(u"\u252C\u2500\u252C\u30CE( \u00BA _ \u00BA\u30CE)")},
        {QStringLiteral("shrug"), QStringLiteral(u"\u00AF\\_(\u30C4)_/\u00AF")},
        {QStringLiteral("lenny"), QStringLiteral(u"( \u0361\u00B0 \u035C\u0296 \u0361\u00B0)")},
        {QStringLiteral("happy"), QStringLiteral(u"(\uFF61\u25D5\u203F\u25D5\uFF61)")},
        {QStringLiteral("sad"), QStringLiteral(u"\u0CA5_\u0CA5")},
        {QStringLiteral("angry"), QStringLiteral(u"(\u256C \u0CA0\u76CA\u0CA0)")},
        {QStringLiteral("love"), QStringLiteral(u"(\u2665\u03C9\u2665*)")},
        {QStringLiteral("bear"), QStringLiteral(u"\u0295\u2022\u1D25\u2022\u0294")},
        {QStringLiteral("cry"), QStringLiteral("(T_T)")},
        {QStringLiteral("wink"), QStringLiteral("(^_~)")},
        {QStringLiteral("fight"), QStringLiteral(u"\u10DA(\u0CA0\u76CA\u0CA0\u10DA)")},
    };
    return entries;
}

std::optional<QString> Kaomoji::lookup(const QString& name) {
    const QString key = name.toLower();
    for (const Entry& entry : all()) {
        if (entry.name == key)
            return entry.text;
    }
    return std::nullopt;
}

std::optional<QString> Kaomoji::rewriteIfMatch(const QString& text) {
    if (!text.startsWith(u'/'))
        return std::nullopt;
    const qsizetype space = text.indexOf(u' ');
    // In "/shrug me" the space is at 6, so the name is the 5 characters after the slash. A space
    // alone ends the name: a line break becomes part of it and the lookup fails.
    const QString name = space < 0 ? text.sliced(1) : text.sliced(1, space - 1);
    const std::optional<QString> kaomoji = lookup(name);
    if (!kaomoji)
        return std::nullopt;
    const QStringView rest =
        space < 0 ? QStringView() : text_chars::trimmed(QStringView(text).sliced(space + 1));
    // The rest is already trimmed, so a command followed by blanks alone gives the bare kaomoji.
    if (rest.isEmpty())
        return kaomoji;
    return rest.toString() + u' ' + *kaomoji;
}

} // namespace belmiq
