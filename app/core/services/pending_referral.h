#pragma once

#include <QString>

#include <optional>

namespace belmiq {

// The referral code of a link that opened the app, kept for the registration flow.
class PendingReferral {
public:
    // Keeps the trimmed code; none or an empty code leaves the slot as it was.
    static void set(const std::optional<QString>& code);
    static std::optional<QString> code();
    static void clear();
};

} // namespace belmiq
