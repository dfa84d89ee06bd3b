#pragma once

#include "core/models/channel.h"
#include "core/models/server.h"
#include "core/utils/json.h"
#include "features/home/runtime/runtime_services.h"
#include "features/home/services/home_services.h"
#include "features/home/utils/home_frame_rules.h"
#include "features/home/widgets/panes/server_status_panes.h"
#include "features/settings/models/settings_tabs.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QLabel;

namespace belmiq {

class AccountCorner;
class CentreActions;
class CentrePane;
struct CentrePaneOptions;
class HomeDmCalls;
class HomeKeyInput;
class ChannelListController;
class ChannelListView;
class ChannelChooser;
class CommunityConnection;
class DMsSidebar;
class VoiceControlPanel;
struct ChannelColumnVoice;
struct DMsSidebarInputs;
class GuestUpgradeBanner;
class HomeFrame;
class LeftPanel;
class LeftPanelActions;
class MarbleWorldHome;
class MembersSidebar;
struct MembersSidebarInputs;
class Navigator;
class ServerRail;
class ShareIntake;
class ShellDialogs;
class SignedInRuntime;
class SuspendedHosting;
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
    // Without runtime services the screen runs no app-wide work (sounds, polls, heartbeat):
    // the app gives its own, tests of the shell alone give none.
    explicit HomeScreen(HomeServices services = HomeServices::process(),
                        std::optional<RuntimeServices> runtime = std::nullopt, QWidget* parent = nullptr);
    ~HomeScreen() override;

    HomeState& state() { return *_state; }
    ServerListController& serverList() { return *_serverList; }
    CommunityConnection& connection() { return *_connection; }
    ChannelChooser& chooser() { return *_chooser; }
    LastViewStore& lastView() { return *_lastView; }
    LastViewRestore& restore() { return *_restore; }
    HomeLifecycle& lifecycle() { return *_lifecycle; }
    LeftPanelActions& leftPanelActions() { return *_actions; }
    ShellDialogs& dialogs() { return *_dialogs; }
    HomeFrame& frame() { return *_frame; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void connectRuntimeNotices();
    void attachVoice();
    QCoro::Task<> joinMovedVoiceChannel(QString channelId);
    void showGuestUpgradeBanner();
    void openUpgradeAccountDialog();
    void buildFrame();
    void connectRail();
    void openStatusMenu();
    // The settings dialog, on `initialTab` when it is listed.
    void openSettingsDialog(std::optional<SettingsTab> initialTab = std::nullopt);
    void openServerSettings(const Server& server);
    QCoro::Task<> openHatPicker();
    QCoro::Task<> wearHat(std::optional<QString> hatId);
    void buildCentre();
    void buildDmCalls(CentrePaneOptions& options);
    void connectCentrePanes();
    ChannelListView* channelColumn();
    std::optional<QString> roleHatForUser(const QString& userId) const;
    void refreshChannelColumn();
    ChannelColumnVoice columnVoice() const;
    void refreshDmVoice();
    void onChannelsReported(const QList<Channel>& channels, const QHash<QString, QList<Json>>& presence);
    void refresh();
    // True while a loading page covers the frame.
    bool refreshLoadingPage(bool coreDown);
    void retryServer();
    void removeServer(const QString& serverId);
    void probeCore();
    QCoro::Task<> retryCore();
    // Through the runtime when there is one, which follows every load with its own work.
    QCoro::Task<> loadServers(std::optional<QString> serverId);
    void refreshRail(bool selfHosted);
    void refreshLeftPanel(bool coreDown);
    void refreshSidePanel();
    void refreshAppBar();
    void resolveThreadParentName();
    QCoro::Task<> fetchThreadParentName(QString parentId);
    void showSidePanelExclusively(const std::function<void(HomeStateData&)>& choose);
    QWidget* buildLeftContent(LeftContent content);
    QWidget* buildDmList();
    DMsSidebarInputs dmListInputs() const;
    QWidget* buildSidePanel(const SidePanelChoice& choice);
    QWidget* buildSearchPanel();
    QWidget* buildThreadsPanel();
    QWidget* buildGameSidebar();
    MembersSidebar* makeMembersSidebar(MembersSidebarInputs inputs);
    QWidget* buildMembersSidebar();
    // The account corner: who is signed in, their status and the hat they wear.
    void refreshAccountCorner();
    MembersSidebarInputs membersSidebarInputs() const;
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
    std::unique_ptr<SignedInRuntime> _runtime;
    std::unique_ptr<LeftPanelActions> _actions;
    // Round results of the world game and the way into it.
    std::unique_ptr<MarbleWorldHome> _worldGame;
    std::unique_ptr<ShellDialogs> _dialogs;
    std::unique_ptr<ShareIntake> _shareIntake;
    // The way into the personal emojis while this screen runs.
    std::shared_ptr<const std::function<void()>> _emojiSettingsOpener;

    HomeFrame* _frame = nullptr;
    QPointer<GuestUpgradeBanner> _guestBanner;
    LeftPanel* _leftPanel = nullptr;
    ServerRail* _rail = nullptr;
    AccountCorner* _account = nullptr;
    CentrePane* _centre = nullptr;
    SuspendedHosting* _hosting = nullptr;
    std::unique_ptr<CentreActions> _centreActions;
    HomeDmCalls* _dmCalls = nullptr;
    // The voice keys: the push-to-talk key in the window, the system-wide keys while connected.
    HomeKeyInput* _keys = nullptr;
    // Made for the first server shown, then following the selection.
    std::unique_ptr<ChannelListController> _channelList;
    ChannelListView* _channelColumn = nullptr;
    // What the frame shows, so a change rebuilds only what moved.
    std::optional<bool> _loadingShown; // the value of coreDown it was built for
    QPointer<CoreUnreachablePane> _loadingCorePane;
    // The left page on show and the server it speaks of (none for the channel column).
    using LeftPage = std::pair<LeftContent, QString>;
    std::optional<LeftPage> _leftShown;
    QPointer<CoreUnreachablePane> _leftCorePane;
    QPointer<DMsSidebar> _dmList;
    QPointer<VoiceControlPanel> _dmVoice;
    QPointer<ServerOfflinePane> _leftOfflinePane;
    QString _sidePanelKey;
    QPointer<MembersSidebar> _membersSidebar;
    bool _parentNameCheckDue = false;
    bool _voiceRefreshDue = false;
    // The voice channel the user is connected to and the server it belongs to.
    std::optional<std::pair<QString, QString>> _voiceServer;
    bool _shownOnce = false;
    QString _parentNameAsked; // once per visit to a parent's threads, failed or not
};

// The app's home screen over the process's own services, at the bottom of a page stack for the
// pages it opens (a join preview, a forced password change).
Navigator* signedInHome();

} // namespace belmiq
