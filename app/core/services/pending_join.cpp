#include "core/services/pending_join.h"

namespace belmiq {

namespace {

std::optional<QString> noneWhenEmpty(const QString& value) {
    return value.isEmpty() ? std::nullopt : std::optional(value);
}

} // namespace

PendingJoin& PendingJoin::slot() {
    static PendingJoin pending;
    return pending;
}

void PendingJoin::set(const QString& slug, const QString& channelId, const QString& inviteCode) {
    slot()._slug = slug;
    slot()._channelId = noneWhenEmpty(channelId);
    slot()._inviteCode = noneWhenEmpty(inviteCode);
}

void PendingJoin::clear() {
    slot() = PendingJoin();
}

std::optional<QString> PendingJoin::slug() {
    return slot()._slug;
}

std::optional<QString> PendingJoin::inviteCode() {
    return slot()._inviteCode;
}

std::optional<QString> PendingJoin::channelId() {
    return slot()._channelId;
}

} // namespace belmiq
