#pragma once

// The home shell's part of the world game: finished rounds announced with a snack bar and opened
// as a card one at a time while the user is quiet, and the way into the game from that card.

#include "core/utils/json.h"
#include "features/voice/games/marble_world/client/round_results.h"

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

namespace belmiq {

class RoundResultsPresenter;

class MarbleWorldHome : public QObject {
    Q_OBJECT
public:
    // No result opens while the user is in a call or typing.
    explicit MarbleWorldHome(QWidget* home, CoreRoundResultsApi api = CoreRoundResultsApi(),
                             QObject* parent = nullptr);
    ~MarbleWorldHome() override;

    // Fetches the unseen results (at start and on resume).
    void refresh();
    // A core socket "marble_world_result".
    void onEvent(const Json& event);
    // A round result's notification the user opened: that game's card opens at once, the other
    // unseen ones wait their turn; with none left the game itself opens.
    void openNotified(const QString& gameId);
    // Asks the voice room to show the world game; without one the user is told how to get there.
    void openWorld();
    RoundResultsPresenter& presenter() { return *m_presenter; }

    // How the signed-in home asks its voice room to show the world game (true when the user is in
    // one); none without a home.
    static std::function<bool()>& worldOpener();

private:
    QCoro::Task<> openNotifiedResults(QString gameId);

    QPointer<QWidget> m_home;
    CoreRoundResultsApi m_api;
    std::unique_ptr<RoundResultsPresenter> m_presenter;
};

} // namespace belmiq
