/*
 * Holds the fixed option tables for moderation and invite pickers, and turns a chosen expiry into
 * an end time. Each table is a function-local static, built on the first call and handed out by
 * reference, so callers share one copy.
 */
#include "features/servers/models/moderation_choices.h"

#include <algorithm>

namespace belmiq {

const QList<ModerationChoice<int>>& guestAutokickChoices() {
    static const QList<ModerationChoice<int>> choices = {
        {0, QStringLiteral("never")},
        {1, QStringLiteral("guest_autokick_1d")},
        {3, QStringLiteral("guest_autokick_3d")},
        {7, QStringLiteral("guest_autokick_7d")},
        {14, QStringLiteral("guest_autokick_14d")},
        {30, QStringLiteral("guest_autokick_30d")},
        {90, QStringLiteral("guest_autokick_90d")},
    };
    return choices;
}

const QList<ModerationChoice<QString>>& banDeletionScopes() {
    static const QList<ModerationChoice<QString>> scopes = {
        {QStringLiteral("none"), QStringLiteral("ban_delete_none")},
        {QStringLiteral("hour"), QStringLiteral("ban_delete_hour")},
        {QStringLiteral("all"), QStringLiteral("ban_delete_all")},
    };
    return scopes;
}

// kDefaultTimeoutSeconds (600) equals the third entry here; keep the two in step when changing
// either.
const QList<ModerationChoice<qint64>>& timeoutDurations() {
    static const QList<ModerationChoice<qint64>> durations = {
        {60, QStringLiteral("one_minute")},           {300, QStringLiteral("five_minutes")},
        {600, QStringLiteral("ten_minutes")},         {3600, QStringLiteral("one_hour")},
        {86400, QStringLiteral("twenty_four_hours")}, {604800, QStringLiteral("seven_days")},
    };
    return durations;
}

const QList<std::optional<qint64>>& inviteMaxUsesChoices() {
    static const QList<std::optional<qint64>> choices = {std::nullopt, 1, 5, 10, 25, 50, 100};
    return choices;
}

const QList<InviteExpiryChoice>& inviteExpiryChoices() {
    static const QList<InviteExpiryChoice> choices = {
        {QStringLiteral("never"), QStringLiteral("never"), 0},
        {QStringLiteral("30m"), QStringLiteral("thirty_minutes"), 1800},
        {QStringLiteral("1h"), QStringLiteral("one_hour"), 3600},
        {QStringLiteral("6h"), QStringLiteral("six_hours"), 21600},
        {QStringLiteral("12h"), QStringLiteral("twelve_hours"), 43200},
        {QStringLiteral("24h"), QStringLiteral("twenty_four_hours"), 86400},
        {QStringLiteral("7d"), QStringLiteral("seven_days"), 604800},
    };
    return choices;
}

std::optional<QString> inviteExpiresAt(const QString& expiryValue, const QDateTime& now) {
    // Has to come before the lookup: the table lists "never" with 0 seconds, which would otherwise
    // produce an invite that ends right now.
    if (expiryValue == u"never")
        return std::nullopt;
    const QList<InviteExpiryChoice>& choices = inviteExpiryChoices();
    const auto chosen = std::find_if(choices.begin(), choices.end(), [&](const InviteExpiryChoice& choice) {
        return choice.value == expiryValue;
    });
    // The end iterator must be ruled out before the entry is read. "2h", for example, is not in
    // the table and gets 86400 seconds.
    const qint64 seconds = chosen != choices.end() ? chosen->seconds : 86400;
    // Converted to UTC first because Qt writes a local time without any offset. With "1h" and
    // `now` at 23:30 UTC, the text says 00:30 on the following day.
    return now.toUTC().addSecs(seconds).toString(Qt::ISODateWithMs);
}

} // namespace belmiq
