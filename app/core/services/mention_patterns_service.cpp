/*
 * Keeps a set of names for each community in memory and tests message texts against one set. The
 * base URL is compared exactly, so whoever sets, reads or clears names must spell it alike.
 */
#include "core/services/mention_patterns_service.h"

namespace belmiq {

MentionPatternsService& MentionPatternsService::instance() {
    static MentionPatternsService process;
    return process;
}

void MentionPatternsService::setPatterns(const QString& baseUrl, QSet<QString> names) {
    _patterns.insert(baseUrl, std::move(names));
}

QSet<QString> MentionPatternsService::patternsFor(const QString& baseUrl) const {
    return _patterns.value(baseUrl);
}

void MentionPatternsService::clearForServer(const QString& baseUrl) {
    _patterns.remove(baseUrl);
}

bool MentionPatternsService::isMentioned(const QString& baseUrl, const QString& text) const {
    // Locale-independent: a Turkish UI must not turn "I" into a dotless "ı".
    const QString lowered = text.toLower();
    // Every pattern below starts with "@", so a text without one needs no look at the names.
    if (!lowered.contains(QLatin1Char('@')))
        return false;
    if (lowered.contains(QLatin1String("@everyone")))
        return true;
    // An empty name would leave a bare "@" as the pattern and match any text that holds one.
    for (const QString& pattern : _patterns.value(baseUrl))
        if (!pattern.isEmpty() && lowered.contains(QLatin1Char('@') + pattern))
            return true;
    return false;
}

} // namespace belmiq
