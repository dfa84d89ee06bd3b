#include "features/home/screens/home_screen.h"

#include "core/api/token_manager.h"
#include "core/config/app_mode_controller.h"
#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_fonts.h"
#include "core/models/rivovur_bookmark.h"
#include "core/services/core_health.h"
#include "core/services/read_state_service.h"
#include "core/utils/clock.h"
#include "core/utils/platform/resume_refresh_gate.h"
#include "core/utils/spawn.h"
#include "core/utils/transient_notice.h"
#include "features/channels/services/channel_snapshot_cache.h"
#include "features/home/models/home_state.h"
#include "features/home/services/channel_chooser.h"
#include "features/home/services/community_connection.h"
#include "features/home/services/home_lifecycle.h"
#include "features/home/services/home_voice.h"
#include "features/home/services/last_view_restore.h"
#include "features/home/services/last_view_store.h"
#include "features/home/services/left_panel_actions.h"
#include "features/home/services/server_list_controller.h"
#include "features/home/widgets/account_corner.h"
#include "features/home/widgets/home_app_bar.h"
#include "features/home/widgets/home_frame.h"
#include "features/home/widgets/left_panel.h"
#include "features/home/widgets/slide_drawer.h"
#include "features/rivovur/screens/connect_server_screen.h"
#include "features/rivovur/services/rivovur_session.h"
#include "shared/widgets/busy_ring.h"
#include "shared/widgets/confirm_dialog.h"

#include <QApplication>
#include <QLabel>
#include <QUrl>
#include <QVBoxLayout>

namespace belmiq {

namespace {

// "Signed out of {username} on {host}" when the sign-in replaced another account.
void announceDisplacedAccount(const RivovurSessionResult& result) {
    if (!result.displacedUsername || result.displacedUsername->isEmpty())
        return;
    const QUrl url(result.serverUrl);
    const QString host = url.host().isEmpty() ? result.serverUrl : url.host();
    showTransientNotice(l10n::trArgs(QStringLiteral("rivovur_account_replaced"),
                                     {{QStringLiteral("username"), *result.displacedUsername},
                                      {QStringLiteral("host"), host}}));
}

// Placeholder of a view that is not built yet, in the theme's colours.
QWidget* placeholderPane(const QString& objectName, const QString& text) {
    auto* label = new QLabel(text);
    label->setObjectName(objectName);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setFont(appFont(14));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::textSecondary().name(QColor::HexArgb)));
    return label;
}

// While the server list loads.
QWidget* buildLoadingServersPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("home_loading_servers"));
    auto* column = new QVBoxLayout(page);
    column->addStretch(1);
    column->addWidget(new BusyRing(32, 3, page), 0, Qt::AlignHCenter);
    column->addSpacing(16);
    auto* label = new QLabel(l10n::tr(QStringLiteral("loading_servers")), page);
    label->setFont(appFont(14));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::textSecondary().name(QColor::HexArgb)));
    column->addWidget(label, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return page;
}

QCoro::Task<bool> askToSwitchVoiceRoom(QWidget* parent, QString current, QString target) {
    ConfirmQuestion question;
    question.name = QStringLiteral("switch_voice");
    question.title = l10n::tr(QStringLiteral("switch_voice_channel"));
    question.text = l10n::trArgs(QStringLiteral("switch_voice_confirm"),
                                 {{QStringLiteral("current"), current}, {QStringLiteral("target"), target}});
    question.cancelText = l10n::tr(QStringLiteral("cancel"));
    question.confirmText = l10n::tr(QStringLiteral("switch_btn"));
    question.destructive = true;
    return ConfirmDialog::ask(parent, std::move(question));
}

} // namespace

HomeScreen::HomeScreen(HomeServices services, QWidget* parent)
    : QWidget(parent), _services(std::move(services)),
      _state(std::make_unique<HomeState>(AppModeController::isRivovur())),
      _lastView(std::make_unique<LastViewStore>(*_state, _services.preferences)) {
    setObjectName(QStringLiteral("home_screen"));
    if (!_services.rivovurSignIn)
        _services.rivovurSignIn = [this](RivovurBookmark bookmark) { return signInAgain(std::move(bookmark)); };
    _chooser = std::make_unique<ChannelChooser>(*_state, _services, *_lastView);
    _connection = std::make_unique<CommunityConnection>(*_state, _services, *_lastView, *_chooser);
    _restore = std::make_unique<LastViewRestore>(*_state, _services, *_lastView, *_connection, *_chooser);
    _serverList = std::make_unique<ServerListController>(*_state, _services, *_connection, *_restore);
    _lifecycle = std::make_unique<HomeLifecycle>(*_state, _services.voice, Clock::instance());
    _connection->setServerListLoader(
        [list = _serverList.get()](std::optional<QString> serverId) { return list->loadServers(std::move(serverId)); });

    connect(_state.get(), &HomeState::changed, this, &HomeScreen::refresh);
    connect(_lifecycle.get(), &HomeLifecycle::refreshDue, this, [this] {
        AppResumeRefresh::notifyAppResumed();
        spawn(_serverList->refreshServers(), this, QStringLiteral("refreshing servers"));
    });
    connect(&AppModeController::instance(), &AppModeController::notifiedModeChanged, this,
            [this] { _connection->onAppModeSwitched(); });
    connect(_serverList.get(), &ServerListController::connectServerPromptDue, this,
            [this] { spawn(openConnectServerDialog(), this, QStringLiteral("connecting a server")); });
    ChannelSnapshotCache::instance().clearOnSignOut(_services.tokens, this);
    _actions = std::make_unique<LeftPanelActions>(
        *_state, _services, *_lastView, ReadStateService::instance(),
        [this](QString current, QString target) { return askToSwitchVoiceRoom(this, current, target); });

    buildFrame();
    connect(&CoreHealth::instance().state(), &ObservableValueBase::changed, this, &HomeScreen::refresh);
    refresh();

    _lifecycle->start();
    spawn(_serverList->loadServers(), this, QStringLiteral("loading servers"));
}

HomeScreen::~HomeScreen() {
    _services.voice.disconnectVoice();
}

void HomeScreen::buildFrame() {
    auto* rail = placeholderPane(QStringLiteral("server_rail"), QString());
    _account = new AccountCorner;
    _leftPanel = new LeftPanel(rail, _account);
    _centre = static_cast<QLabel*>(placeholderPane(QStringLiteral("home_centre"), QString()));
    _frame = new HomeFrame(_leftPanel, _centre, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_frame);

    connect(_actions.get(), &LeftPanelActions::selectionRevealed, _frame, [this] { _frame->startDrawer().close(); });
    HomeAppBar& bar = _frame->appBar();
    connect(&bar, &HomeAppBar::threadsRequested, this, [this] {
        showSidePanelExclusively([](HomeStateData& data) { data.showThreadsPanel = true; });
    });
    connect(&bar, &HomeAppBar::pinnedRequested, this, [this] {
        showSidePanelExclusively([](HomeStateData& data) { data.showPinnedPanel = true; });
    });
    connect(&bar, &HomeAppBar::searchRequested, this, [this] {
        _state->update([](HomeStateData& data) { data.showSearch = !data.showSearch; });
        _frame->openEndDrawer();
    });
    connect(&bar, &HomeAppBar::membersRequested, this, [this] {
        if (QWidget* focused = QApplication::focusWidget())
            focused->clearFocus();
        showSidePanelExclusively([](HomeStateData&) {});
    });
}

// The three side panels exclude each other: `choose` turns one on (or none, for the members).
void HomeScreen::showSidePanelExclusively(const std::function<void(HomeStateData&)>& choose) {
    _state->update([&](HomeStateData& data) {
        data.showSearch = data.showThreadsPanel = data.showPinnedPanel = false;
        choose(data);
    });
    _frame->openEndDrawer();
}

void HomeScreen::refresh() {
    const bool selfHosted = AppModeController::isRivovur();
    const bool coreDown =
        !selfHosted && CoreHealth::instance().state().value().reachability == CoreReachability::unreachable;
    refreshLoadingPage(coreDown);
    if (_state->data().loadingServers)
        return;
    refreshLeftPanel(coreDown);
    refreshSidePanel();
    refreshAppBar();
    _frame->setSyncing(_state->data().syncing);

    const HomeStateData& data = _state->data();
    QString line;
    if (data.selectedServer && data.channelsLoadFailed)
        line = data.selectedServer->name + QStringLiteral(" · ") + l10n::tr(QStringLiteral("channels_load_failed"));
    else if (data.selectedServer)
        line = data.selectedServer->name +
               (data.selectedChannel ? QStringLiteral(" · #") + data.selectedChannel->name : QString());
    _centre->setText(line);
}

void HomeScreen::refreshLoadingPage(bool coreDown) {
    if (!_state->data().loadingServers) {
        if (_loadingShown)
            _frame->setLoadingPage(nullptr);
        _loadingShown.reset();
        return;
    }
    if (_loadingShown == coreDown)
        return;
    _loadingShown = coreDown;
    _frame->setLoadingPage(coreDown ? placeholderPane(QStringLiteral("core_unreachable_pane"),
                                                      l10n::tr(QStringLiteral("core_unreachable")))
                                    : buildLoadingServersPage());
}

void HomeScreen::refreshLeftPanel(bool coreDown) {
    const LeftContent content = leftContentFor(_state->data(), AppModeController::isRivovur(), coreDown);
    if (_leftShown == content)
        return;
    _leftShown = content;
    _leftPanel->showPage(buildLeftContent(content), content == LeftContent::channels);
}

QWidget* HomeScreen::buildLeftContent(LeftContent content) {
    switch (content) {
    case LeftContent::checking:
        return buildCheckingPane();
    case LeftContent::nothing:
        return placeholderPane(QStringLiteral("left_panel_empty"), QString());
    case LeftContent::channels:
        return placeholderPane(QStringLiteral("channel_column"), QString());
    case LeftContent::directMessages:
        return placeholderPane(QStringLiteral("dm_list"), l10n::tr(QStringLiteral("direct_messages")));
    case LeftContent::kickedBanned:
    case LeftContent::coreUnreachable:
    case LeftContent::serverOffline:
        return placeholderPane(QStringLiteral("left_status_pane"), QString());
    }
    return nullptr;
}

void HomeScreen::refreshSidePanel() {
    const std::optional<SidePanelChoice> choice = sidePanelFor(_state->data());
    const QString key = choice ? choice->key : QString();
    if (key == _sidePanelKey)
        return;
    _sidePanelKey = key;
    _frame->setSidePanel(choice ? buildSidePanel(*choice) : nullptr);
}

QWidget* HomeScreen::buildSidePanel(const SidePanelChoice& choice) {
    QWidget* panel = placeholderPane(choice.key, QString());
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setStyleSheet(QStringLiteral("background: %1;").arg(AppColors::panelBackground().name(QColor::HexArgb)));
    return panel;
}

void HomeScreen::refreshAppBar() {
    const HomeStateData& data = _state->data();
    const bool channelView = showsChannelView(data);
    _frame->appBar().setChannelActions(channelView, channelView && !data.selectedChannel->parentChannelId);
    QString title = QStringLiteral("Belmiq");
    if (data.selectedServer)
        title = data.selectedChannel ? data.selectedChannel->name : data.selectedServer->name;
    _frame->appBar().setTitle(title);
}

QCoro::Task<bool> HomeScreen::signInAgain(RivovurBookmark bookmark) {
    StillShown shown(this);
    showTransientNotice(sessionExpiredMessage(bookmark.displayHost()));
    const std::optional<RivovurSessionResult> result = co_await showServerLoginDialog(this, bookmark);
    if (!shown || !result)
        co_return false;
    announceDisplacedAccount(*result);
    co_return true;
}

QCoro::Task<> HomeScreen::openConnectServerDialog() {
    StillShown shown(this);
    const std::optional<RivovurSessionResult> result = co_await showConnectServerDialog(this);
    if (!shown || !result)
        co_return;
    announceDisplacedAccount(*result);
    co_await _serverList->loadServers(result->serverId);
}

} // namespace belmiq
