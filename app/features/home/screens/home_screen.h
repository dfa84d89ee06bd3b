#pragma once

#include "features/home/services/home_services.h"

#include <QWidget>

#include <memory>
#include <optional>

class QLabel;

namespace belmiq {

class ChannelChooser;
class CommunityConnection;
class HomeLifecycle;
class HomeState;
class LastViewRestore;
class LastViewStore;
class ServerListController;

// The signed-in root view: owns the home state and the controllers that keep it, and starts
// them. Until the frame with its rail, channel column and centre pane exists it shows a line
// that says what the state holds.
class HomeScreen : public QWidget {
    Q_OBJECT
public:
    explicit HomeScreen(HomeServices services = HomeServices::process(), QWidget* parent = nullptr);
    ~HomeScreen() override;

    HomeState& state() { return *_state; }
    ServerListController& serverList() { return *_serverList; }
    CommunityConnection& connection() { return *_connection; }
    ChannelChooser& chooser() { return *_chooser; }
    LastViewStore& lastView() { return *_lastView; }
    LastViewRestore& restore() { return *_restore; }
    HomeLifecycle& lifecycle() { return *_lifecycle; }

private:
    void refresh();
    QCoro::Task<bool> signInAgain(RivovurBookmark bookmark);
    QCoro::Task<> openConnectServerDialog();

    HomeServices _services;
    std::unique_ptr<HomeState> _state;
    std::unique_ptr<LastViewStore> _lastView;
    // Declared after what they use, so they go first.
    std::unique_ptr<ChannelChooser> _chooser;
    std::unique_ptr<CommunityConnection> _connection;
    std::unique_ptr<LastViewRestore> _restore;
    std::unique_ptr<ServerListController> _serverList;
    std::unique_ptr<HomeLifecycle> _lifecycle;
    QLabel* _summary;
};

} // namespace belmiq
