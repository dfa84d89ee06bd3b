#pragma once

#include <QString>

namespace belmiq {

// A name the composer offers after "@": a member's mention name, or a role name ("everyone"
// counts as a role).
struct MentionSuggestion {
    QString name;
    bool isRole = false;

    bool operator==(const MentionSuggestion&) const = default;
};

} // namespace belmiq
