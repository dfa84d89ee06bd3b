#pragma once

#include "core/utils/json.h"

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace belmiq {

struct PollOption {
    QString id;
    QString pollId;
    QString text;
    qint64 position = 0; // as the server orders the options
    qint64 count = 0;
    QStringList voters;

    static PollOption fromJson(const Json& json);
    Json toJson() const;
    QString toString() const;

    bool operator==(const PollOption& other) const { return id == other.id; }
};

// A poll attached to a message, with the signed-in user's own votes.
struct Poll {
    QString id;
    QString messageId;
    QString channelId;
    QString authorId;
    QString question;
    bool multiple = false; // more than one option may be chosen
    std::optional<QString> endsAt; // ISO 8601; none: never closes
    QString createdAt;
    std::optional<QString> editedAt;
    QList<PollOption> options;
    QStringList myVotes; // option ids

    static Poll fromJson(const Json& json);
    Json toJson() const;
    Poll copyWith(const QStringList& newVotes) const;
    QString toString() const;

    qint64 totalVotes() const;

    bool operator==(const Poll& other) const { return id == other.id; }
};

inline size_t qHash(const PollOption& option, size_t seed = 0) {
    return qHash(option.id, seed);
}
inline size_t qHash(const Poll& poll, size_t seed = 0) {
    return qHash(poll.id, seed);
}

} // namespace belmiq
