/*
 * Turns conversations into the maps the direct-message list shows, and holds the small readers
 * that take texts back out of them. mapDmConversations makes one row per ordinary conversation,
 * merges in fresher partner data and updates the caller's unread counts along the way. The
 * notes-to-self row is built separately by dmSelfRow and put in front, whether or not such a
 * conversation exists. The formatting helpers at the end work on rows and values alone and give a
 * fallback for missing or mistyped data.
 */
#include "features/direct_messages/widgets/dm_list_rows.h"

#include "core/l10n/translations.h"
#include "features/direct_messages/widgets/dm_call_line.h"

namespace belmiq {

namespace {

// The partner map leaves out what is not known, as a profile reader expects of a missing text.
void putText(Json& map, const char* key, const std::optional<QString>& text) {
    if (text)
        map[key] = text->toStdString();
}

Json participantsOf(const Conversation& conversation) {
    Json list = Json::array();
    for (const Participant& participant : conversation.participants)
        list.push_back(participant.toJson());
    return list;
}

// The result points into the conversation and is valid only as long as that lives. It is null when
// nobody but the user takes part.
const Participant* firstOther(const Conversation& conversation, const QString& myId) {
    for (const Participant& participant : conversation.participants)
        if (participant.userId != myId)
            return &participant;
    return nullptr;
}

QString nameOf(const Participant& participant) {
    if (participant.displayName && !participant.displayName->isEmpty())
        return *participant.displayName;
    return participant.username.isEmpty() ? QStringLiteral("User") : participant.username;
}

} // namespace

Json dmSelfRow(const std::optional<Conversation>& conversation, const QString& myId,
               const QList<Conversation>& all, const DmSelfFallback& fallback) {
    const Participant* own = nullptr;
    // Finds the user's own entry. The cast gives both returns the same type, which the lambda's
    // deduced return type requires.
    const auto findIn = [&](const Conversation& c) {
        for (const Participant& participant : c.participants)
            if (participant.userId == myId)
                return &participant;
        return static_cast<const Participant*>(nullptr);
    };
    // The given conversation is asked first, then the others in order until one lists the user;
    // any of them can supply the name and picture.
    if (conversation)
        own = findIn(*conversation);
    for (int index = 0; !own && index < all.size(); ++index)
        own = findIn(all[index]);
    QString name;
    if (own && own->displayName && !own->displayName->isEmpty())
        name = *own->displayName;
    else if (own && !own->username.isEmpty())
        name = own->username;
    else
        name = fallback.cachedMyName.value_or(fallback.username.value_or(QString()));
    Json partner = Json::object();
    partner["display_name"] = l10n::trArgs(QStringLiteral("dm_self_name"), {{QStringLiteral("name"), name}}).toStdString();
    partner["username"] = own ? own->username.toStdString()
                              : (fallback.cachedMe ? fallback.cachedMe->username.toStdString() : std::string());
    putText(partner, "avatar_url",
            own && own->avatarUrl ? own->avatarUrl : (fallback.cachedMe ? fallback.cachedMe->avatarUrl : std::nullopt));
    Json row = Json::object();
    // Without a conversation the row gets the id "self" and the pending mark, so it can be told
    // from one that has a record.
    row["id"] = conversation ? conversation->id.toStdString() : std::string("self");
    row["is_self"] = true;
    if (!conversation)
        row["_pending_self"] = true;
    row["partner_id"] = nullptr;
    row["partner"] = partner;
    row["last_message"] = conversation && conversation->lastMessage ? Json(conversation->lastMessage->content.toStdString()) : Json();
    row["last_message_time"] =
        conversation && conversation->lastMessage ? Json(conversation->lastMessage->createdAt.toStdString()) : Json();
    row["unread_count"] = 0;
    row["participants"] = conversation ? participantsOf(*conversation) : Json::array();
    return row;
}

QList<Json> mapDmConversations(const QList<Conversation>& conversations, const QString& myId,
                               const QHash<QString, User>& partners, QHash<QString, int>& unread,
                               const DmSelfFallback& fallback) {
    QList<Json> rows;
    std::optional<Json> self;
    for (const Conversation& conversation : conversations) {
        // The row is set aside for the front, wherever it stood in the input. Skipping the rest
        // also leaves its entry in `unread` alone.
        if (conversation.isSelf) {
            self = dmSelfRow(conversation, myId, conversations, fallback);
            continue;
        }
        const Participant* other = firstOther(conversation, myId);
        Json partner = Json::object();
        if (other) {
            const auto known = partners.constFind(other->userId);
            // A partner found in the map overrides status, last seen and picture as a whole: if
            // the map has no picture, the key is left out even when the participant has one. The
            // names still come from the participant.
            const bool fresh = known != partners.cend();
            partner["id"] = other->userId.toStdString();
            putText(partner, "display_name", other->displayName);
            partner["username"] = (other->username.isEmpty() ? QStringLiteral("User") : other->username).toStdString();
            putText(partner, "status", fresh ? std::optional<QString>(known->status) : other->status);
            putText(partner, "last_seen", fresh ? known->lastSeen : other->lastSeen);
            putText(partner, "avatar_url", fresh ? known->avatarUrl : other->avatarUrl);
        }
        // The hash is changed in place: a count of 0 removes the entry, 3 stores 3. Entries of
        // conversations outside the list stay as they are.
        if (conversation.unreadCount < 1)
            unread.remove(conversation.id);
        else
            unread.insert(conversation.id, int(conversation.unreadCount));
        Json row = Json::object();
        row["id"] = conversation.id.toStdString();
        row["partner_id"] = other ? Json(other->userId.toStdString()) : Json();
        row["partner"] = partner;
        if (const std::optional<DmMessage>& last = conversation.lastMessage) {
            // The name is needed only in the texts about a partner's call, so the user's own calls
            // pass an empty one.
            const bool mine = last->senderId == myId;
            row["last_message"] = last->isCallLine()
                                      ? callPreviewText(*last, mine, mine || !other ? QString() : nameOf(*other)).toStdString()
                                      : last->content.toStdString();
            row["last_message_time"] = last->createdAt.toStdString();
        } else {
            row["last_message"] = nullptr;
            // A conversation without messages shows the time of its last update, so the row still
            // has one.
            row["last_message_time"] = conversation.updatedAt.toStdString();
        }
        row["unread_count"] = conversation.unreadCount;
        row["participants"] = participantsOf(conversation);
        rows.append(row);
    }
    // The list therefore starts with exactly one notes-to-self row, even for empty input.
    rows.prepend(self ? *self : dmSelfRow(std::nullopt, myId, conversations, fallback));
    return rows;
}

Json dmRowWithConversation(const Json& row, const std::optional<Conversation>& conversation) {
    if (!conversation)
        return row;
    Json merged = row;
    const Json whole = conversation->toJson();
    // Presence decides, not value: a "last_message" that is null in the row stays null and isn't
    // filled from the record.
    for (auto it = whole.begin(); it != whole.end(); ++it)
        if (!merged.contains(it.key()))
            merged[it.key()] = it.value();
    return merged;
}

QString dmRowText(const Json& map, const char* key) {
    // Null and other values that are not objects are let through by callers, so they are turned
    // away before the lookup.
    if (!map.is_object())
        return {};
    const auto found = map.find(key);
    return found != map.end() && found->is_string() ? jsonToQString(*found) : QString();
}

QString dmListTime(const Json& value, const QDateTime& now) {
    if (!value.is_string())
        return {};
    const QDateTime time = QDateTime::fromString(jsonToQString(value), Qt::ISODateWithMs);
    if (!time.isValid())
        return {};
    // The largest unit is tried first and the rest is cut off: 90 seconds give "1m", 7200 give
    // "2h", 172800 give "2d", and from 604800 on the date is shown. A time in the future gives a
    // negative difference and so "now".
    const qint64 seconds = time.secsTo(now);
    if (seconds >= 7 * 86400)
        return QString::number(time.date().day()) + u'/' + QString::number(time.date().month());
    if (seconds >= 86400)
        return QString::number(seconds / 86400) + u'd';
    if (seconds >= 3600)
        return QString::number(seconds / 3600) + u'h';
    if (seconds < 60)
        return QStringLiteral("now");
    return QString::number(seconds / 60) + u'm';
}

// The cap itself is still shown in full: with a cap of 9, 9 gives "9" and 10 gives "9+".
QString dmBadgeText(qint64 count, int cap) {
    return count > cap ? QString::number(cap) + u'+' : QString::number(count);
}

QString dmRowName(const Json& row) {
    // A row that is not an object, or has no partner, ends up as "User" through the empty texts
    // below.
    const Json partner = row.is_object() ? row.value("partner", Json()) : Json();
    const QString display = dmRowText(partner, "display_name");
    if (!display.isEmpty())
        return display;
    const QString user = dmRowText(partner, "username");
    return user.isEmpty() ? QStringLiteral("User") : user;
}

} // namespace belmiq
