#pragma once

#include "features/home/services/home_services.h"
#include "features/home/utils/home_frame_rules.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;

namespace belmiq {

class AccountCorner;
class ChannelChooser;
class CommunityConnection;
class HomeFrame;
class LeftPanel;
class LeftPanelActions;
class HomeLifecycle;
class HomeState;
struct HomeStateData;
class LastViewRestore;
class LastViewStore;
class ServerListController;

// The signed-in root view: owns the home state and the controllers that keep it, starts them,
// and lays the state out in the home frame (left panel, centre, side panel) on every change.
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
    LeftPanelActions& leftPanelActions() { return *_actions; }
    HomeFrame& frame() { return *_frame; }

private:
    void buildFrame();
    void refresh();
    void refreshLoadingPage(bool coreDown);
    void refreshLeftPanel(bool coreDown);
    void refreshSidePanel();
    void refreshAppBar();
    void showSidePanelExclusively(const std::function<void(HomeStateData&)>& choose);
    QWidget* buildLeftContent(LeftContent content);
    QWidget* buildSidePanel(const SidePanelChoice& choice);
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
    std::unique_ptr<LeftPanelActions> _actions;

    HomeFrame* _frame = nullptr;
    LeftPanel* _leftPanel = nullptr;
    AccountCorner* _account = nullptr;
    QLabel* _centre = nullptr;
    // What the frame shows, so a change rebuilds only what moved.
    std::optional<bool> _loadingShown; // the value of coreDown it was built for
    std::optional<LeftContent> _leftShown;
    QString _sidePanelKey;
};

} // namespace belmiq
