#pragma once

#include "core/models/poll.h"
#include "core/utils/json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

namespace belmiq {

class ApiConfig;

// One option of an edited poll: an existing option keeps its id, a new one has none.
struct PollOptionEdit {
    std::optional<QString> id;
    QString text;
};

// Polls on the selected community server. Every operation gives none on failure.
class PollService {
public:
    // Over the process's endpoints unless a test installed another one.
    static PollService& instance();
    // Not owning; nullptr restores the process's service.
    static void setInstance(PollService* service);
    explicit PollService(ApiConfig& endpoints);

    // `endsAt`: an ISO 8601 time in UTC, none for a poll that never closes. The server's answer.
    QCoro::Task<std::optional<Json>> createPoll(QString channelId, bool multiple, QStringList options, QString question,
                                                std::optional<QString> endsAt = std::nullopt);
    QCoro::Task<std::optional<Poll>> getPollByMessage(QString messageId);
    QCoro::Task<std::optional<Poll>> vote(QString optionId, QString pollId);
    QCoro::Task<std::optional<Poll>> endPoll(QString pollId);
    QCoro::Task<std::optional<Poll>> editPoll(QList<PollOptionEdit> options, QString pollId, QString question);

    // The poll of an answer, with the answer's own "my_votes" as the user's votes; none
    // without a poll object.
    static std::optional<Poll> pollOfAnswer(const Json& answer);

private:
    QCoro::Task<std::optional<Poll>> pollAnswer(QString label, QCoro::Task<Json> request);

    ApiConfig& _endpoints;
};

} // namespace belmiq
