/*
 * Turns a person's presence, name and pending invitations into localized text, and works out the
 * directory grid's narrow test, inset and columns. The presence line takes the effective status
 * first and falls back to the last-seen time when that status is none of the three it names. The
 * functions keep no state, and the current time comes in as an argument.
 */
#include "features/people/utils/people_texts.h"

#include "core/l10n/translations.h"
#include "core/models/user_status.h"

#include <cmath>

namespace belmiq {

namespace {

QString text(const char* key) {
    return l10n::tr(QString::fromLatin1(key));
}

QString withN(const char* key, qint64 n) {
    return l10n::trArgs(QString::fromLatin1(key), {{QStringLiteral("n"), QString::number(n)}});
}

} // namespace

// A missing or unparsable time reads as "a while ago", the same as one 30 or more days old.
QString peopleLastSeen(const std::optional<QString>& lastSeen, const QDateTime& now) {
    const QDateTime seen = lastSeen ? QDateTime::fromString(*lastSeen, Qt::ISODateWithMs) : QDateTime();
    if (!seen.isValid())
        return text("people_presence_a_while_ago");
    const qint64 seconds = seen.secsTo(now);
    const qint64 hours = seconds / 3600; // toward zero: a time ahead of the clock is "recently"
    const qint64 days = seconds / 86400;
    if (hours < 1)
        return text("people_presence_recently");
    if (hours < 24)
        return withN("people_presence_hours", hours);
    // Days are whole spans of 24 hours, not calendar dates: 25 hours gives 90000 / 86400 = 1, and
    // so does 47 hours.
    if (days == 1)
        return text("yesterday").toLower();
    if (days < 30)
        return withN("people_presence_days", days);
    return text("people_presence_a_while_ago");
}

QString peopleEffectiveStatus(const Person& person) {
    Json profile = person.toProfileJson();
    profile["id"] = person.id.toStdString();
    return getActualUserStatus(profile);
}

// The status message is added to the three named statuses only; the last-seen line leaves it out.
QString peoplePresenceLine(const Person& person, const QDateTime& now) {
    const QString status = peopleEffectiveStatus(person);
    const QString message = person.statusMessage.value_or(QString()).trimmed();
    const QString suffix = message.isEmpty() ? QString() : QStringLiteral(" · ") + message;
    if (status == u"online")
        return text("people_online_now") + suffix;
    if (status == u"away")
        return text("people_presence_away") + suffix;
    if (status == u"busy")
        return text("people_presence_dnd") + suffix;
    return l10n::trArgs(QStringLiteral("people_presence_last_seen"),
                        {{QStringLiteral("when"), peopleLastSeen(person.lastSeen, now)}});
}

QString peopleDisplayName(const Person& person) {
    return person.displayName && !person.displayName->isEmpty() ? *person.displayName : person.username;
}

bool peopleIsNarrow(qreal width) {
    return width < 640;
}

qreal peopleSideInset(qreal width) {
    return peopleIsNarrow(width) ? 12 : 28;
}

// Each further column needs 372 more width, and there is at least one. Width 1200 with inset 28
// gives (1200 - 56 + 20) / 372 = 3.1, so 3 columns; width 300 with inset 12 gives 0.8, raised to
// 1.
int peopleColumns(qreal width, qreal sideInset) {
    return std::max(1, int(std::floor((width - 2 * sideInset + 20) / 372)));
}

// Empty when the request carries no profile; invitationHeadline leaves such requests out of its
// names.
QString invitationName(const Friend& request) {
    if (!request.friendProfile)
        return {};
    const FriendProfile& profile = *request.friendProfile;
    return profile.displayName && !profile.displayName->isEmpty() ? *profile.displayName : profile.username;
}

QString invitationHeadline(const QList<Friend>& requests) {
    QStringList names;
    for (const Friend& request : requests)
        if (const QString name = invitationName(request); !name.isEmpty())
            names.append(name);
    if (names.size() == 1)
        return l10n::trArgs(QStringLiteral("people_invites_one"), {{QStringLiteral("a"), names[0]}});
    if (names.size() == 2)
        return l10n::trArgs(QStringLiteral("people_invites_two"),
                            {{QStringLiteral("a"), names[0]}, {QStringLiteral("b"), names[1]}});
    // The first two names are spelled out and n counts the other named requests: four names give
    // 2.
    if (names.size() >= 3)
        return l10n::trArgs(QStringLiteral("people_invites_many"),
                            {{QStringLiteral("a"), names[0]},
                             {QStringLiteral("b"), names[1]},
                             {QStringLiteral("n"), QString::number(names.size() - 2)}});
    // Nobody named: the count of requests alone reads better than a sentence with blanks.
    return l10n::trArgs(QStringLiteral("people_invites_unnamed"),
                        {{QStringLiteral("n"), QString::number(requests.size())}});
}

} // namespace belmiq
