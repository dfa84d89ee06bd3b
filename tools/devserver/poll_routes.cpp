/*
 * Lets channel members post polls, vote on them, edit them and end them. Creating a poll stores a
 * chat message and a poll that names it, and tells the channel's viewers of the message. The later
 * changes find the poll through visiblePoll, alter it in place in the shared reaction state, push
 * "poll_updated" to the viewers and answer with the same shape as a read. Votes are kept apart
 * from the poll, by poll and user, and refer to options by id, so an option must keep its id for
 * its votes to last.
 */
#include "tools/devserver/poll_routes.h"

#include "tools/devserver/api_routes.h"
#include "tools/devserver/channel_routes.h"
#include "tools/devserver/community_state.h"
#include "tools/devserver/http_helpers.h"
#include "tools/devserver/member_permissions.h"

#include <QDateTime>

namespace belmiq::devserver {

namespace {

using Status = QHttpServerResponder::StatusCode;
using Method = QHttpServerRequest::Method;

// Both creation and editing check this range; their error text spells out the numbers and has to
// change with them.
constexpr int kMinOptions = 2;
constexpr int kMaxOptions = 10;

QHttpServerResponse pollNotFound() {
    return errorResponse(Status::NotFound, QStringLiteral("poll not found"));
}

// The user's own votes sit beside the poll and not inside it, because announcePoll sends the poll
// part to everyone.
Json pollAnswerFor(const RouteContext& c, const Json& poll, const QString& userId) {
    return {{"poll", c.community.reactions.pollJson(poll)},
            {"my_votes", c.community.reactions.votesOf(textMember(poll, "id"), userId)}};
}

void announcePoll(const RouteContext& c, const Json& poll) {
    pushToChannelViewers(c, textMember(poll, "channel_id"),
                         {{"type", "poll_updated"},
                          {"channel_id", poll["channel_id"]},
                          {"message_id", poll["message_id"]},
                          {"poll", c.community.reactions.pollJson(poll)}});
}

// A poll the user can see, or none.
Json* visiblePoll(const RouteContext& c, const QString& pollId, const QString& userId) {
    // A poll that does not exist and one in a channel the user cannot view give the same null, so
    // callers answer both with the same 404. The pointer leads into the stored polls, and changes
    // made through it last.
    Json* poll = c.community.reactions.poll(pollId);
    if (!poll || !c.community.channels.canView(c.demo, textMember(*poll, "channel_id"), userId))
        return nullptr;
    return poll;
}

void addPollCreation(const RouteContext& c) {
    c.http.route("/channels/<arg>/polls", Method::Post, [c](const QString& id, const QHttpServerRequest& request) {
        return c.api.guarded(request, [&c, channelId = pathArg(id)](const Json& claims, const QHttpServerRequest& create) {
            const QString userId = userIdOf(claims);
            // Viewing is checked before posting, so a channel the user cannot see is reported as
            // not found rather than forbidden.
            if (!c.community.channels.canView(c.demo, channelId, userId))
                return errorResponse(Status::NotFound, QStringLiteral("channel not found"));
            // A time-out blocks polls as well, even for a member who holds the right to send.
            if (!hasPermission(c.demo, userId, grant::sendMessages) || c.community.messages.activeTimeout(userId))
                return errorResponse(Status::Forbidden, QStringLiteral("you may not post here"));
            const Json body = jsonBody(create);
            const QString question = textMember(body, "question").trimmed();
            QStringList texts;
            // Blank options and ones that are not text are dropped before the count, so "a", " "
            // and "b" pass as two options. Editing is stricter and refuses a blank one.
            if (const auto options = body.find("options"); options != body.end() && options->is_array())
                for (const Json& option : *options)
                    if (option.is_string() && !option.get<QString>().trimmed().isEmpty())
                        texts << option.get<QString>().trimmed();
            if (question.isEmpty() || texts.size() < kMinOptions || texts.size() > kMaxOptions)
                return errorResponse(Status::BadRequest, QStringLiteral("a question and 2 to 10 options are required"));

            ReactionState& state = c.community.reactions;
            MessageState& messages = c.community.messages;
            // The number gives the message its id and its place in the stored messages, and the
            // read mark below uses it too.
            const qint64 seq = messages.nextSeq++;
            const QString now = nextTimestamp();
            const QString messageId = QStringLiteral("m-%1").arg(seq);
            const Json message = {{"id", messageId},     {"channel_id", channelId}, {"author_id", userId},
                                  {"content", "[Poll]"}, {"created_at", now},       {"is_pinned", false}};
            // Polls and options draw on one counter. If it stands at 7, a poll with two options
            // becomes p-7 with o-8 and o-9.
            const QString pollId = QStringLiteral("p-%1").arg(state.nextId++);
            Json options = Json::array();
            for (qsizetype i = 0; i < texts.size(); ++i)
                options.push_back({{"id", QStringLiteral("o-%1").arg(state.nextId++)},
                                   {"poll_id", pollId},
                                   {"text", texts[i]},
                                   {"position", i}});
            Json poll = {{"id", pollId},       {"message_id", messageId}, {"channel_id", channelId},
                         {"author_id", userId}, {"question", question},    {"multiple", body.value("multiple", false) == true},
                         {"ends_at", nullptr},  {"created_at", now},       {"edited_at", nullptr},
                         {"options", options},  {"ended", false}};
            const QString endsAt = textMember(body, "ends_at");
            // Without an end time the poll keeps a null "ends_at". A time that does not parse is
            // refused here, before message or poll is stored, and an accepted one is kept as the
            // client wrote it.
            if (!endsAt.isEmpty()) {
                if (!QDateTime::fromString(endsAt, Qt::ISODateWithMs).isValid())
                    return errorResponse(Status::BadRequest, QStringLiteral("ends_at must be an ISO 8601 time"));
                poll["ends_at"] = endsAt;
            }
            messages.messages.push_back(MessageState::Stored{seq, message});
            // Moves the author's own read mark up to the new message.
            c.community.reads.lastRead[userId][channelId] = seq;
            state.polls.push_back(poll);
            // The push comes after both are stored, so a viewer who asks for the poll at once
            // finds it. It carries just the message; the poll itself is read through the route
            // below.
            pushToChannelViewers(c, channelId, {{"type", "new_message"}, {"message", message}});
            Json answer = pollAnswerFor(c, poll, userId);
            answer["message"] = message;
            return jsonResponse(answer, Status::Created);
        });
    });
    c.http.route("/messages/<arg>/poll", Method::Get, [c](const QString& id, const QHttpServerRequest& request) {
        return c.api.guarded(request, [&c, messageId = pathArg(id)](const Json& claims, const QHttpServerRequest&) {
            const Json* poll = c.community.reactions.pollOfMessage(messageId);
            if (!poll || !c.community.channels.canView(c.demo, textMember(*poll, "channel_id"), userIdOf(claims)))
                return pollNotFound();
            return jsonResponse(pollAnswerFor(c, *poll, userIdOf(claims)));
        });
    });
}

void addPollChanges(const RouteContext& c) {
    c.http.route("/polls/<arg>/vote", Method::Post, [c](const QString& id, const QHttpServerRequest& request) {
        return c.api.guarded(request, [&c, pollId = pathArg(id)](const Json& claims, const QHttpServerRequest& vote) {
            const QString userId = userIdOf(claims);
            Json* poll = visiblePoll(c, pollId, userId);
            if (!poll)
                return pollNotFound();
            // Ending closes the voting alone; the edit route has no such check.
            if (c.community.reactions.hasEnded(*poll))
                return errorResponse(Status::BadRequest, QStringLiteral("the poll has ended"));
            const QString optionId = textMember(jsonBody(vote), "option_id");
            // The option must belong to this very poll, otherwise the ballot would hold an id that
            // no option has.
            const bool known = std::any_of((*poll)["options"].begin(), (*poll)["options"].end(),
                                           [&](const Json& option) { return textMember(option, "id") == optionId; });
            if (!known)
                return errorResponse(Status::BadRequest, QStringLiteral("unknown option"));
            // The first vote creates an empty ballot. The reference changes the stored one
            // directly.
            QStringList& mine = c.community.reactions.votes[pollId][userId];
            // A second vote for the same option takes it back; a single-choice poll keeps one.
            if (mine.removeAll(optionId) == 0) {
                // In a single-choice poll with a ballot of o-8, a vote for o-9 leaves only o-9,
                // and a second vote for o-9 leaves none. With "multiple" set, the first of these
                // votes would give o-8 and o-9.
                if (!poll->value("multiple", false))
                    mine.clear();
                mine.append(optionId);
            }
            announcePoll(c, *poll);
            return jsonResponse(pollAnswerFor(c, *poll, userId));
        });
    });
    c.http.route("/polls/<arg>/end", Method::Post, [c](const QString& id, const QHttpServerRequest& request) {
        return c.api.guarded(request, [&c, pollId = pathArg(id)](const Json& claims, const QHttpServerRequest&) {
            const QString userId = userIdOf(claims);
            Json* poll = visiblePoll(c, pollId, userId);
            if (!poll)
                return pollNotFound();
            // Ending is open to the author and to those who manage messages, while editing is left
            // to the author alone.
            if (textMember(*poll, "author_id") != userId && !hasPermission(c.demo, userId, grant::manageMessages))
                return errorResponse(Status::Forbidden, QStringLiteral("only the author may end the poll"));
            (*poll)["ended"] = true;
            (*poll)["ends_at"] = nextTimestamp();
            announcePoll(c, *poll);
            return jsonResponse(pollAnswerFor(c, *poll, userId));
        });
    });
    c.http.route("/polls/<arg>", Method::Patch, [c](const QString& id, const QHttpServerRequest& request) {
        return c.api.guarded(request, [&c, pollId = pathArg(id)](const Json& claims, const QHttpServerRequest& edit) {
            const QString userId = userIdOf(claims);
            Json* poll = visiblePoll(c, pollId, userId);
            if (!poll)
                return pollNotFound();
            if (textMember(*poll, "author_id") != userId)
                return errorResponse(Status::Forbidden, QStringLiteral("only the author may edit the poll"));
            const Json body = jsonBody(edit);
            const QString question = textMember(body, "question").trimmed();
            const Json requested = body.value("options", Json::array());
            if (question.isEmpty() || !requested.is_array() || requested.size() < kMinOptions || requested.size() > kMaxOptions)
                return errorResponse(Status::BadRequest, QStringLiteral("a question and 2 to 10 options are required"));
            ReactionState& state = c.community.reactions;
            // The new options are gathered apart and put into the poll after the loop, so an entry
            // refused halfway leaves the poll and its votes unchanged.
            Json options = Json::array();
            QStringList kept;
            for (const Json& entry : requested) {
                const QString text = entry.is_object() ? textMember(entry, "text").trimmed() : QString();
                if (text.isEmpty())
                    return errorResponse(Status::BadRequest, QStringLiteral("every option needs a text"));
                // An entry with an id keeps that option and its votes, even under a new text; one
                // without an id is a new option. Given o-8 and o-9, a request with o-9 and a new
                // text keeps o-9 at position 0, adds a fresh id at position 1 and drops the votes
                // for o-8.
                QString optionId = textMember(entry, "id");
                const bool existing = std::any_of((*poll)["options"].begin(), (*poll)["options"].end(),
                                                  [&](const Json& option) { return textMember(option, "id") == optionId; });
                if (!optionId.isEmpty() && !existing)
                    return errorResponse(Status::BadRequest, QStringLiteral("unknown option"));
                if (optionId.isEmpty())
                    optionId = QStringLiteral("o-%1").arg(state.nextId++);
                kept << optionId;
                // The size is read before the entry is added, so positions run from 0 in the order
                // of the request.
                options.push_back({{"id", optionId}, {"poll_id", pollId}, {"text", text}, {"position", options.size()}});
            }
            // Votes for options that went are dropped.
            for (QStringList& ballot : state.votes[pollId])
                ballot.removeIf([&](const QString& option) { return !kept.contains(option); });
            (*poll)["question"] = question;
            (*poll)["options"] = options;
            (*poll)["edited_at"] = nextTimestamp();
            // Announced last, when question, options and ballots agree again.
            announcePoll(c, *poll);
            return jsonResponse(pollAnswerFor(c, *poll, userId));
        });
    });
}

} // namespace

void addPollRoutes(const RouteContext& context) {
    addPollCreation(context);
    addPollChanges(context);
}

} // namespace belmiq::devserver
