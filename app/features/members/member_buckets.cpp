/*
 * Splits the members in one pass: bots and present people go straight to their lists, while the
 * others wait with their time and position until they can be sorted.
 */
#include "features/members/member_buckets.h"

#include "core/models/user_status.h"

#include <QDateTime>
#include <algorithm>
#include <optional>

namespace belmiq {

namespace {

// Any missing or unreadable step gives no time. The type checks come first because value() and
// get() throw on the wrong type.
std::optional<qint64> lastSeenOf(const Json& member) {
    const Json profile = member.is_object() ? member.value("profiles", Json()) : Json();
    if (!profile.is_object())
        return std::nullopt;
    const Json seen = profile.value("last_seen", Json());
    if (!seen.is_string())
        return std::nullopt;
    const QDateTime time =
        QDateTime::fromString(QString::fromStdString(seen.get<std::string>()), Qt::ISODateWithMs);
    if (!time.isValid())
        return std::nullopt;
    return time.toMSecsSinceEpoch();
}

} // namespace

MemberBuckets splitMembersForDisplay(const QList<Json>& members) {
    MemberBuckets buckets;
    struct Offline {
        std::optional<qint64> seen;
        qsizetype position;
        // Points into `members`, so the sort moves no JSON.
        const Json* member;
    };
    std::vector<Offline> offline;
    for (qsizetype i = 0; i < members.size(); ++i) {
        const Json& member = members[i];
        const Json isBot = member.is_object() ? member.value("is_bot", Json()) : Json();
        // A 1 or a "true" text does not make a bot.
        if (isBot.is_boolean() && isBot.get<bool>()) {
            buckets.bots.append(member);
            continue;
        }
        const Json profile = member.is_object() ? member.value("profiles", Json()) : Json();
        const QString status = getActualUserStatus(profile);
        if (status == u"online" || status == u"busy" || status == u"away")
            buckets.online.append(member);
        else
            offline.push_back({lastSeenOf(member), i, &member});
    }
    // Times 300, none, 500, none at positions 0 to 3 come out as 2, 0, 1, 3.
    std::sort(offline.begin(), offline.end(), [](const Offline& a, const Offline& b) {
        if (a.seen && b.seen && *a.seen != *b.seen)
            return *a.seen > *b.seen;
        if (a.seen.has_value() != b.seen.has_value())
            return a.seen.has_value();
        // std::sort is not stable; the position keeps ties in list order.
        return a.position < b.position;
    });
    buckets.offline.reserve(qsizetype(offline.size()));
    for (const Offline& entry : offline)
        buckets.offline.append(*entry.member);
    return buckets;
}

} // namespace belmiq
