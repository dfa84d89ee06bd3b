/*
 * Sends poll requests to the community server through guardedRequest, with none as the fallback.
 * Fetching, voting, ending and editing share pollAnswer, which turns the answer into a Poll
 * through pollOfAnswer; creating hands back the raw answer instead. The client is asked of the
 * endpoints on each operation rather than kept. An installed replacement takes precedence in
 * instance() for as long as its pointer is set.
 */
#include "core/services/poll_service.h"

#include "core/api/api_client.h"
#include "core/api/api_config.h"
#include "core/services/guarded_request.h"
#include "core/services/request_path.h"

namespace belmiq {

namespace {

// The rest is appended as it stands, so it brings its own leading slash: poll p1 with /vote gives
// /polls/p1/vote. Without a rest the path names the poll itself, which is what editPoll patches.
QString pollRoutePath(const QString& pollId, const QString& rest = QString()) {
    return QStringLiteral("/polls/") + pathSegment(pollId) + rest;
}

PollService* installedPollService = nullptr;

} // namespace

PollService& PollService::instance() {
    if (installedPollService)
        return *installedPollService;
    // Built on the first call that finds no installed service, and kept from then on: after
    // setInstance(nullptr) the same object comes back.
    static PollService process(ApiConfig::instance());
    return process;
}

void PollService::setInstance(PollService* service) {
    installedPollService = service;
}

PollService::PollService(ApiConfig& endpoints) : _endpoints(endpoints) {}

std::optional<Poll> PollService::pollOfAnswer(const Json& answer) {
    const auto poll = answer.find("poll");
    if (poll == answer.end() || !poll->is_object())
        return std::nullopt;
    // A copy, since the answer is const and the votes have to be written into the object before
    // parsing.
    Json object = *poll;
    // The user's own votes are the answer's, whatever the poll object carried.
    Json votes = Json::array();
    // Without an array here the votes stay empty and still replace the poll's own: a poll carrying
    // votes [a] in an answer without "my_votes" ends up with none.
    if (const auto mine = answer.find("my_votes"); mine != answer.end() && mine->is_array())
        for (const Json& vote : *mine)
            votes.push_back(jsonTextForm(vote));
    object["my_votes"] = std::move(votes);
    return Poll::fromJson(object);
}

// Takes the label and the request by value, so the coroutine frame owns both while the plain
// functions that call it have already returned.
QCoro::Task<std::optional<Poll>> PollService::pollAnswer(QString label, QCoro::Task<Json> request) {
    auto waiting = guardedRequest(std::move(label), std::optional<Poll>(), std::move(request), &PollService::pollOfAnswer);
    co_return co_await waiting;
}

QCoro::Task<std::optional<Json>> PollService::createPoll(QString channelId, bool multiple, QStringList options,
                                                         QString question, std::optional<QString> endsAt) {
    Json body = {{"question", question}, {"options", options}, {"multiple", multiple}};
    // A poll without an end has no "ends_at" key at all, rather than a null one.
    if (endsAt)
        body["ends_at"] = *endsAt;
    auto creating = guardedRequest(
        QStringLiteral("createPoll"), std::optional<Json>(),
        _endpoints.communityApi()->post(QStringLiteral("/channels/") + pathSegment(channelId) + QStringLiteral("/polls"),
                                        std::move(body)),
        [](const Json& answer) { return std::optional(answer); });
    co_return co_await creating;
}

QCoro::Task<std::optional<Poll>> PollService::getPollByMessage(QString messageId) {
    return pollAnswer(QStringLiteral("getPollByMessage"),
                      _endpoints.communityApi()->get(QStringLiteral("/messages/") + pathSegment(messageId) +
                                                     QStringLiteral("/poll")));
}

QCoro::Task<std::optional<Poll>> PollService::vote(QString optionId, QString pollId) {
    return pollAnswer(QStringLiteral("vote"),
                      _endpoints.communityApi()->post(pollRoutePath(pollId, QStringLiteral("/vote")), Json{{"option_id", optionId}}));
}

QCoro::Task<std::optional<Poll>> PollService::endPoll(QString pollId) {
    return pollAnswer(QStringLiteral("endPoll"),
                      _endpoints.communityApi()->post(pollRoutePath(pollId, QStringLiteral("/end")), Json::object()));
}

// The entries keep the order of the options. An option with id a and text Yes, then a new one with
// text Maybe, become {"id": "a", "text": "Yes"} and {"text": "Maybe"}. The question goes along on
// every edit, so the caller passes it even when just the options changed.
QCoro::Task<std::optional<Poll>> PollService::editPoll(QList<PollOptionEdit> options, QString pollId, QString question) {
    Json list = Json::array();
    for (const PollOptionEdit& option : options) {
        Json entry = Json::object();
        if (option.id)
            entry["id"] = *option.id;
        entry["text"] = option.text;
        list.push_back(std::move(entry));
    }
    return pollAnswer(QStringLiteral("editPoll"), _endpoints.communityApi()->patch(
                                                      pollRoutePath(pollId), Json{{"question", question}, {"options", list}}));
}

} // namespace belmiq
