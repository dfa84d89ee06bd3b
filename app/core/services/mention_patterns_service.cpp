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

} // namespace belmiq
