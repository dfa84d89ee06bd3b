#pragma once

// The home shell's part of the world game: finished rounds announced with a snack bar and opened
// as a card one at a time while the user is quiet, and the way into the game from that card.

#include "core/utils/json.h"

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

namespace belmiq {

class CoreRoundResultsApi;
class RoundResultsPresenter;

class MarbleWorldHome : public QObject {
    Q_OBJECT
public:
    // `inCall`: whether the user is in a voice call now (no result opens during one).
    MarbleWorldHome(QWidget* home, std::function<bool()> inCall, QObject* parent = nullptr);
    MarbleWorldHome(QWidget* home, std::function<bool()> inCall, CoreRoundResultsApi api,
                    QObject* parent = nullptr);
    ~MarbleWorldHome() override;

    // Fetches the unseen results (at start and on resume).
    void refresh();
    // A core socket "marble_world_result".
    void onEvent(const Json& event);
    // Asks the voice room to show the world game; without one the user is told how to get there.
    void openWorld();
    RoundResultsPresenter& presenter() { return *m_presenter; }

    // The voice room registers how it shows the world game (its view mode request); none until
    // the voice room interface exists.
    static std::function<bool()>& worldOpener();

private:
    QPointer<QWidget> m_home;
    std::function<bool()> m_inCall;
    std::unique_ptr<RoundResultsPresenter> m_presenter;
};

} // namespace belmiq
