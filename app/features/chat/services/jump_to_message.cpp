/*
 * Pages back through the history until the wanted message is loaded, asking the view through the
 * given steps before and after each page and giving up once the history, the target time or the
 * page limit says it cannot come.
 */
#include "features/chat/services/jump_to_message.h"

namespace belmiq {

QCoro::Task<bool> JumpToMessage::loadUntilLoaded(QString messageId, std::optional<QString> targetTime, Steps steps,
                                                 QPointer<QObject> owner) {
    if (steps.isLoaded(messageId))
        co_return true;
    for (int pass = 0; pass < kMaxPages; ++pass) {
        const std::optional<QString> oldest = steps.oldestCreatedAt();
        if (!oldest || !steps.hasMore())
            co_return false;
        // ISO-8601 times in one format sort as text.
        if (targetTime && !targetTime->isEmpty() && *oldest < *targetTime)
            co_return false;
        QCoro::Task<bool> page = steps.loadOlderPage();
        const bool loaded = co_await std::move(page);
        // The owner may go during the wait, so it is checked before another step is called.
        if (!owner || !loaded)
            co_return false;
        if (steps.isLoaded(messageId))
            co_return true;
    }
    co_return false;
}

} // namespace belmiq
