#pragma once

#include <QColor>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

namespace belmiq {

// The names that may follow "@" in a message (they may hold spaces and punctuation) and the role
// colours of mentioned names. Build it when the member list changes, not per message.
class MentionNames {
public:
    MentionNames() = default;
    // `knownNames` compare case-insensitively; the keys of `roleColors` are lower-case names and
    // count as known names too.
    MentionNames(const QStringList& knownNames, const QHash<QString, QColor>& roleColors);

    bool isEmpty() const { return byFirstUnit_.isEmpty(); }

    // Length of the longest name that follows the "@" at `at` and ends where a word ends; 0 when
    // none does. `foldedLine` is `line` after foldCaseKeepingLength.
    qsizetype nameLengthAt(QStringView line, QStringView foldedLine, qsizetype at) const;

    std::optional<QColor> roleColor(const QString& foldedName) const;

private:
    // Longest first within each bucket, so the first name that fits is the longest.
    QHash<char16_t, QStringList> byFirstUnit_;
    QHash<QString, QColor> roleColors_;
};

} // namespace belmiq
