#pragma once

#include "features/voice/games/marble_world/client/round_results.h"

#include <QObject>
#include <QSet>

#include <deque>
#include <functional>

namespace belmiq {

// Shows the round results of the signed-in session one at a time: from the server and from
// pushes, each game's result at most once, waiting while the user is busy (announcing it
// meanwhile), and marking it seen on the server once its card was closed.
class RoundResultsPresenter : public QObject {
    Q_OBJECT
public:
    struct Calls {
        // Whether the user is quiet now (not in a call, not typing), and a wait until they are.
        std::function<bool()> isQuiet;
        std::function<QCoro::Task<>()> whenQuiet;
        // Announces a result without opening it.
        std::function<void(const RoundResult&)> offer;
        // Opens a result; completes when it was closed.
        std::function<QCoro::Task<>(RoundResult)> show;
    };

    explicit RoundResultsPresenter(Calls calls, CoreRoundResultsApi api = CoreRoundResultsApi(),
                                   QObject* parent = nullptr);

    QCoro::Task<> refresh();
    void add(RoundResult result);
    // Opens one result at once, unless its game's result was shown already.
    QCoro::Task<> showNow(RoundResult result);
    // A core socket event "marble_world_result".
    void onEvent(const Json& event);
    void dispose();

private:
    QCoro::Task<> pump();
    bool queued(const QString& gameId) const;

    Calls _calls;
    CoreRoundResultsApi _api;
    std::deque<RoundResult> _queue;
    QSet<QString> _shown;
    bool _pumping = false;
    bool _disposed = false;
};

} // namespace belmiq
