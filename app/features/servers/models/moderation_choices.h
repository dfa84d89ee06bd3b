#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace belmiq {

// One entry of a moderation drop-down or radio group: what it stands for and its label key.
template <typename Value> struct ModerationChoice {
    Value value;
    QString labelKey;
};

// After how many days guests are removed, 0 for never, in the picker's order.
const QList<ModerationChoice<int>>& guestAutokickChoices();
// How much of a banned member's history goes with them, as the wire names it.
const QList<ModerationChoice<QString>>& banDeletionScopes();
// The lengths of a time-out in seconds; the dialog starts on kDefaultTimeoutSeconds.
inline constexpr qint64 kDefaultTimeoutSeconds = 600;
const QList<ModerationChoice<qint64>>& timeoutDurations();

// An invite's use limits (none for no limit) and expiries (none for never), the preselected one
// first among equals: no limit and 24 hours.
const QList<std::optional<qint64>>& inviteMaxUsesChoices();
struct InviteExpiryChoice {
    QString value; // "never", "30m", ...
    QString labelKey;
    qint64 seconds; // 0 for never
};
const QList<InviteExpiryChoice>& inviteExpiryChoices();
inline const QString kDefaultInviteExpiry = QStringLiteral("24h");

// When an invite of the chosen expiry ends, as ISO 8601 text in UTC with milliseconds and a Z;
// none for "never". A value outside the table counts as 24 hours.
std::optional<QString> inviteExpiresAt(const QString& expiryValue, const QDateTime& now);

} // namespace belmiq
