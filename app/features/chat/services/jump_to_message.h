#pragma once

#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace belmiq {

// Brings a message into a channel's loaded history by paging back from the oldest loaded
// message, one page after the other, at most kMaxPages pages.
class JumpToMessage {
public:
    static constexpr int kMaxPages = 50;

    // What a jump needs of the view that jumps.
    struct Steps {
        std::function<bool(const QString& messageId)> isLoaded;
        // The created_at of the oldest loaded message; none when nothing is loaded.
        std::function<std::optional<QString>()> oldestCreatedAt;
        std::function<bool()> hasMore;
        // Loads the page before the oldest loaded message into the view; false when no page
        // came (the request failed).
        std::function<QCoro::Task<bool>()> loadOlderPage;
    };

    // True once the message is loaded. `targetTime`, the message's created_at when known from
    // elsewhere, ends the search when the loaded history reaches back past it (the message
    // was deleted). Ends early when `owner` goes.
    static QCoro::Task<bool> loadUntilLoaded(QString messageId, std::optional<QString> targetTime, Steps steps,
                                             QPointer<QObject> owner);
};

} // namespace belmiq
