/*
 * Keeps messages in one list searched linearly, treats time-outs as lapsed by comparing times when
 * asked, and counts sends over a sliding minute.
 */
#include "tools/devserver/message_state.h"

#include "tools/devserver/http_helpers.h"

#include <QDateTime>

namespace belmiq::devserver {

MessageState::Stored* MessageState::find(const QString& id) {
    for (Stored& stored : messages)
        if (textMember(stored.message, "id") == id)
            return &stored;
    return nullptr;
}

QList<const MessageState::Stored*> MessageState::inChannel(const QString& channelId) const {
    QList<const Stored*> found;
    for (const Stored& stored : messages)
        if (textMember(stored.message, "channel_id") == channelId)
            found.append(&stored);
    return found;
}

// An end time equal to now counts as over; lapsed or unreadable entries stay stored and are merely
// not reported.
std::optional<Json> MessageState::activeTimeout(const QString& userId) const {
    const auto it = timeouts.find(userId.toStdString());
    if (it == timeouts.end() || !it->is_object())
        return std::nullopt;
    const QDateTime until = QDateTime::fromString(textMember(*it, "until"), Qt::ISODateWithMs);
    if (!until.isValid() || until <= QDateTime::currentDateTimeUtc())
        return std::nullopt;
    return *it;
}

int MessageState::countSend(const QString& userId, const QDateTime& now) {
    QList<QDateTime>& sends = recentSends[userId];
    // Prunes before adding: with sends at 0 s and 30 s and `now` at 60 s, the first is exactly
    // 60,000 ms old and goes, so the result is 2.
    sends.removeIf([&now](const QDateTime& at) { return at.msecsTo(now) >= 60'000; });
    sends.append(now);
    return int(sends.size());
}

} // namespace belmiq::devserver
