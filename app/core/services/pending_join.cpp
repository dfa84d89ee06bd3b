/*
 * Keeps what must survive until a later screen in function-local statics, one for the joins and
 * one for the hosted server. The waiting join and the joined server share an object but are
 * written separately, so recording one leaves the other alone. Plain getters leave the values in
 * place, while the take functions empty them.
 */
#include "core/services/pending_join.h"

#include <utility>

namespace belmiq {

namespace {

// Lets readers test for one kind of absence instead of both none and an empty string.
std::optional<QString> noneWhenEmpty(const QString& value) {
    return value.isEmpty() ? std::nullopt : std::optional(value);
}

std::optional<QString>& hostedServerSlot() {
    static std::optional<QString> serverId;
    return serverId;
}

} // namespace

PendingJoin& PendingJoin::slot() {
    static PendingJoin pending;
    return pending;
}

// Replaces all three fields, so an empty channel or code erases an earlier one. The slug is stored
// even when empty.
void PendingJoin::set(const QString& slug, const QString& channelId, const QString& inviteCode) {
    slot()._slug = slug;
    slot()._channelId = noneWhenEmpty(channelId);
    slot()._inviteCode = noneWhenEmpty(inviteCode);
}

void PendingJoin::clear() {
    slot() = PendingJoin();
}

void PendingJoin::clearWaiting() {
    slot()._slug.reset();
    slot()._inviteCode.reset();
    slot()._channelId.reset();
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

// None and an empty id both end up as none. The waiting join stays until clearWaiting() or
// clear().
void PendingJoin::markJoined(const QString& serverId, const std::optional<QString>& channelId) {
    slot()._joinedServerId = serverId;
    slot()._joinedChannelId = noneWhenEmpty(channelId.value_or(QString()));
}

std::optional<QString> PendingJoin::joinedServerId() {
    return slot()._joinedServerId;
}

std::optional<QString> PendingJoin::joinedChannelId() {
    return slot()._joinedChannelId;
}

std::optional<PendingJoin::Joined> PendingJoin::takeJoined() {
    // Both fields are emptied before the check, so no channel id outlives its server id.
    std::optional<QString> serverId = std::exchange(slot()._joinedServerId, std::nullopt);
    std::optional<QString> channelId = std::exchange(slot()._joinedChannelId, std::nullopt);
    if (!serverId)
        return std::nullopt;
    return Joined{*serverId, channelId};
}

// An empty id empties the slot.
void PendingHostedServer::set(const QString& serverId) {
    hostedServerSlot() = noneWhenEmpty(serverId);
}

std::optional<QString> PendingHostedServer::take() {
    return std::exchange(hostedServerSlot(), std::nullopt);
}

} // namespace belmiq
