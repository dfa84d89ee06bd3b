/*
 * Finds which known name follows an "@" and looks up role colours. The constructor folds the known
 * names and sorts them into buckets by first code unit, so a lookup compares only the names that
 * begin like the text does. Both the names and the line are compared folded, which works because
 * folding keeps every offset valid.
 */
#include "core/utils/text/mention_names.h"

#include "core/utils/text/text_chars.h"

#include <QSet>
#include <algorithm>

namespace belmiq {

MentionNames::MentionNames(const QStringList& knownNames, const QHash<QString, QColor>& roleColors)
    : roleColors_(roleColors) {
    QSet<QString> names;
    for (const QString& name : knownNames)
        names.insert(text_chars::foldCaseKeepingLength(name));
    // Role names go in as they are, so matching relies on their keys being lower case already. The
    // set drops a name that is in both sources.
    for (auto it = roleColors.cbegin(); it != roleColors.cend(); ++it)
        names.insert(it.key());
    for (const QString& name : std::as_const(names)) {
        if (!name.isEmpty())
            byFirstUnit_[name.front().unicode()] << name;
    }
    for (QStringList& bucket : byFirstUnit_)
        std::sort(bucket.begin(), bucket.end(),
                  [](const QString& a, const QString& b) { return a.size() > b.size(); });
}

qsizetype MentionNames::nameLengthAt(QStringView line, QStringView foldedLine, qsizetype at) const {
    const qsizetype nameStart = at + 1;
    if (nameStart >= foldedLine.size())
        return 0;
    const auto bucket = byFirstUnit_.constFind(foldedLine[nameStart].unicode());
    if (bucket == byFirstUnit_.cend())
        return 0;
    // With "ann" and "ann lee" known, "@ann lee!" gives 7, while "@annex" gives 0 because the "e"
    // after "ann" continues the word.
    for (const QString& name : *bucket) {
        const qsizetype end = nameStart + name.size();
        if (end > foldedLine.size() || foldedLine.sliced(nameStart, name.size()) != name)
            continue;
        if (end == line.size() || !text_chars::isWordCodePoint(text_chars::codePointAt(line, end)))
            return name.size();
    }
    return 0;
}

std::optional<QColor> MentionNames::roleColor(const QString& foldedName) const {
    const auto it = roleColors_.constFind(foldedName);
    if (it == roleColors_.cend())
        return std::nullopt;
    return *it;
}

} // namespace belmiq
