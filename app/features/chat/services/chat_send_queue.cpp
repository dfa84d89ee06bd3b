/*
 * Posts messages one at a time through a single coroutine. enqueue() starts process() when none
 * runs, and process() takes from the front until the queue is empty. A message leaves the queue
 * before its post begins; while the queue object lives, it then settles as sent or failed. A
 * retryable failure also stays in _failed until takeFailed() removes it.
 */
#include "features/chat/services/chat_send_queue.h"

#include "core/utils/clock.h"
#include "core/utils/debug_print.h"
#include "core/utils/spawn.h"

#include <utility>

namespace belmiq {

ChatSendQueue::ChatSendQueue(Poster poster, QObject* parent, QString errorLine)
    : QObject(parent)
    , _poster(std::move(poster))
    , _errorLine(std::move(errorLine)) {}

void ChatSendQueue::enqueue(QueuedMessage item) {
    _queue.append(std::move(item));
    if (!_processing)
        spawn(process(), this, QStringLiteral("send queue"));
}

std::optional<QueuedMessage> ChatSendQueue::takeFailed(const QString& tempId) {
    const auto found = _failed.find(tempId);
    if (found == _failed.end())
        return std::nullopt;
    QueuedMessage item = std::move(*found);
    _failed.erase(found);
    return item;
}

std::optional<QDateTime> ChatSendQueue::sendStartedAt(const QString& tempId) const {
    const auto found = _startedAt.constFind(tempId);
    return found == _startedAt.constEnd() ? std::nullopt : std::optional(*found);
}

void ChatSendQueue::abandonWaiting() {
    // The queue is emptied before any signal goes out, so a slot that enqueues in answer adds to a
    // fresh queue and not to the list being walked.
    const QList<QueuedMessage> waiting = std::exchange(_queue, {});
    for (const QueuedMessage& item : waiting)
        fail(item);
}

void ChatSendQueue::fail(const QueuedMessage& item, bool retryable) {
    if (retryable)
        _failed.insert(item.tempId, item);
    emit failed(item.tempId);
}

QCoro::Task<> ChatSendQueue::process() {
    if (_processing)
        co_return;
    StillShown alive(this);
    _processing = true;
    // An owner that goes while a request is out ends the loop after that request.
    while (alive && !_queue.isEmpty()) {
        const QueuedMessage item = _queue.takeFirst();
        _startedAt.insert(item.tempId, Clock::instance().now());
        // A post that throws leaves this value in place and so settles as a failure.
        SendResult result = SendFailed{};
        try {
            auto posting = _poster(item);
            result = co_await std::move(posting);
        } catch (const std::exception& error) {
            debugPrint(_errorLine + errorText(error));
        }
        // The queue object may have gone during the wait, so its tables and signals are touched
        // only past this check.
        if (!alive)
            break;
        if (std::holds_alternative<SendOk>(result)) {
            emit sent(item.tempId);
        } else if (const auto* refusal = std::get_if<SendTimedOut>(&result)) {
            fail(item);
            abandonWaiting();
            emit timedOut(refusal->timeout);
        } else {
            fail(item, std::get<SendFailed>(result).retryable);
        }
    }
    if (alive)
        _processing = false;
}

} // namespace belmiq
