/*
 * Builds the signed-in main window and keeps its parts in step with one shared home state. User
 * actions go to the service objects, those change the state, and each change runs refresh(), which
 * hands fresh inputs to the rail, the panels, the account corner and the app bar. Pages are
 * rebuilt only when their key changes; otherwise the existing widgets are updated in place. The
 * constructor's order matters, since the services are built on one another and refresh() needs the
 * finished frame. Coroutines check that the screen still exists after each wait before they touch
 * it.
 */
#include "features/home/screens/home_screen.h"

#include "core/api/api_config.h"
#include "core/api/token_manager.h"
#include "core/config/app_mode_controller.h"
#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/livekit/voice_prewarm.h"
#include "core/models/channel_profile.h"
#include "core/models/permissions.h"
#include "core/models/rivovur_bookmark.h"
#include "core/models/role.h"
#include "core/services/channel_service.h"
#include "core/services/core_health.h"
#include "core/services/dm_call_service.h"
#include "core/services/dm_service.h"
#include "core/services/friend_store.h"
#include "core/services/message_service.h"
#include "core/services/pending_join.h"
#include "core/services/profile_service.h"
#include "core/services/read_state_service.h"
#include "core/services/reward_moments.h"
#include "core/services/server_entry.h"
#include "core/services/server_service.h"
#include "core/theme/app_fonts.h"
#include "core/theme/follow_palette.h"
#include "core/utils/after_next_frame.h"
#include "core/utils/clock.h"
#include "core/utils/navigator.h"
#include "core/utils/platform/resume_refresh_gate.h"
#include "core/utils/spawn.h"
#include "core/utils/transient_notice.h"
#include "features/auth/widgets/upgrade_account_dialog.h"
#include "features/channels/services/channel_list_controller.h"
#include "features/channels/services/channel_snapshot_cache.h"
#include "features/channels/widgets/channel_actions.h"
#include "features/channels/widgets/channel_list_view.h"
#include "features/channels/widgets/threads_panel.h"
#include "features/channels/widgets/voice_control_panel.h"
#include "features/chat/services/chat_attachments.h"
#include "features/chat/services/chat_send_pipeline.h"
#include "features/chat/widgets/composer/composer_field.h"
#include "features/chat/widgets/composer/message_input.h"
#include "features/chat/widgets/pinned_messages_panel.h"
#include "features/chat/widgets/search_results_panel.h"
#include "features/direct_messages/widgets/dm_view.h"
#include "features/direct_messages/widgets/dms_sidebar.h"
#include "features/dnd/widgets/tabletop_shell.h"
#include "features/e2ee/e2ee_screens.h"
#include "features/emojis/screens/emoji_settings_screens.h"
#include "features/emojis/services/emoji_settings_launcher.h"
#include "features/forge/forge_home.h"
#include "features/home/models/home_state.h"
#include "features/home/runtime/channel_list_visibility.h"
#include "features/home/runtime/own_identity.h"
#include "features/home/runtime/push_open_router.h"
#include "features/home/runtime/shell_event_listeners.h"
#include "features/home/runtime/signed_in_runtime.h"
#include "features/home/services/centre_actions.h"
#include "features/home/services/channel_chooser.h"
#include "features/home/services/community_connection.h"
#include "features/home/services/home_dm_calls.h"
#include "features/home/services/home_key_input.h"
#include "features/home/services/home_lifecycle.h"
#include "features/home/services/home_voice.h"
#include "features/home/services/last_view_restore.h"
#include "features/home/services/last_view_store.h"
#include "features/home/services/left_panel_actions.h"
#include "features/home/services/server_list_controller.h"
#include "features/home/services/server_list_snapshot.h"
#include "features/home/services/session_caches.h"
#include "features/home/services/share_intake.h"
#include "features/home/services/shell_dialogs.h"
#include "features/home/services/suspended_hosting.h"
#include "features/home/widgets/account_corner.h"
#include "features/home/widgets/centre/centre_pane.h"
#include "features/home/widgets/dialogs/status_menu.h"
#include "features/home/widgets/dialogs/wear_hat_dialog.h"
#include "features/home/widgets/guest_upgrade_banner.h"
#include "features/home/widgets/home_app_bar.h"
#include "features/home/widgets/home_frame.h"
#include "features/home/widgets/kicked_banned_dialog.h"
#include "features/home/widgets/left_panel.h"
#include "features/home/widgets/panes/kicked_banned_pane.h"
#include "features/home/widgets/panes/loading_panes.h"
#include "features/home/widgets/rail/server_rail.h"
#include "features/home/widgets/rail/server_rail_reorder.h"
#include "features/home/widgets/slide_drawer.h"
#include "features/home/widgets/voice_activity_chip.h"
#include "features/members/widgets/members_sidebar.h"
#include "features/profile/widgets/user_profile_dialog.h"
#include "features/rewards/providers/reward_provider.h"
#include "features/rewards/rewards_home.h"
#include "features/rivovur/screens/connect_server_screen.h"
#include "features/rivovur/screens/rivovur_change_password_screen.h"
#include "features/rivovur/services/rivovur_session.h"
#include "features/servers/bot_screens.h"
#include "features/servers/moderation_screens.h"
#include "features/servers/providers/server_providers.h"
#include "features/servers/role_screens.h"
#include "features/servers/screens/server_settings_screen.h"
#include "features/settings/screens/bots_settings_screen.h"
#include "features/settings/screens/settings_screen.h"
#include "features/settings/settings_seams.h"
#include "features/sparks/services/sparks_shell.h"
#include "features/sparks/widgets/my_sparks_tab.h"
#include "features/staff/staff_screens.h"
#include "features/voice/services/voice_session.h"
#include "features/voice/services/voice_settings_link.h"
#include "features/voice/widgets/home_voice_room.h"
#include "features/voice/widgets/marble_world/marble_world_home.h"
#include "features/voice/widgets/voice_view_mode.h"
#include "rtcweave/web_rtc.h"
#include "shared/hats/hat_tints.h"
#include "shared/widgets/confirm_dialog.h"
#include "shared/widgets/people_dialog_seams.h"
#include "shared/widgets/window_drop_target.h"

#include <QApplication>
#include <QLabel>
#include <QUrl>
#include <QVBoxLayout>

namespace belmiq {

namespace {

// Without the core server everyone sees the user offline; a self-hosted server needs no core.
bool coreUnreachable() {
    return !AppModeController::isRivovur() &&
           CoreHealth::instance().state().value().reachability == CoreReachability::unreachable;
}

// What kicking or banning from a profile depends on, read from the server providers.
ProfileModeration currentModeration() {
    // Handed to the profile as a function, so the values are those of the moment it is called.
    // Without a selected server the result stays at its defaults, and the member ids stay unset
    // until the member list has loaded.
    ServerProviders& providers = ServerProviders::instance();
    ProfileModeration moderation;
    const std::optional<Server>& server = providers.selectedServer();
    if (!server)
        return moderation;
    moderation.serverId = server->id;
    moderation.ownerId = server->ownerId;
    moderation.permissions = providers.currentUserPermissions();
    if (providers.members().contains(server->id))
        if (const std::optional<QList<Member>>& members = providers.members().at(server->id).value()) {
            QStringList ids;
            // The owner is left out, so the list holds just the members other than the owner.
            for (const Member& member : *members)
                if (member.userId != server->ownerId)
                    ids << member.userId;
            moderation.memberIds = ids;
        }
    return moderation;
}

void openMemberProfile(QWidget* context, const MemberProfileRequest& member) {
    UserProfileRequest request;
    request.initialProfile = member.profile;
    request.userId = member.userId;
    request.bot = botCardFor(member.userId, member.canManage, member.bot, member.botOnline);
    request.hatId = member.hatId;
    request.inCommunity = true;
    request.moderation = currentModeration;
    showUserProfile(context, std::move(request));
}

} // namespace

namespace {

// "Signed out of {username} on {host}" when the sign-in replaced another account.
void announceDisplacedAccount(const RivovurSessionResult& result) {
    if (!result.displacedUsername || result.displacedUsername->isEmpty())
        return;
    // QUrl finds a host only behind a scheme: plain "myserver" parses as a path with an empty
    // host, and the stored text is then shown as it is.
    const QUrl url(result.serverUrl);
    const QString host = url.host().isEmpty() ? result.serverUrl : url.host();
    showTransientNotice(l10n::trArgs(
        QStringLiteral("rivovur_account_replaced"),
        {{QStringLiteral("username"), *result.displacedUsername}, {QStringLiteral("host"), host}}));
}

// Placeholder of a view that is not built yet, in the theme's colours.
QWidget* placeholderPane(const QString& objectName, const QString& text) {
    // Made without a parent, so the caller has to place it in a layout or a panel that takes it
    // over.
    auto* label = new QLabel(text);
    label->setObjectName(objectName);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setFont(appFont(14));
    followTextColour(label, &AppColors::textSecondary);
    return label;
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

// The server a join or a provisioning just before this screen left to be opened first, and the
// join's channel; both hand-overs are taken, so the next screen starts as usual.
std::optional<QString> takeFirstServer(HomeState& state) {
    const std::optional<PendingJoin::Joined> joined = PendingJoin::takeJoined();
    const std::optional<QString> hosted = PendingHostedServer::take();
    // A join wins over a provisioned server. Without a join the provisioned one is returned, which
    // may be none as well.
    if (!joined)
        return hosted;
    // Written to the state before the first server load starts, so the channel is known by the
    // time the server opens.
    if (joined->channelId)
        state.update([&](HomeStateData& data) { data.linkedChannelId = joined->channelId; });
    return joined->serverId;
}

} // namespace

// The state comes first, because nearly everything built here holds a reference to it or to an
// object that does. Members are initialised in the order of their declaration, so _state has to
// stay declared ahead of _lastView. The frame is built after the services it connects to, and the
// server load starts last, when there is a complete screen to show its result.
HomeScreen::HomeScreen(HomeServices services, std::optional<RuntimeServices> runtime, QWidget* parent)
    : QWidget(parent)
    , _services(std::move(services))
    , _state(std::make_unique<HomeState>(AppModeController::isRivovur()))
    , _lastView(std::make_unique<LastViewStore>(*_state, _services.preferences)) {
    setObjectName(QStringLiteral("home_screen"));
    // Files dragged onto the window go to the conversation on screen.
    new WindowDropTarget(this);
    // A sign-in passed in by the caller is kept; otherwise an expired self-hosted session is
    // renewed through this screen's login dialog.
    if (!_services.rivovurSignIn)
        _services.rivovurSignIn = [this](RivovurBookmark bookmark) {
            return signInAgain(std::move(bookmark));
        };
    // Each of these takes the ones before it by reference: the chooser serves the connection, and
    // both serve the restore. Another order would pass on a null pointer.
    _chooser = std::make_unique<ChannelChooser>(*_state, _services, *_lastView);
    _connection = std::make_unique<CommunityConnection>(*_state, _services, *_lastView, *_chooser);
    _restore = std::make_unique<LastViewRestore>(*_state, _services, *_lastView, *_connection, *_chooser);
    ServerListSnapshot lastLoaded(_services.preferences);
    // Self-hosted mode keeps its servers on this machine: its list is in before the first frame.
    _restore->showSavedServerSkeleton(
        AppModeController::isRivovur()
            ? QList<Server>()
            : lastLoaded.read(_services.tokens.currentUserId().value_or(QString())));
    // The saved list belongs to one account, so the sign-out clears it.
    lastLoaded.forgetOnSignOut(_services.tokens, this);
    _serverList = std::make_unique<ServerListController>(*_state, _services, *_connection, *_restore);
    _lifecycle = std::make_unique<HomeLifecycle>(*_state, _services.voice, Clock::instance());
    if (runtime)
        _runtime = std::make_unique<SignedInRuntime>(*_state, _services, *_serverList, *_connection,
                                                     *_restore, *_lastView, *_lifecycle, *runtime);
    // The connection reloads through loadServers() of this screen and so takes the same route as
    // the other reloads, with the runtime or without.
    _connection->setServerListLoader(
        [this](std::optional<QString> serverId) { return loadServers(std::move(serverId)); });

    // Everything in this block needs the app-wide runtime. Without one there is no marble world
    // object either, so later code checks _worldGame before using it.
    if (_runtime) {
        connectRuntimeNotices();
        _worldGame = std::make_unique<MarbleWorldHome>(this);
        // A result card's way into the game: the open voice room switches to the world view,
        // which is kept as the user's choice for the next room too.
        MarbleWorldHome::worldOpener() = [this] {
            voice_view_mode::requestMarbleWorld(_services.preferences);
            return _services.voice.isConnected();
        };
        connect(&_runtime->listeners(), &ShellEventListeners::roundResultReceived, _worldGame.get(),
                &MarbleWorldHome::onEvent);
        connect(&_runtime->push(), &PushOpenRouter::roundResultsRequested, _worldGame.get(),
                &MarbleWorldHome::openNotified);
    }
    // From here a change of the state runs refresh(), which uses _frame and _rail without a null
    // check. Nothing may change the state between this line and the end of buildFrame().
    connect(_state.get(), &HomeState::changed, this, &HomeScreen::refresh);
    // The account corner wears the hat the user puts on, and the one their roles grant.
    connect(&RewardsState::instance(), &RewardsState::wornHatChanged, this,
            &HomeScreen::refreshAccountCorner);
    connect(&ServerProviders::instance().myMember(), &ProviderBase::changed, this,
            &HomeScreen::refreshAccountCorner);
    connect(_lifecycle.get(), &HomeLifecycle::refreshDue, this, [this] {
        // The runtime's own resume refresh tells the app's views.
        if (!_runtime)
            AppResumeRefresh::notifyAppResumed();
        spawn(_serverList->refreshServers(), this, QStringLiteral("refreshing servers"));
        if (_worldGame)
            _worldGame->refresh();
    });
    connect(&AppModeController::instance(), &AppModeController::notifiedModeChanged, this,
            [this] { _connection->onAppModeSwitched(); });
    connect(_serverList.get(), &ServerListController::connectServerPromptDue, this,
            [this] { spawn(openConnectServerDialog(), this, QStringLiteral("connecting a server")); });
    // Both caches live longer than this screen and hold data of the signed-in account, so they are
    // tied to the token manager's sign-out.
    ChannelSnapshotCache::instance().clearOnSignOut(_services.tokens, this);
    forgetSessionCachesOnSignOut(_services.tokens, this);
    _actions = std::make_unique<LeftPanelActions>(
        *_state, _services, *_lastView, ReadStateService::instance(),
        [this](QString current, QString target) { return askToSwitchVoiceRoom(this, current, target); });

    _dialogs = std::make_unique<ShellDialogs>(
        *this, *_state, _services, *_connection,
        [this](std::optional<QString> id) { return loadServers(std::move(id)); });
    // Reads the servers through a function, so it sees the list as it is when asked and not the
    // one of construction time.
    auto* sparks = new SparksShell(*this, [this] { return _state->data().servers; });
    connect(_dialogs.get(), &ShellDialogs::serverSparksRequested, sparks, &SparksShell::openServerSparks);
    connect(_dialogs.get(), &ShellDialogs::serverSettingsRequested, this, &HomeScreen::openServerSettings);
    if (_runtime) {
        connect(&_runtime->listeners(), &ShellEventListeners::sparksGiftReceived, sparks,
                &SparksShell::showGiftEvent);
        connect(&_runtime->push(), &PushOpenRouter::sparksWalletRequested, sparks,
                &SparksShell::openServerSparks);
    }
    // Built before the frame, whose view callbacks ask it for a draft, but started further down,
    // when the frame exists.
    _shareIntake = std::make_unique<ShareIntake>(*this, *_state, _services, *_connection, *_lastView,
                                                 PendingShareInbox::instance());
    attachVoice();
    buildFrame();
    // Connected only now, because buildFrame() creates _dmCalls. It is also the context of the
    // connection, so no call is opened on it after its end.
    if (_runtime)
        connect(&_runtime->push(), &PushOpenRouter::callOpenRequested, _dmCalls,
                [this](const QString& conversationId, bool accept) {
                    spawn(_dmCalls->openCallFromPush(conversationId, accept), _dmCalls,
                          QStringLiteral("opening a call from a notification"));
                });
    // The shared pointer is kept in a member because the destructor unregisters with the same one.
    _emojiSettingsOpener =
        std::make_shared<const std::function<void()>>([this] { openSettingsDialog(SettingsTab::emojis); });
    EmojiSettingsLauncher::registerOpener(_emojiSettingsOpener);
    SettingsSeams::instance().sparksTab = [](std::function<void()> openForge) {
        return new MySparksTab(std::move(openForge));
    };
    new RewardsHome(this, [this] { openSettingsDialog(SettingsTab::rewards); });
    installEmojiSettingsPages();
    installForgeScreens();
    installE2eeScreens();
    installStaffScreens();
    installBotScreens();
    installBotDeveloperScreen();
    installModerationScreens();
    installRoleScreens();
    _shareIntake->start();
    // The core's health is not part of the home state, so its changes need a connection of their
    // own to reach refresh().
    connect(&CoreHealth::instance().state(), &ObservableValueBase::changed, this, &HomeScreen::refresh);
    // The first fill of the widgets, done by hand because the state may not change again until the
    // load reports something.
    refresh();

    _lifecycle->start(this);
    // Taken just before the load: this may write the linked channel into the state, which already
    // runs refresh() on the finished frame.
    const std::optional<QString> firstServer = takeFirstServer(*_state);
    if (_runtime) {
        // The runtime runs the first server load itself and follows it with its own work. Without
        // a runtime the list controller is asked directly.
        _runtime->start(firstServer);
        _worldGame->refresh();
    } else {
        spawn(_serverList->loadServers(firstServer), this, QStringLiteral("loading servers"));
    }
}

// Builds the root page stack with the home screen on it. The services are a copy of the
// process-wide set, and the runtime services are made for the same voice object. The caller takes
// over the returned navigator.
Navigator* signedInHome() {
    HomeServices services = HomeServices::process();
    auto* pages = new Navigator;
    pages->push(new HomeScreen(services, RuntimeServices::process(services.voice)));
    return pages;
}

HomeScreen::~HomeScreen() {
    EmojiSettingsLauncher::unregister(_emojiSettingsOpener);
    // The opener is a global function that captured this screen, so it is emptied before the
    // screen goes. It was set only along with _worldGame, hence the condition.
    if (_worldGame)
        MarbleWorldHome::worldOpener() = nullptr;
    // Ended in the body of the destructor, while the state and the services it refers to still
    // exist.
    if (_runtime)
        _runtime->stop();
    _services.voice.disconnectVoice();
}

// The voice session follows this screen: it joins with the user's avatar, shows its changes here
// and joins the channel a moderator moves the user to.
void HomeScreen::attachVoice() {
    // Created before the hooks, because hotKeysDue uses it.
    _keys = new HomeKeyInput(_services.voice, this);
    HomeVoiceHooks hooks;
    hooks.ownAvatarUrl = [this] {
        const HomeStateData& data = _state->data();
        // An avatar set for voice goes before the account's own one.
        return data.voiceAvatarUrl ? data.voiceAvatarUrl : data.avatarUrl;
    };
    hooks.changed = [this] {
        // Noted at once for each change, while the refresh below is put off and merged.
        RewardMoments::noteVoiceState(_services.voice.inCall(), _services.voice.isConnected());
        // A burst of voice changes leads to one refresh: the first sets the flag and queues the
        // call, and the others find the flag set. It is cleared before refresh() so that a change
        // during the refresh queues a new one. With this screen as context, a call still queued is
        // dropped when the screen goes.
        if (!_voiceRefreshDue) {
            _voiceRefreshDue = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    _voiceRefreshDue = false;
                    refresh();
                },
                Qt::QueuedConnection);
        }
    };
    hooks.moveRequested = [this](const QString& channelId) {
        spawn(joinMovedVoiceChannel(channelId), this, QStringLiteral("following a voice move"));
    };
    hooks.hotKeysDue = [this] {
        spawn(_keys->updatePttHotKeyRegistration(), _keys, QStringLiteral("registering the voice keys"));
    };
    // Attached before the keys are loaded, so a request to register them reaches this screen.
    _services.voice.attachView(this, std::move(hooks));
    spawn(_keys->loadPttKeyId(), _keys, QStringLiteral("loading the push-to-talk key"));
    spawn(_keys->loadMuteDeafenKeys(), _keys, QStringLiteral("loading the mute and deafen keys"));
}

void HomeScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A window is shown again after each hiding; the work below belongs to the first time alone.
    if (std::exchange(_shownOnce, true))
        return;
    // The first join does not wait for the list of microphones. Without a native engine the
    // listing could only fail, and one still waiting for its reply when the process ends is lost.
    // It starts once the screen is painted: the listing takes the interface thread a while, which
    // would hold back the first frame.
    if (rtcweave::WebRTC::hasEngine())
        afterNextFrame(
            this, [this] { spawn(VoicePrewarm::warm(), this, QStringLiteral("listing the audio inputs")); });
}

QCoro::Task<> HomeScreen::joinMovedVoiceChannel(QString channelId) {
    StillShown shown(this);
    // The move names just an id, while joining needs the whole channel. If the channel cannot be
    // loaded, the user stays where they are.
    const std::optional<Channel> channel = co_await _services.channels.getChannel(channelId);
    if (shown && channel)
        _services.voice.connectVoice(channel->toJson());
}

// What the app-wide work asks the user: a removal from the open server, the guest's upgrade.
void HomeScreen::connectRuntimeNotices() {
    connect(&_runtime->listeners(), &ShellEventListeners::removedFromSelectedServer, this,
            [this](const QString& reason, const QString& banReason) {
                spawn(KickedBannedDialog::inform(this, reason, banReason), this,
                      QStringLiteral("telling of the removal from a server"));
            });
    connect(&_runtime->identity(), &OwnIdentity::guestUpgradeBannerDue, this,
            &HomeScreen::showGuestUpgradeBanner);
    connect(&_runtime->identity(), &OwnIdentity::guestUpgradeBannerDismissDue, this,
            [this] { delete _guestBanner; });
}

// Removes a banner still shown before adding another, so there is never more than one. The cast
// relies on buildFrame() having installed a QVBoxLayout; index 0 puts the banner above the frame.
void HomeScreen::showGuestUpgradeBanner() {
    delete _guestBanner;
    _guestBanner = new GuestUpgradeBanner;
    connect(_guestBanner, &GuestUpgradeBanner::upgradeRequested, this, &HomeScreen::openUpgradeAccountDialog);
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, _guestBanner);
}

void HomeScreen::openUpgradeAccountDialog() {
    // The outcome is not needed: an upgraded guest's banner goes when the session stops being a guest's.
    spawn<std::optional<bool>>(showUpgradeAccountDialog(this), this,
                               QStringLiteral("upgrading the guest account"), [](std::optional<bool>) {});
}

// Builds from the inside out: the rail and the account corner go into the left panel, and the left
// panel and the centre into the frame. The connections follow once the widgets exist, because the
// app bar and the start drawer are reached through the frame.
void HomeScreen::buildFrame() {
    _rail = new ServerRail(ReadStateService::instance());
    _account = new AccountCorner;
    _leftPanel = new LeftPanel(_rail, _account);
    buildCentre();
    _frame = new HomeFrame(_leftPanel, _centre, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_frame);

    // On a narrow window the left panel is a drawer over the centre, so a selection closes it to
    // reveal what was chosen.
    connect(_actions.get(), &LeftPanelActions::selectionRevealed, _frame,
            [this] { _frame->startDrawer().close(); });
    connect(_account, &AccountCorner::statusRequested, this, &HomeScreen::openStatusMenu);
    connect(_account, &AccountCorner::upgradeRequested, this, &HomeScreen::openUpgradeAccountDialog);
    connect(_account, &AccountCorner::settingsRequested, this, [this] { openSettingsDialog(); });
    connect(_account, &AccountCorner::hatRequested, this,
            [this] { spawn(openHatPicker(), this, QStringLiteral("choosing a hat")); });
    connectRail();
    // The runtime counts the selected community's messages itself while its channel list is
    // off screen.
    const auto layoutToState = [this] {
        // Compared first, because updating the state runs a whole refresh(). The layout signals
        // may arrive without either value having changed.
        const bool narrow = _frame->isNarrow();
        const bool drawerOpen = _frame->startDrawer().isOpen();
        if (_state->data().narrowLayout != narrow || _state->data().leftDrawerOpen != drawerOpen)
            _state->update([&](HomeStateData& data) {
                data.narrowLayout = narrow;
                data.leftDrawerOpen = drawerOpen;
            });
    };
    connect(_frame, &HomeFrame::narrowChanged, this, layoutToState);
    connect(&_frame->startDrawer(), &SlideDrawer::opened, this, layoutToState);
    connect(&_frame->startDrawer(), &SlideDrawer::closed, this, layoutToState);
    HomeAppBar& bar = _frame->appBar();
    connect(&bar, &HomeAppBar::threadsRequested, this,
            [this] { showSidePanelExclusively([](HomeStateData& data) { data.showThreadsPanel = true; }); });
    connect(&bar, &HomeAppBar::pinnedRequested, this,
            [this] { showSidePanelExclusively([](HomeStateData& data) { data.showPinnedPanel = true; }); });
    connect(&bar, &HomeAppBar::searchRequested, this, [this] {
        // The panel needs the server's channels, which the toggle loads first.
        spawn(_centreActions->toggleSearch(), this, QStringLiteral("opening the search"));
        _frame->openEndDrawer();
    });
    // The focus is taken from a text field first, then all three list panels are switched off,
    // which leaves the end drawer to the members or to whatever sidePanelFor() picks for the
    // channel.
    connect(&bar, &HomeAppBar::membersRequested, this, [this] {
        if (QWidget* focused = QApplication::focusWidget())
            focused->clearFocus();
        showSidePanelExclusively([](HomeStateData&) {});
    });
}

void HomeScreen::openStatusMenu() {
    auto* menu = new StatusMenu(
        _state->data().currentStatus,
        [this](const QString& status) {
            // With a runtime the choice goes through it. Without one the three fields are set here
            // together: a status chosen by hand is both the chosen and the shown one, and it ends
            // an automatic away.
            if (_runtime) {
                _runtime->chooseStatus(status);
                return;
            }
            _state->update([&](HomeStateData& data) {
                data.chosenStatus = status;
                data.currentStatus = status;
                data.autoAway = false;
            });
        },
        this);
    // The menu is not kept anywhere, so closing it has to free it.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->placeOver(window());
    menu->show();
}

// A change made there reloads the rail, which then shows the new name, icon and clan tag.
void HomeScreen::openServerSettings(const Server& server) {
    // The callback is held by the settings screen and may run after this one is gone, so it
    // carries a guarded pointer instead of `this`.
    QPointer<HomeScreen> self(this);
    ServerSettingsScreen::open(this, server, [self] {
        if (self)
            spawn(self->_serverList->refreshServers(), self, QStringLiteral("refreshing servers"));
    });
}

// Opens the settings on the given tab, or on the default one. The values are copied from the state
// now, and changes come back through callbacks, each of which checks that this screen still
// exists.
void HomeScreen::openSettingsDialog(std::optional<SettingsTab> initialTab) {
    const HomeStateData& data = _state->data();
    QPointer<HomeScreen> home(this);
    SettingsScreenArgs args;
    args.avatarUrl = data.avatarUrl;
    if (data.selectedServer)
        args.selectedServerId = data.selectedServer->id;
    args.initialTab = initialTab;
    args.onLanguageChanged = [home] {
        if (home)
            home->refresh();
    };
    // The account corner and the voice sidebar show the new name and avatar at once.
    args.onProfileChanged = [home](const QString& name, const std::optional<QString>& avatarUrl) {
        if (!home)
            return;
        home->_state->update([&](HomeStateData& state) {
            state.username = name;
            state.avatarUrl = avatarUrl;
        });
    };
    args.onRemoveServer = [home](const QString& serverId) {
        if (home)
            home->removeServer(serverId);
    };
    // The interface may be backed by something other than a VoiceSession, and then the voice
    // callbacks stay empty. This assignment replaces the whole group, so it has to come before the
    // key callbacks set below, which would otherwise be lost.
    if (auto* session = dynamic_cast<VoiceSession*>(&_services.voice))
        args.voice = voiceSettingsCallbacks(*session);
    // A key assigned or cleared: this screen reads the keys again and registers them.
    QPointer<HomeKeyInput> keys(_keys);
    args.voice.onPttKeyChanged = [keys](std::optional<qint64>) {
        if (keys)
            spawn(keys->loadPttKeyId(), keys, QStringLiteral("reloading the push-to-talk key"));
    };
    // One handler serves both keys, since loadMuteDeafenKeys() reads the two together.
    args.voice.onMuteKeyChanged = args.voice.onDeafenKeyChanged = [keys](std::optional<qint64>) {
        if (keys)
            spawn(keys->loadMuteDeafenKeys(), keys, QStringLiteral("reloading the mute and deafen keys"));
    };
    SettingsScreen::open(this, std::move(args));
}

// Self-hosted members pick their hat on the server; in core mode the hats live in the settings'
// rewards, which open from there once the settings dialog exists.
QCoro::Task<> HomeScreen::openHatPicker() {
    if (!AppModeController::isRivovur() || !_state->data().selectedServer)
        co_return;
    StillShown shown(this);
    // The hat is read from the server's own member entry. If that fails, no picker opens, as there
    // would be nothing to mark as worn.
    const std::optional<Member> me = co_await _services.servers.getMemberMe();
    if (!shown || !me)
        co_return;
    co_await showWearHatPicker(this, *me,
                               [this](std::optional<QString> hatId) { return wearHat(std::move(hatId)); });
}

// None takes the hat off; the member rows are loaded again whatever the answer.
QCoro::Task<> HomeScreen::wearHat(std::optional<QString> hatId) {
    StillShown shown(this);
    Json fields = Json::object();
    // Taking the hat off is sent as an empty string, so the field is present in both cases.
    fields["worn_hat_id"] = hatId.value_or(QString());
    auto patching = _services.servers.patchMemberMe(std::move(fields));
    co_await patching;
    // The answer is not looked at: reloading shows what the server really holds. Just a runtime
    // has the listeners that do it.
    if (shown && _runtime)
        _runtime->listeners().reloadMemberRows();
}

void HomeScreen::connectRail() {
    connect(_rail, &ServerRail::homeRequested, _actions.get(), &LeftPanelActions::goHome);
    connect(_rail, &ServerRail::discoverRequested, _actions.get(), &LeftPanelActions::openDiscover);
    connect(_rail, &ServerRail::serverActivated, this, [this](const Server& server) {
        spawn(_connection->openServer(server), this, QStringLiteral("opening a server"));
    });
    // Self-hosted mode connects to a server by its address, core mode offers the menu for creating
    // or joining one.
    connect(_rail, &ServerRail::addServerRequested, this, [this] {
        if (AppModeController::isRivovur())
            spawn(openConnectServerDialog(), this, QStringLiteral("connecting a server"));
        else
            _dialogs->openAddServerMenu();
    });
    connect(_rail, &ServerRail::serverMenuRequested, this,
            [this](const Server& server, QPoint) { _dialogs->openServerMenu(server); });
    _rail->setVoiceChipFactory([](const TileVoiceActivity& activity, QWidget* shown) -> QWidget* {
        return VoiceActivityChip::showing(activity.presenceByChannel, activity.channelNames, shown);
    });
    // Gets a way to load the list again besides the server service and the notice, and belongs to
    // this screen through its parent.
    auto* reorder = new ServerRailReorder(
        *_state, _services.servers, _services.notice, [this] { return _serverList->loadServers(); }, this);
    connect(_rail, &ServerRail::serversReordered, reorder, &ServerRailReorder::apply);
}

// The three side panels exclude each other: `choose` turns one on (or none, for the members).
void HomeScreen::showSidePanelExclusively(const std::function<void(HomeStateData&)>& choose) {
    _state->update([&](HomeStateData& data) {
        // All three are cleared before `choose` runs, so its panel is the one left on. It is a
        // single update, so refresh() never sees two panels or a moment without one.
        data.showSearch = data.showThreadsPanel = data.showPinnedPanel = false;
        choose(data);
    });
    _frame->openEndDrawer();
}

// Brings the window in line with the state and with what lives outside it: voice, core health and
// sign-in. It runs on each state change and has to stay cheap, so the page and panel steps compare
// keys and rebuild only on a difference. Inside it the state should not be changed directly, as
// that would start another refresh() within this one.
void HomeScreen::refresh() {
    // Done before the early return below, so that a call is kept up to date while the loading page
    // covers the rest.
    if (_dmCalls)
        _dmCalls->refresh();
    const bool selfHosted = AppModeController::isRivovur();
    const bool coreDown = coreUnreachable();
    // While the loading page is up, the parts behind it are left as they are. They catch up with
    // the first refresh after it goes.
    if (refreshLoadingPage(coreDown))
        return;
    refreshRail(selfHosted);
    refreshAccountCorner();
    refreshLeftPanel(coreDown);
    refreshSidePanel();
    refreshAppBar();
    _frame->setSyncing(_state->data().syncing);

    refreshChannelColumn();
    // The check may change the state and so cause another refresh(). It is therefore put off until
    // the next frame, and the flag merges all refreshes up to then into one check.
    if (!_parentNameCheckDue) {
        _parentNameCheckDue = true;
        afterNextFrame(this, [this] {
            _parentNameCheckDue = false;
            resolveThreadParentName();
        });
    }
}

// A thread's title in the app bar and its header name the parent channel, once fetched.
void HomeScreen::resolveThreadParentName() {
    const HomeStateData& data = _state->data();
    const std::optional<QString> parentId =
        data.selectedChannel ? data.selectedChannel->parentChannelId : std::nullopt;
    // Not a thread: the name of the previous parent is removed, and the note of what was asked is
    // cleared so that going back to a thread asks again. The state is updated only if there was a
    // name, which keeps this from refreshing in a circle.
    if (!parentId) {
        _parentNameAsked.clear();
        if (data.parentChannelName)
            _state->update([](HomeStateData& changed) { changed.parentChannelName.reset(); });
        return;
    }
    if (data.parentChannelName || _parentNameAsked == *parentId)
        return;
    // Noted before the request starts. The refreshes that come while the answer is pending find
    // the same id and do not ask a second time.
    _parentNameAsked = *parentId;
    spawn(fetchThreadParentName(*parentId), this, QStringLiteral("fetching a thread's parent channel"));
}

QCoro::Task<> HomeScreen::fetchThreadParentName(QString parentId) {
    StillShown shown(this);
    const std::optional<Channel> parent = co_await _services.channels.getChannel(parentId);
    if (!shown)
        co_return;
    // The selection may have moved during the wait. With the thread of parent A left for a plain
    // channel, the answer for A no longer fits and is dropped.
    const std::optional<Channel>& selected = _state->data().selectedChannel;
    if (parent && selected && selected->parentChannelId == parentId)
        _state->update([&](HomeStateData& data) { data.parentChannelName = parent->name; });
}

// Puts together what the centre pane needs and then builds it. The options have to be complete
// before the pane is constructed from them, so buildDmCalls(), which adds the call button's
// handler, comes before that.
void HomeScreen::buildCentre() {
    CentreSession session;
    // The mode and the user are read once, for the life of the screen. Guest status and bot
    // support are functions, since they can change while it is open.
    session.selfHosted = AppModeController::isRivovur();
    session.isGuest = [this] { return _services.tokens.isGuest(); };
    session.botsEnabled = [this] { return _services.endpoints.botsEnabled(); };
    session.userId = _services.tokens.currentUserId();
    _centreActions = std::make_unique<CentreActions>(*_state, _services.channels, *_lastView, session);
    CentrePaneOptions options;
    options.selfHosted = session.selfHosted;
    // Holds the plain pointer of the object in _centreActions, which must therefore not be
    // replaced while the centre pane exists.
    options.canManageThread = [actions = _centreActions.get()](const Channel& thread) {
        return actions->canManageThread(thread);
    };
    options.discoverTabKeys = [actions = _centreActions.get()] { return actions->discoverTabKeys(); };
    // This inner `session` is the voice session and hides the CentreSession above. With another
    // voice implementation the option stays unset and no voice room is built.
    if (auto* session = dynamic_cast<VoiceSession*>(&_services.voice))
        options.voiceRoom = [this, session](const Channel& channel, QWidget* chatToggle) {
            // The channel list is created only when a server's column is first shown, so its
            // presence may be missing here. The sources are put together for each room, not once
            // for all.
            const HomeVoiceRoomSources sources{*session, _channelList ? &_channelList->voice() : nullptr,
                                               [this] { return _state->data().voiceDisplayNames; },
                                               _services.tokens.currentUserId()};
            return makeHomeVoiceRoom(sources, channel, chatToggle);
        };
    buildDmCalls(options);
    // A conversation shown: its call state, and its header's way to the partner's profile.
    options.conversationViewBuilt = [this](DmView& view) {
        // A share handed over lands in the composer of the view built for it.
        if (const std::optional<PendingShare> share = _shareIntake ? _shareIntake->draft() : std::nullopt)
            view.seedSharedDraft(*share);
        // The call state goes to the current view, which this one becomes once it is placed.
        QMetaObject::invokeMethod(
            &view, [calls = _dmCalls] { calls->refresh(); }, Qt::QueuedConnection);
        connect(&view, &DmView::partnerProfileRequested, this,
                [this](const QString& userId, const Json& profile) {
                    UserProfileRequest request;
                    request.initialProfile = profile;
                    request.userId = userId;
                    showUserProfile(this, std::move(request));
                });
    };
    _centre = new CentrePane(*_state, options);
    connectCentreActions(*_centre, *_centreActions);
    _hosting = new SuspendedHosting(*_state, HostingCalls::process(), Clock::instance(), this);
    connectSuspendedHosting(*_centre, *_hosting);
    const auto followCore = [this] { _centre->setCoreHealth(CoreHealth::instance().state().value()); };
    // The signal tells of later changes alone, so the present health is handed over once by hand.
    followCore();
    connect(&CoreHealth::instance().state(), &ObservableValueBase::changed, _centre, followCore);
    connectCentrePanes();
}

// Direct-message calls: the incoming card over the screen and the conversation's call buttons.
void HomeScreen::buildDmCalls(CentrePaneOptions& options) {
    HomeDmCalls::Hooks hooks;
    // _dmCalls is created before the centre pane, hence the null check. A view that is no
    // conversation gives null too, through the cast.
    hooks.currentView = [this] { return _centre ? qobject_cast<DmView*>(_centre->currentView()) : nullptr; };
    // A call belongs to no server: the home view opens with the call's conversation.
    hooks.openConversation = [this](const Conversation& conversation) {
        // The order matters: the home view is opened first, then the conversation is chosen in it.
        _actions->goHome();
        _actions->chooseConversation(conversation.toJson());
    };
    hooks.ownAvatarUrl = [this] {
        const HomeStateData& data = _state->data();
        return data.voiceAvatarUrl ? data.voiceAvatarUrl : data.avatarUrl;
    };
    // The cast gives null when the voice service is no VoiceSession, and the object is created all
    // the same.
    _dmCalls = new HomeDmCalls(*_state, dynamic_cast<VoiceSession*>(&_services.voice),
                               DmCallService::instance(), DMService::instance(), this, std::move(hooks));
    options.startDmCall = [this](const Conversation& conversation, bool video) {
        spawn(_dmCalls->startCall(conversation, video), _dmCalls, QStringLiteral("starting a call"));
    };
}

void HomeScreen::connectCentrePanes() {
    connect(_centre, &CentrePane::coreRetryRequested, this, &HomeScreen::probeCore);
    connect(
        _centre, &CentrePane::inviteRequested, this,
        [this](const Server& server, const QString& channelId) { _dialogs->openInvite(server, channelId); });
    connect(_centre, &CentrePane::serverRetryRequested, this, &HomeScreen::retryServer);
    connect(_centre, &CentrePane::channelsRetryRequested, this, [this] {
        // Set before the load starts, so the pane goes from the failure to the loading view at
        // once and the old failure does not stay up during the new attempt.
        _state->update([](HomeStateData& data) {
            data.channelsLoading = true;
            data.channelsLoadFailed = false;
        });
        spawn(_chooser->applyChannelForCurrentServer(), this, QStringLiteral("loading channels"));
    });
    connect(_centre, &CentrePane::removeServerRequested, this, &HomeScreen::removeServer);
    connect(_centre, &CentrePane::botDeveloperRequested, this,
            [this] { openSettingsDialog(SettingsTab::bots); });
    // Reloaded with the server selected, which leaves the discover view.
    connect(_centre, &CentrePane::serverJoined, this, [this](const QString& serverId) {
        spawn(loadServers(serverId), this, QStringLiteral("opening a joined server"));
    });
    connect(_centre, &CentrePane::friendConversationOpened, this,
            [this](const Json& conversation) { _actions->chooseConversation(conversation); });
    connect(_centre, &CentrePane::authorProfileRequested, this,
            [this](const Json& profile, const QString& authorId, bool authorIsBot) {
                UserProfileRequest request;
                // The row may carry no profile at all. An empty object keeps the reads that follow
                // valid.
                request.initialProfile = profile.is_object() ? profile : Json::object();
                request.userId = authorId;
                // Either bit is enough. The mask keeps the two and drops all others, so the result
                // is zero only if the user has neither.
                const bool canManageServer = (_state->data().myPermissions &
                                              (permission::administrator | permission::manageServer)) != 0;
                request.bot = botCardFor(authorId, canManageServer, authorIsBot);
                request.hatId = resolveHatFromProfile(request.initialProfile);
                request.inCommunity = true;
                request.moderation = currentModeration;
                showUserProfile(this, std::move(request));
            });
    connect(_centre, &CentrePane::selectFirstServerRequested, this,
            [this] { spawn(_connection->selectFirstServer(), this, QStringLiteral("selecting a server")); });
    // A guest's tenth message asks once for an account.
    connect(_centre, &CentrePane::chatViewCreated, this, [this](ChatView* view, MessageInput* composer) {
        connect(&view->sendPipeline(), &ChatSendPipeline::guestUpgradePromptRequested, this,
                &HomeScreen::openUpgradeAccountDialog);
        // A share handed over lands in the composer of the view built for it: its text, its
        // files, and the forwarded mark on what goes out next.
        if (const std::optional<PendingShare>& share = _shareIntake->draft(); share && composer) {
            if (!share->text.isEmpty())
                composer->field()->insertPlainText(share->text);
            view->attachments().stageShared(share->attachments);
            if (share->forwarded)
                view->sendPipeline().markNextSendForwarded();
        }
        // A bot command picked on a profile goes into the channel's composer.
        QPointer<MessageInput> input(composer);
        // The seam is global and is replaced with each new chat view, so a command goes to the
        // newest composer. The guarded pointer makes it do nothing once that composer is gone, or
        // if the view never had one.
        PeopleDialogSeams::instance().insertIntoComposer = [input](QString text) {
            if (!input)
                return;
            // Replaces the whole text, unlike a share, which is inserted into it.
            input->field()->setText(text);
            input->field()->setFocus();
        };
    });
    // The empty server's pane asks the open server's column, which owns the channel actions.
    connect(_centre, &CentrePane::createChannelRequested, this, [this](const QString& serverId) {
        // The column may still hold another server's inputs, or not exist yet. The ids are
        // compared so that the channel cannot be created on the wrong server.
        if (_channelColumn && _channelList->inputs().server.id == serverId)
            _channelColumn->actions().createChannel();
    });
    connect(_centre, &CentrePane::connectServerRequested, this,
            [this] { spawn(openConnectServerDialog(), this, QStringLiteral("connecting a server")); });
    // The mode switch replaces this screen: nothing of it may run the leaving.
    connect(_centre, &CentrePane::leaveSelfHostedRequested, this,
            [] { spawn(leaveRivovur(), nullptr, QStringLiteral("leaving self-hosted mode")); });
}

// The column of the selected server, kept while servers change so that it paints each one at
// once from its snapshot.
ChannelListView* HomeScreen::channelColumn() {
    if (_channelColumn)
        return _channelColumn;
    const ChannelListServices services = ChannelListServices::process();
    ChannelListInputs inputs;
    inputs.server = *_state->data().selectedServer;
    _channelList = std::make_unique<ChannelListController>(inputs, services);
    _channelColumn = new ChannelListView(*_channelList, services);
    connect(_channelColumn, &ChannelListView::channelSelected, this, [this](const Channel& channel) {
        spawn(_actions->selectChannel(channel), this, QStringLiteral("selecting a channel"));
    });
    // The same selection with the flag set, which opens the chat of a voice channel.
    connect(_channelColumn, &ChannelListView::openChannelChat, this, [this](const Channel& channel) {
        spawn(_actions->selectChannel(channel, true), this, QStringLiteral("opening a voice chat"));
    });
    connect(_channelColumn, &ChannelListView::watchShareRequested, this,
            [this](const Channel& channel, const QString& userId) {
                // The wish to watch is left with the voice service before the selection starts the
                // join, so that it is there when the room connects.
                _services.voice.requestWatchAfterJoin(userId);
                spawn(_actions->selectChannel(channel), this, QStringLiteral("joining to watch a share"));
            });
    if (auto* session = dynamic_cast<VoiceSession*>(&_services.voice)) {
        // The session is the context object here, so these two connections end with it as well as
        // with the column.
        connect(_channelColumn, &ChannelListView::watchMemberShare, session,
                [this, session](const QString& identity) {
                    openScreenShareFullscreen(*session, identity, _state->data().voiceDisplayNames);
                });
        connect(_channelColumn, &ChannelListView::memberVolumeChanged, session,
                [session](const QString& userId, double volume, const QString& identity) {
                    session->setUserVolume(userId, volume, identity);
                });
    }
    connect(_channelColumn, &ChannelListView::leaveVoice, this,
            [this] { _services.voice.leaveVoiceByUser(); });
    connect(_channelColumn, &ChannelListView::toggleMic, this, [this] { _services.voice.toggleMicByUser(); });
    connect(_channelColumn, &ChannelListView::toggleDeafen, this,
            [this] { _services.voice.toggleDeafenByUser(); });
    connect(_channelColumn, &ChannelListView::inviteRequested, this, [this] {
        // The server is read when the signal arrives. The column outlives a change of server, so a
        // value captured while connecting would become outdated.
        if (const std::optional<Server>& server = _state->data().selectedServer)
            _dialogs->openInvite(*server);
    });
    connect(_channelColumn, &ChannelListView::openServerSettings, this, [this] {
        if (const std::optional<Server>& server = _state->data().selectedServer)
            openServerSettings(*server);
    });
    connect(_channelColumn, &ChannelListView::leaveServer, this, [this] {
        if (const std::optional<QString> id = _state->selectedServerId())
            removeServer(*id);
    });
    connect(_channelList.get(), &ChannelListController::channelsChanged, this,
            &HomeScreen::onChannelsReported);
    // Who is who in the voice room, from the connected channel's presence (after a resume too).
    connect(
        &_channelList->voice(), &ChannelVoicePresence::voiceIdentitiesChanged, this,
        [this](const TextMap& identities) { _services.voice.setVoicePresenceIdentityToUserId(identities); });
    connect(_channelList.get(), &ChannelListController::permissionsChanged, this, [this](qint64 bits) {
        // The column may report the same bits again. Without the comparison each report would run
        // a full refresh().
        if (bits != _state->data().myPermissions)
            _state->update([bits](HomeStateData& data) { data.myPermissions = bits; });
    });
    // Both members are set by now, so this fills in the complete inputs, such as the selected and
    // the linked channel, before start() begins to load. The inputs given at construction held
    // just the server.
    refreshChannelColumn();
    _channelList->start();
    return _channelColumn;
}

void HomeScreen::refreshChannelColumn() {
    const HomeStateData& data = _state->data();
    refreshDmVoice();
    // Told even when no server is selected, so that a column that has left the screen learns of
    // it. The inputs below need a server.
    if (_channelList)
        _channelList->setOnScreen(channelListOnScreen(data));
    if (!_channelColumn || !data.selectedServer)
        return;
    ChannelListInputs inputs;
    inputs.server = *data.selectedServer;
    inputs.selectedChannel = data.selectedChannel;
    // The connected channel comes from the voice service and may belong to another server than the
    // one shown.
    if (const std::optional<Json> connected = _services.voice.connectedChannel())
        inputs.connectedVoiceChannelId = jsonToQString((*connected)["id"]);
    inputs.username = data.username;
    inputs.requestedChannelId = data.linkedChannelId;
    inputs.openVoiceChatIds = data.voiceChatShown;
    inputs.voiceDisplayNames = data.voiceDisplayNames;
    inputs.voiceParticipants = _services.voice.roomMembers();
    inputs.roleHatForUser = [this](const QString& userId) { return roleHatForUser(userId); };
    _channelColumn->setInputs(std::move(inputs), columnVoice());
}

// Gathers the state of the voice controls in one place, used by the channel column and by the
// panel below the direct messages, so that both show the same.
ChannelColumnVoice HomeScreen::columnVoice() const {
    const HomeStateData& data = _state->data();
    const HomeVoiceFlags flags = _services.voice.flags();
    ChannelColumnVoice voice;
    voice.connectedVoiceChannel = _services.voice.connectedChannel();
    voice.micEnabled = flags.micEnabled;
    voice.deafened = flags.deafened;
    voice.pushToTalk = flags.pushToTalk;
    voice.pttActive = flags.pttActive;
    voice.pttMuted = flags.pttMuted;
    voice.cameraEnabled = flags.cameraEnabled;
    voice.avatarUrl = data.voiceAvatarUrl ? data.voiceAvatarUrl : data.avatarUrl;
    if (const auto* session = dynamic_cast<const VoiceSession*>(&_services.voice))
        voice.userVolumes = session->userVolumes();
    return voice;
}

// The hat a member wears in the selected server, from its member list; none while that loads.
std::optional<QString> HomeScreen::roleHatForUser(const QString& userId) const {
    const HomeStateData& data = _state->data();
    // After a change of server the list can still be that of the previous one, so its server id
    // has to match before a hat is taken from it.
    if (!data.selectedServer || data.serverMembersServerId != data.selectedServer->id)
        return std::nullopt;
    for (const Member& member : data.serverMembers)
        if (member.userId == userId)
            return member.wornHat();
    return std::nullopt;
}

// The direct-message list shows the same voice controls as the channel column.
void HomeScreen::refreshDmVoice() {
    // The panel exists only once the direct message list has been built.
    if (!_dmVoice)
        return;
    const ChannelColumnVoice voice = columnVoice();
    _dmVoice->setVoice(voice);
    // The controls show only while a voice channel is connected, whichever server it belongs to.
    _dmVoice->setVisible(voice.connectedVoiceChannel.has_value());
}

// Takes over what the column's controller reports: who is in which voice channel, and that the
// channels have arrived. The report is filed under the server selected at this moment, for the
// rail's voice chips.
void HomeScreen::onChannelsReported(const QList<Channel>& channels,
                                    const QHash<QString, QList<Json>>& presence) {
    const std::optional<QString> id = _state->selectedServerId();
    _state->update([&](HomeStateData& data) {
        data.voicePresence = presence;
        if (id) {
            // With nobody in voice both entries are removed instead of stored empty. The names are
            // kept only along with a presence that uses them.
            if (presence.isEmpty()) {
                data.voicePresenceByServer.remove(*id);
                data.voiceChannelNamesByServer.remove(*id);
            } else {
                data.voicePresenceByServer.insert(*id, presence);
                QHash<QString, QString> names;
                for (const Channel& channel : channels)
                    if (channel.isVoice())
                        names.insert(channel.id, channel.name);
                data.voiceChannelNamesByServer.insert(*id, names);
            }
        }
        // An empty report does not end the loading, so a list that has not arrived yet is not
        // taken for a server without channels. For the same reason the server is marked ready only
        // with channels.
        if (!channels.isEmpty())
            data.channelsLoading = false;
    });
    if (id && !channels.isEmpty())
        ServerEntry::markReady(*id);
}

// Shows, updates or removes the page that covers everything during the first load, and returns
// whether it is up. _loadingShown has three states: empty for no page, false for the loading
// overlay, true for the pane about the unreachable core.
bool HomeScreen::refreshLoadingPage(bool coreDown) {
    const HomeStateData& data = _state->data();
    // The skeleton of the view being restored stands in for the loading page.
    if (!data.loadingServers || (data.restoringServer && !coreDown)) {
        // Tests whether a page is noted at all, not which one: the value false stands for the
        // overlay, and that has to be removed too.
        if (_loadingShown)
            _frame->setLoadingPage(nullptr);
        _loadingShown.reset();
        return false;
    }
    const CoreHealthState health = CoreHealth::instance().state().value();
    // An empty optional equals neither true nor false, so the first call goes on and builds a
    // page. Later calls with the same answer keep it and at most pass on the new health.
    if (_loadingShown == coreDown) {
        if (_loadingCorePane)
            _loadingCorePane->setHealth(health);
        return true;
    }
    _loadingShown = coreDown;
    if (!coreDown) {
        _frame->setLoadingPage(translatedLoadingOverlay(QStringLiteral("home_loading_servers"),
                                                        QStringLiteral("loading_servers")));
        return true;
    }
    auto* pane = new CoreUnreachablePane(health);
    connect(pane, &CoreUnreachablePane::retryRequested, this, &HomeScreen::probeCore);
    _loadingCorePane = pane;
    _frame->setLoadingPage(pane);
    return true;
}

// From the centre's pane or the column's: either asks the hosting question afresh.
void HomeScreen::retryServer() {
    _hosting->reset();
    spawn(_connection->retryServerReachable(), this, QStringLiteral("retrying a server"));
}

void HomeScreen::removeServer(const QString& serverId) {
    spawn(_connection->removeServerFromList(serverId), this, QStringLiteral("removing a server"));
}

void HomeScreen::probeCore() {
    spawn(retryCore(), this, QStringLiteral("retrying the core server"));
}

// While the core stays down nothing changes; once it answers, the servers load again.
QCoro::Task<> HomeScreen::retryCore() {
    StillShown shown(this);
    // Waits for the answer of the probe, and the state is read only after it.
    co_await CoreHealth::instance().probe(true);
    if (!shown || CoreHealth::instance().state().value().reachability == CoreReachability::unreachable)
        co_return;
    // Set before the load, so that the loading page takes the place of the pane about the core
    // while the servers are fetched.
    _state->update([](HomeStateData& data) { data.loadingServers = true; });
    co_await loadServers(std::nullopt);
}

// Every reload started by this screen that should have the runtime's follow-up work goes through
// here. It is no coroutine itself and just hands on the task of the one that does the loading.
QCoro::Task<> HomeScreen::loadServers(std::optional<QString> serverId) {
    return _runtime ? _runtime->loadServers(std::move(serverId))
                    : _serverList->loadServers(std::move(serverId));
}

void HomeScreen::refreshRail(bool selfHosted) {
    const HomeStateData& data = _state->data();
    ServerRailInputs inputs = railInputsOf(data, selfHosted);
    inputs.currentUserId = _services.tokens.currentUserId();
    inputs.voiceConnected = _services.voice.isConnected();
    // The own voice mark goes on the tile of the server whose voice channel the user is in: the
    // server open when that channel's room was first seen connected, as every join starts from
    // a channel of the open server.
    if (const std::optional<Json> connected = _services.voice.connectedChannel()) {
        const QString channelId = jsonToQString((*connected)["id"]);
        // With channel c1 joined while server A is open, the pair (c1, A) is stored. Opening
        // server B leaves it alone, as the channel is still c1, so the mark stays on A. A move to
        // channel c2 stores a new pair with the server open then.
        if (!_voiceServer || _voiceServer->first != channelId)
            _voiceServer = std::pair(channelId, _state->selectedServerId().value_or(QString()));
        inputs.voiceServerId = _voiceServer->second;
    } else {
        // Forgotten on leaving, so joining the same channel again notes the server afresh.
        _voiceServer.reset();
    }
    const HomeVoiceFlags flags = _services.voice.flags();
    // Filled by position: deafened, push-to-talk, its key held, its mute, microphone. Reordering
    // the fields of the target would mix them up without an error, since all of them are flags.
    inputs.ownVoice = {flags.deafened, flags.pushToTalk, flags.pttActive, flags.pttMuted, flags.micEnabled};
    inputs.voicePresenceByServer = data.voicePresenceByServer;
    inputs.voiceChannelNamesByServer = data.voiceChannelNamesByServer;
    _rail->setInputs(inputs);
}

void HomeScreen::refreshLeftPanel(bool coreDown) {
    const HomeStateData& data = _state->data();
    const LeftContent content = leftContentFor(data, AppModeController::isRivovur(), coreDown);
    // A status pane speaks of one server; another server's gets its own.
    const LeftPage page{content, content == LeftContent::channels
                                     ? QString()
                                     : _state->selectedServerId().value_or(QString())};
    // The page stays, so what the user typed or scrolled in it is kept. Just the inputs that can
    // change underneath it are passed on.
    if (_leftShown == page) {
        if (_dmList)
            _dmList->setInputs(dmListInputs());
        if (_leftCorePane)
            _leftCorePane->setHealth(CoreHealth::instance().state().value());
        if (_leftOfflinePane)
            _leftOfflinePane->setRemoveEnabled(!data.removingServers.contains(page.second));
        return;
    }
    // Noted before the page is built, so that a refresh() coming in during the build finds it
    // taken and does not build it a second time.
    _leftShown = page;
    // The second argument is true for the channel column, the one page that buildLeftContent()
    // hands out again instead of making it anew.
    _leftPanel->showPage(buildLeftContent(content), content == LeftContent::channels);
}

QWidget* HomeScreen::buildLeftContent(LeftContent content) {
    switch (content) {
    case LeftContent::checking:
        return buildCheckingPane();
    case LeftContent::nothing:
        return placeholderPane(QStringLiteral("left_panel_empty"), QString());
    case LeftContent::restoringColumn:
        // Read without a check: this content may be chosen only while a server is being restored.
        return restoringColumn(*_state->data().serverBeingRestored);
    case LeftContent::channels:
        return channelColumn();
    case LeftContent::directMessages:
        return buildDmList();
    case LeftContent::kickedBanned: {
        const QString serverId = _state->selectedServerId().value_or(QString());
        auto* notice = new SidebarKickedBannedNotice(_state->data().kickedBanned.value(serverId));
        // The id is captured by value, so the button removes the server this notice was built for,
        // even if the selection has changed.
        connect(notice, &SidebarKickedBannedNotice::removeRequested, this,
                [this, serverId] { removeServer(serverId); });
        return notice;
    }
    case LeftContent::coreUnreachable: {
        auto* pane = new CoreUnreachablePane(CoreHealth::instance().state().value());
        connect(pane, &CoreUnreachablePane::retryRequested, this, &HomeScreen::probeCore);
        _leftCorePane = pane;
        return pane;
    }
    case LeftContent::serverOffline: {
        const QString serverId = _state->selectedServerId().value_or(QString());
        auto* pane = new ServerOfflinePane(AppModeController::isRivovur());
        pane->setRemoveEnabled(!_state->data().removingServers.contains(serverId));
        connect(pane, &ServerOfflinePane::retryRequested, this, &HomeScreen::retryServer);
        connect(pane, &ServerOfflinePane::removeRequested, this,
                [this, serverId] { removeServer(serverId); });
        _leftOfflinePane = pane;
        return pane;
    }
    }
    // Each case above returns. Leaving out a default lets the compiler point to a new value that
    // has no page yet.
    return nullptr;
}

DMsSidebarInputs HomeScreen::dmListInputs() const {
    const HomeStateData& data = _state->data();
    DMsSidebarInputs inputs;
    if (data.selectedDm)
        inputs.selectedConversationId = data.selectedDm->id;
    // The friends entry is marked only when the discover view does not cover it.
    inputs.friendsSelected = data.showFriendsView && !data.showDiscover;
    inputs.friendRequestCount = FriendStore::instance().incomingCount();
    inputs.username = data.username;
    return inputs;
}

QWidget* HomeScreen::buildDmList() {
    auto* list = new DMsSidebar(dmListInputs());
    connect(list, &DMsSidebar::friendsTapped, this, [this] { _actions->openFriends(); });
    connect(list, &DMsSidebar::conversationSelected, this, [this](const Json& row) {
        // The conversation is chosen first and the unread handling for direct messages follows.
        _actions->chooseConversation(row);
        _actions->directMessagesRead();
    });
    // The list is the context, so the connection ends with it. The friend store lives on, and a
    // later list makes a connection of its own.
    connect(&FriendStore::instance(), &FriendStore::changed, list,
            [this, list] { list->setInputs(dmListInputs()); });
    auto* voice = new VoiceControlPanel;
    connect(voice, &VoiceControlPanel::toggleMic, this, [this] { _services.voice.toggleMicByUser(); });
    connect(voice, &VoiceControlPanel::toggleDeafen, this, [this] { _services.voice.toggleDeafenByUser(); });
    connect(voice, &VoiceControlPanel::leaveVoice, this, [this] { _services.voice.leaveVoiceByUser(); });
    list->setVoicePanel(voice);
    _dmList = list;
    // Has to be set before refreshDmVoice(), which returns at once without it, so the panel would
    // keep its initial look until the next refresh.
    _dmVoice = voice;
    refreshDmVoice();
    return list;
}

// Also called directly when the worn hat or the own member entry changes, which do not pass
// through the home state. It therefore reads all its inputs itself and takes none from refresh().
void HomeScreen::refreshAccountCorner() {
    const bool selfHosted = AppModeController::isRivovur();
    const bool coreDown = coreUnreachable();
    const HomeStateData& own = _state->data();
    AccountPanelInputs panel;
    panel.username = own.username;
    panel.avatarUrl = own.avatarUrl;
    panel.status = own.currentStatus;
    // Either loss is enough: the core does not answer, or its event socket is down.
    panel.connectionLost = coreDown || own.coreSocketLost;
    panel.guest = _services.tokens.isGuest();
    panel.selfHosted = selfHosted;
    const std::optional<QString> me = _services.tokens.currentUserId();
    panel.bannerUserId = me;
    // The nickname and the avatar of a community apply only while one of its servers is open. On
    // the home view the account's own values show.
    if (me && own.selectedServer)
        if (const std::optional<CommunityMemberOverlay> overlay = overlayForCurrentCommunity(*me)) {
            panel.nickname = overlay->nickname;
            // An empty address counts as no server avatar, so the account's own stays. Others are
            // resolved against the endpoint first.
            if (overlay->avatarUrl && !overlay->avatarUrl->isEmpty())
                panel.serverAvatarUrl = _services.endpoints.resolveAttachmentUrl(*overlay->avatarUrl);
        }
    // The hat the user put on wins. The one from the member entry fills in only if there is none
    // and a server is open. Both the provider's value and the member within it have to be present.
    panel.hatId = RewardsState::instance().wornHat();
    if (!panel.hatId && own.selectedServer)
        if (const auto& member = ServerProviders::instance().myMember().value(); member && *member)
            panel.hatId = (*member)->wornHat();
    _account->setPanel(std::move(panel));
}

void HomeScreen::refreshSidePanel() {
    const std::optional<SidePanelChoice> choice = sidePanelFor(_state->data());
    const QString key = choice ? choice->key : QString();
    // The key names the panel and what it is for, with an empty one for no panel. As long as it
    // stays the same the panel is kept, and only the members list takes new inputs.
    if (key == _sidePanelKey) {
        if (_membersSidebar)
            _membersSidebar->setInputs(membersSidebarInputs());
        return;
    }
    _sidePanelKey = key;
    const bool listPanel =
        choice && (choice->kind == SidePanelKind::threads || choice->kind == SidePanelKind::pinned ||
                   choice->kind == SidePanelKind::search);
    const bool members = choice && choice->kind == SidePanelKind::members;
    // A null panel empties the side. Threads, pins and search share the list width, the members
    // have their own, and the rest, such as the game sidebar, use the general one.
    _frame->setSidePanel(choice ? buildSidePanel(*choice) : nullptr, listPanel ? HomeFrame::kListPanelWidth
                                                                     : members ? HomeFrame::kMembersPanelWidth
                                                                               : HomeFrame::kSidePanelWidth);
}

MembersSidebarInputs HomeScreen::membersSidebarInputs() const {
    const HomeStateData& data = _state->data();
    MembersSidebarInputs inputs;
    inputs.serverId = data.selectedServer ? data.selectedServer->id : QString();
    inputs.fillWidth = data.narrowLayout;
    inputs.reloadToken = data.membersRefreshSerial;
    inputs.channel = data.selectedChannel;
    inputs.permissions = data.myPermissions;
    // The loaded members are handed over only if they belong to this server. Otherwise the field
    // stays unset, so the sidebar is not given another server's people.
    if (data.serverMembersServerId == inputs.serverId)
        inputs.handedMembers = data.serverMembers;
    inputs.handedVersion = data.membersVersion;
    inputs.showRoleIcons = roleIconsShown(data.selectedServer ? &*data.selectedServer : nullptr);
    return inputs;
}

// Shared by the side panel and the members tab of the game sidebar, so a click on a member opens
// the profile the same way in both.
MembersSidebar* HomeScreen::makeMembersSidebar(MembersSidebarInputs inputs) {
    auto* sidebar =
        new MembersSidebar(std::move(inputs), _services.servers, _services.channels, _services.endpoints);
    connect(sidebar, &MembersSidebar::profileRequested, this,
            [this](const MemberProfileRequest& request) { openMemberProfile(this, request); });
    return sidebar;
}

QWidget* HomeScreen::buildMembersSidebar() {
    MembersSidebar* sidebar = makeMembersSidebar(membersSidebarInputs());
    // Remembered so that refreshSidePanel() can pass on new inputs without building the panel
    // again.
    _membersSidebar = sidebar;
    // The panel's look is scoped to the host, so the rows' own widgets keep theirs.
    auto* host = new QWidget;
    host->setObjectName(QStringLiteral("side_panel_host"));
    auto* layout = new QVBoxLayout(host);
    // The one pixel on the left leaves room for the edge line that buildSidePanel() draws on the
    // host.
    layout->setContentsMargins(1, 0, 0, 0);
    layout->addWidget(sidebar);
    return host;
}

// Builds the panel for the choice and gives it the common background and edge line. A kind that
// cannot be built, such as pins without a selected channel, ends up as an empty placeholder named
// after the key.
QWidget* HomeScreen::buildSidePanel(const SidePanelChoice& choice) {
    const bool members = choice.kind == SidePanelKind::members;
    const bool pinned = choice.kind == SidePanelKind::pinned && _state->data().selectedChannel;
    QWidget* panel = choice.kind == SidePanelKind::threads ? buildThreadsPanel()
                     : choice.kind == SidePanelKind::game  ? buildGameSidebar()
                     : members                             ? buildMembersSidebar()
                                                           : nullptr;
    if (choice.kind == SidePanelKind::search) {
        panel = buildSearchPanel();
    } else if (pinned) {
        auto* pins = new PinnedMessagesPanel(_state->data().selectedChannel->id, MessageService::instance());
        connect(pins, &PinnedMessagesPanel::closeRequested, this,
                [this] { _state->update([](HomeStateData& data) { data.showPinnedPanel = false; }); });
        connect(pins, &PinnedMessagesPanel::jumpRequested, this,
                [this](const QString&, const QString& messageId) {
                    // Only the id is put into the state. The jump itself is made by whoever reads
                    // jumpToMessageId.
                    _state->update([messageId](HomeStateData& data) { data.jumpToMessageId = messageId; });
                });
        panel = pins;
    } else if (!panel) {
        panel = placeholderPane(choice.key, QString());
    }
    // Qt paints a style sheet background on a plain QWidget only with this attribute.
    panel->setAttribute(Qt::WA_StyledBackground);
    // A line on the edge towards the chat: in the light theme both share one colour.
    const QString startEdge = panel->isRightToLeft() ? QStringLiteral("right") : QStringLiteral("left");
    // The game sidebar, the members list, the threads panel and the pinned panel style their own
    // parts: the panel's look must not cascade into every child of theirs.
    const bool ownLook = choice.kind == SidePanelKind::game || members ||
                         choice.kind == SidePanelKind::threads || pinned ||
                         choice.kind == SidePanelKind::search;
    // With "#" and the object's name the rule applies to the panel alone, for example
    // "#side_panel_host"; "*" would reach every child as well. A panel that styles itself
    // therefore needs an object name.
    const QString selector = ownLook ? QStringLiteral("#") + panel->objectName() : QStringLiteral("*");
    // The colours are read inside the function, so each run writes the sheet with those of the
    // theme in use. The four values go in with one arg() call, so none of them can be taken for a
    // placeholder of another.
    followPalette(panel, [panel, startEdge, selector] {
        panel->setStyleSheet(QStringLiteral("%4 { background: %1; border-%2: 1px solid %3; }")
                                 .arg(AppColors::panelBackground().name(QColor::HexArgb), startEdge,
                                      AppColors::divider().name(QColor::HexArgb), selector));
    });
    return panel;
}

QWidget* HomeScreen::buildSearchPanel() {
    SearchResultsPanel::Params params;
    // Copied from what toggleSearch() loaded into the state before the panel was opened.
    params.channels = _state->data().searchChannels;
    params.categories = _state->data().searchCategories;
    params.messages = &MessageService::instance();
    params.profiles = &ProfileService::instance();
    auto* panel = new SearchResultsPanel(std::move(params));
    connect(panel, &SearchResultsPanel::closeRequested, this, [this] {
        // A narrow window shows the panel in a drawer, which has to close as well. The toggle then
        // switches the search off in the state.
        if (_frame->isNarrow())
            _frame->closeDrawers();
        spawn(_centreActions->toggleSearch(), this, QStringLiteral("closing the search"));
    });
    connect(panel, &SearchResultsPanel::jumpRequested, this,
            [this](const QString& channelId, const QString& messageId) {
                const QList<Channel>& channels = _state->data().searchChannels;
                const auto found =
                    std::find_if(channels.cbegin(), channels.cend(),
                                 [&](const Channel& channel) { return channel.id == channelId; });
                // A hit in a channel outside the loaded list cannot be opened and is ignored.
                if (found == channels.cend())
                    return;
                // Copied, because `channels` refers into the state, and the update below as well
                // as the opening may change that list.
                const Channel channel = *found;
                // On a narrow window the drawer would cover the message jumped to, so it closes
                // and the search ends. On a wide one the results stay beside the chat.
                if (_frame->isNarrow()) {
                    _frame->closeDrawers();
                    _state->update([](HomeStateData& data) { data.showSearch = false; });
                }
                _actions->openChannelAt(channel, messageId);
            });
    return panel;
}

// Needs a selected channel, which is read without a check. The permissions and the channel are
// those of the moment of building.
QWidget* HomeScreen::buildGameSidebar() {
    const HomeStateData& data = _state->data();
    GameSidebarParams params;
    params.channel = *data.selectedChannel;
    params.serverId = _state->selectedServerId().value_or(QString());
    params.embedded = _frame->isNarrow();
    params.permissions = data.myPermissions;
    params.showRoleIcons = roleIconsShown(data.selectedServer ? &*data.selectedServer : nullptr);
    // The members tab loads the server's members itself and fills the sidebar's width.
    // (The game sidebar lives in the home screen's frame, so it never outlives it.)
    params.membersSidebar = [this](const GameSidebarParams& game) -> QWidget* {
        MembersSidebarInputs inputs = membersSidebarInputs();
        inputs.serverId = game.serverId;
        inputs.fillWidth = true;
        inputs.handedMembers.reset();
        return makeMembersSidebar(std::move(inputs));
    };
    QWidget* sidebar = makeGameSidebar(std::move(params));
    // Names the sidebar after its channel. buildSidePanel() uses this name as its style selector,
    // so it has to be set before the panel is returned.
    sidebar->setObjectName(QStringLiteral("game_") + data.selectedChannel->id);
    return sidebar;
}

QWidget* HomeScreen::buildThreadsPanel() {
    // Keyed by the server: another server's threads come with a panel of their own.
    auto* panel = new ThreadsPanel(_services.channels, _services.tokens, _state->data().myPermissions);
    connect(panel, &ThreadsPanel::threadSelected, this, [this](const Channel& thread) {
        spawn(_actions->selectChannel(thread), this, QStringLiteral("opening a thread"));
    });
    connect(panel, &ThreadsPanel::closeRequested, this,
            [this] { _state->update([](HomeStateData& data) { data.showThreadsPanel = false; }); });
    return panel;
}

void HomeScreen::refreshAppBar() {
    const HomeStateData& data = _state->data();
    const bool channelView = showsChannelView(data);
    // The second condition reads the channel only if the first holds, so showsChannelView() must
    // not be true without a selected channel. A thread has a parent and gets false for the second
    // flag.
    _frame->appBar().setChannelActions(channelView, channelView && !data.selectedChannel->parentChannelId);
    _frame->appBar().setTitle(_centreActions->appBarTitle());
}

// Asks for the password again when a self-hosted session has ended, and completes with true only
// after a successful login. A closed dialog gives false, and so does a screen that went away
// meanwhile. The bookmark is taken by value, so it lasts through the wait.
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
    // The new server is loaded and opened first, so it is in place behind the page for changing
    // the password.
    co_await loadServers(result->serverId);
    // Checked again, since the load was a second wait in which the screen may have gone.
    if (!shown || !result->mustChangePassword)
        co_return;
    // The screen may stand outside a navigator, and then no page is opened.
    if (Navigator* pages = Navigator::of(this))
        pages->push(new RivovurChangePasswordScreen);
}

} // namespace belmiq
