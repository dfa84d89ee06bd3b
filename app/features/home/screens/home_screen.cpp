#include "features/home/screens/home_screen.h"

#include "core/api/token_manager.h"
#include "core/config/app_mode_controller.h"
#include "core/l10n/translations.h"
#include "core/models/rivovur_bookmark.h"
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
#include "features/home/services/server_list_controller.h"
#include "features/rivovur/screens/connect_server_screen.h"
#include "features/rivovur/services/rivovur_session.h"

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

    auto* layout = new QVBoxLayout(this);
    _summary = new QLabel(this);
    _summary->setObjectName(QStringLiteral("home_summary"));
    _summary->setAlignment(Qt::AlignCenter);
    layout->addWidget(_summary);
    refresh();

    _lifecycle->start();
    spawn(_serverList->loadServers(), this, QStringLiteral("loading servers"));
}

HomeScreen::~HomeScreen() {
    _services.voice.disconnectVoice();
}

void HomeScreen::refresh() {
    const HomeStateData& data = _state->data();
    QString line;
    if (data.loadingServers)
        line = l10n::tr(QStringLiteral("loading"));
    else if (data.selectedServer && data.channelsLoadFailed)
        line = data.selectedServer->name + QStringLiteral(" · ") + l10n::tr(QStringLiteral("channels_load_failed"));
    else if (data.selectedServer)
        line = data.selectedServer->name +
               (data.selectedChannel ? QStringLiteral(" · #") + data.selectedChannel->name : QString());
    else
        line = QStringLiteral("Belmiq");
    _summary->setText(line);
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
