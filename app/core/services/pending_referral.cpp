/*
 * Holds one code for the whole process; a later non-blank code replaces it, and reading leaves it
 * in place until clear().
 */
#include "core/services/pending_referral.h"

namespace belmiq {

namespace {

std::optional<QString>& slot() {
    static std::optional<QString> code;
    return code;
}

} // namespace

void PendingReferral::set(const std::optional<QString>& code) {
    if (!code)
        return;
    const QString trimmed = code->trimmed();
    if (!trimmed.isEmpty())
        slot() = trimmed;
}

std::optional<QString> PendingReferral::code() {
    return slot();
}

void PendingReferral::clear() {
    slot().reset();
}

} // namespace belmiq
