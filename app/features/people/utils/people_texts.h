#pragma once

#include "core/models/friend.h"
#include "core/models/person.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace belmiq {

// "recently", "{n}h ago", "yesterday", "{n} days ago" or "a while ago" for a last-seen time.
QString peopleLastSeen(const std::optional<QString>& lastSeen, const QDateTime& now);
// "Online now", "Away" or "Do not disturb" with the trimmed status message, else "Last seen …".
QString peoplePresenceLine(const Person& person, const QDateTime& now);
// The status the avatar and the presence line show.
QString peopleEffectiveStatus(const Person& person);
// The display name, else the user name.
QString peopleDisplayName(const Person& person);

// Grid geometry of the directory: narrow below 640 wide, its side inset and its columns.
bool peopleIsNarrow(qreal width);
qreal peopleSideInset(qreal width);
int peopleColumns(qreal width, qreal sideInset);

// The invitation banner's headline for incoming requests (their senders named in order).
QString invitationHeadline(const QList<Friend>& requests);
QString invitationName(const Friend& request);

} // namespace belmiq
