#pragma once

#include <QHash>
#include <QSet>
#include <QString>

namespace belmiq {

// The lower-case names under which the signed-in user counts as mentioned, per community.
class MentionPatternsService {
public:
    static MentionPatternsService& instance();

    // Replaces the names of the community at `baseUrl`.
    void setPatterns(const QString& baseUrl, QSet<QString> names);
    // Empty for a community whose names were never set.
    QSet<QString> patternsFor(const QString& baseUrl) const;

private:
    QHash<QString, QSet<QString>> _patterns;
};

} // namespace belmiq
