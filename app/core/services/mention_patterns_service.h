#pragma once

#include <QHash>
#include <QSet>
#include <QString>

namespace belmiq {

// The lower-case names under which the signed-in user counts as mentioned, per community,
// and the mention test of a message text.
class MentionPatternsService {
public:
    static MentionPatternsService& instance();

    // Replaces the names of the community at `baseUrl`.
    void setPatterns(const QString& baseUrl, QSet<QString> names);
    // Empty for a community whose names were never set.
    QSet<QString> patternsFor(const QString& baseUrl) const;
    void clearForServer(const QString& baseUrl);

    // "@everyone" anywhere, or "@" followed by one of the community's names, in the text
    // lower-cased. A plain substring test: "@annabel" mentions "anna". The names themselves
    // are taken as stored, so an upper-case name never matches.
    bool isMentioned(const QString& baseUrl, const QString& text) const;

private:
    QHash<QString, QSet<QString>> _patterns;
};

} // namespace belmiq
