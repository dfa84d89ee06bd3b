/*
 * Converts polls and their options between JSON and records, using the same keys both ways. A poll
 * reads its options through PollOption::fromJson and writes them through jsonList in list order;
 * position is carried along but does not sort them here.
 */
#include "core/models/poll.h"

#include "core/models/record_reading.h"

namespace belmiq {

PollOption PollOption::fromJson(const Json& json) {
    const JsonReader r(json);
    return {r.text("id"),       r.text("poll_id"),     r.text("text"),
            r.integer("position"), r.integer("count"), textFormList(r, "voters")};
}

Json PollOption::toJson() const {
    return {{"id", id}, {"poll_id", pollId}, {"text", text}, {"position", position}, {"count", count},
            {"voters", voters}};
}

QString PollOption::toString() const {
    // A single arg call fills all markers in one pass, so a "%3" inside the option's text stays as
    // it is; chained calls would replace it.
    return QStringLiteral("PollOption(id: %1, text: %2, count: %3)").arg(id, text, QString::number(count));
}

Poll Poll::fromJson(const Json& json) {
    const JsonReader r(json);
    Poll poll;
    poll.id = r.text("id");
    poll.messageId = r.text("message_id");
    poll.channelId = r.text("channel_id");
    poll.authorId = r.text("author_id");
    poll.question = r.text("question");
    poll.multiple = r.boolean("multiple");
    poll.endsAt = r.optText("ends_at");
    poll.createdAt = r.text("created_at");
    poll.editedAt = r.optText("edited_at");
    poll.options = r.list<PollOption>("options", &PollOption::fromJson);
    poll.myVotes = textFormList(r, "my_votes");
    return poll;
}

Json Poll::toJson() const {
    return {
        {"id", id},
        {"message_id", messageId},
        {"channel_id", channelId},
        {"author_id", authorId},
        {"question", question},
        {"multiple", multiple},
        {"ends_at", nullable(endsAt)},
        {"created_at", createdAt},
        {"edited_at", nullable(editedAt)},
        {"options", jsonList(options)},
        {"my_votes", myVotes},
    };
}

Poll Poll::copyWith(const QStringList& newVotes) const {
    Poll copy = *this;
    // Only the user's own votes change; option counts and voters stay, so totalVotes gives the
    // same sum as before.
    copy.myVotes = newVotes;
    return copy;
}

QString Poll::toString() const {
    return QStringLiteral("Poll(id: %1, question: %2)").arg(id, question);
}

qint64 Poll::totalVotes() const {
    qint64 total = 0;
    // This sums votes, not people: counts of 3 and 2 give 5 even if one user chose both options.
    // Without options the total is 0.
    for (const PollOption& option : options)
        total += option.count;
    return total;
}

} // namespace belmiq
