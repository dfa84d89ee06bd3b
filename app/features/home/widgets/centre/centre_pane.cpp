/*
 * Keeps the centre of the home window in line with the home state. Each state or core health
 * change runs refresh(), which asks centreViewFor() for the view that is due and compares it with
 * the one on show. A different view is built and handed to the switcher; the same view is only
 * brought up to date in place. Panes report user actions through signals or callbacks that the
 * pane turns into its own signals, and the two connect functions at the end tie some of these to
 * the services that answer them. The kind in _view must match the widget in the switcher, since
 * updates cast on the strength of it.
 */
#include "features/home/widgets/centre/centre_pane.h"

#include "core/api/token_manager.h"
#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/models/role.h"
#include "core/theme/follow_palette.h"
#include "core/utils/after_next_frame.h"
#include "core/utils/breakpoints.h"
#include "core/utils/spawn.h"
#include "features/chat/services/chat_attachments.h"
#include "features/chat/widgets/composer/gif_picker_dialog.h"
#include "features/chat/widgets/composer/message_input.h"
#include "features/direct_messages/widgets/dm_view.h"
#include "features/dnd/widgets/tabletop_shell.h"
#include "features/friends/widgets/friends_view.h"
#include "features/home/models/home_state.h"
#include "features/home/services/centre_actions.h"
#include "features/home/services/suspended_hosting.h"
#include "features/home/widgets/centre/centre_placeholder.h"
#include "features/home/widgets/centre/centre_switcher.h"
#include "features/home/widgets/centre/discover_page.h"
#include "features/home/widgets/panes/kicked_banned_pane.h"
#include "features/home/widgets/panes/loading_panes.h"
#include "features/home/widgets/panes/server_status_panes.h"
#include "features/home/widgets/welcome_landing.h"
#include "features/rivovur/widgets/rivovur_welcome_landing.h"
#include "features/voice/widgets/voice_chat_toggle.h"

#include <QPointer>
#include <QVBoxLayout>

namespace belmiq {

// The switcher is created without a parent and gets one when the layout takes it in. The last step
// is a refresh, so the first view is already built when the constructor returns.
CentrePane::CentrePane(HomeState& state, CentrePaneOptions options, QWidget* parent)
    : QWidget(parent), _state(state), _options(std::move(options)), _switcher(new CentreSwitcher) {
    setObjectName(QStringLiteral("centre_pane"));
    // A QWidget subclass does not paint a style sheet background by itself; this attribute makes
    // it do so. The selector by object name below keeps the colour from spreading to the widgets
    // inside.
    setAttribute(Qt::WA_StyledBackground);
    followPalette(this, [this] {
        setStyleSheet(QStringLiteral("#centre_pane { background-color: %1; }")
                          .arg(AppColors::background().name(QColor::HexArgb)));
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_switcher);
    connect(&_state, &HomeState::changed, this, &CentrePane::refresh);
    refresh();
}

CentrePane::~CentrePane() = default;

// Equal health is dropped early. A real change goes through refresh(), which may bring in the
// unreachable pane, replace it, or pass the new health to the one on show.
void CentrePane::setCoreHealth(const CoreHealthState& health) {
    if (health == _health)
        return;
    _health = health;
    refresh();
}

QWidget* CentrePane::currentView() const {
    return _switcher->current();
}

// The chat view is either the current widget itself or its direct child, as in the column that
// withVoiceChatBar() makes on narrow windows. The search goes no deeper than that one level, and
// it gives null when there is no current widget.
ChatView* CentrePane::chatView() const {
    QWidget* current = _switcher->current();
    if (auto* view = qobject_cast<ChatView*>(current))
        return view;
    return current ? current->findChild<ChatView*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

// Without a selection this is an empty string, which the callers here use as an ordinary key for
// lookups and as a signal argument.
QString CentrePane::selectedServerId() const {
    return _state.selectedServerId().value_or(QString());
}

QStringList CentrePane::discoverTabKeys() const {
    return _options.discoverTabKeys ? _options.discoverTabKeys() : QStringList{QStringLiteral("discover_tab_servers")};
}

// The stored index may come from a longer list of tabs, so it is fitted to the number of tabs
// there are now.
int CentrePane::discoverTab() const {
    return clampedDiscoverTab(_state.data().discoverTabIndex, int(discoverTabKeys().size()));
}

bool CentrePane::canManageChannels() const {
    // The qualification is needed: inside the class the plain name finds this member, which takes
    // no arguments, and hides the free function.
    return belmiq::canManageChannels(_state.data().myPermissions);
}

void CentrePane::refresh() {
    // Core health counts only in core mode. With selfHosted set, coreDown stays false even when
    // the core is unreachable.
    const CentreFacts facts{
        .selfHosted = _options.selfHosted,
        .coreDown = !_options.selfHosted && _health.reachability == CoreReachability::unreachable,
    };
    const CentreView next = centreViewFor(_state.data(), facts);
    // _view starts out as a welcome view with an empty key although nothing has been built.
    // Without _built, a first result equal to that start value would skip the build, and the
    // update in place would find no widget.
    if (_built && next == _view) {
        refreshInPlace();
        return;
    }
    // Set before rebuild(), because the build, the choice of the voice bar and the update in place
    // all read _view.
    _view = next;
    _built = true;
    rebuild(true);
}

// The steps depend on their order. The old chat view is told to leave while it is still the
// current one, then the new view is built and switched in. Only then may refreshInPlace() run,
// because it takes the switcher's current widget to be of the new kind.
void CentrePane::rebuild(bool animate) {
    // Remembers the width class this view was laid out for, so that resizeEvent() can tell a
    // crossing of the breakpoint from an ordinary resize.
    _builtNarrow = isNarrowScreen(this);
    if (ChatView* leaving = chatView())
        leaving->leave();
    QWidget* view = build(_view);
    _switcher->switchTo(_view.kind == CentreKind::chat || _view.kind == CentreKind::voiceRoom ? withVoiceChatBar(view)
                                                                                              : view,
                        animate);
    refreshInPlace();
}

// True for the discover page and for the chat or room of a voice channel. A text channel's chat
// gives false, so narrowing the window leaves that view as it is instead of building a new one and
// losing what it holds.
bool CentrePane::dependsOnWidth() const {
    const std::optional<Channel>& channel = _state.data().selectedChannel;
    const bool voiceChannel = channel && channel->isVoice();
    return _view.kind == CentreKind::discover ||
           (voiceChannel && (_view.kind == CentreKind::chat || _view.kind == CentreKind::voiceRoom));
}

// The voice/chat switch and the discover header sit elsewhere on narrow windows: crossing
// the breakpoint rebuilds the view in place, without the switch animation.
void CentrePane::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (_built && isNarrowScreen(this) != _builtNarrow && dependsOnWidth())
        rebuild(false);
}

// A view whose key stays keeps its state; the panes among them show the state's current facts.
void CentrePane::refreshInPlace() {
    QWidget* view = _switcher->current();
    const HomeStateData& data = _state.data();
    // The casts below are unchecked and rest on the kind alone. They hold because rebuild() wraps
    // only the chat and voice room kinds, and neither is cast here.
    switch (_view.kind) {
    case CentreKind::coreUnreachable:
        static_cast<CoreUnreachablePane*>(view)->setHealth(_health);
        break;
    case CentreKind::kickedBanned:
        // A server without an entry gives a default record, not a failure.
        static_cast<KickedBannedPane*>(view)->setRecord(data.kickedBanned.value(selectedServerId()));
        break;
    case CentreKind::noChannel:
        static_cast<NoChannelPane*>(view)->setCanManage(canManageChannels());
        break;
    case CentreKind::serverOffline:
        static_cast<ServerOfflinePane*>(view)->setRemoveEnabled(!data.removingServers.contains(selectedServerId()));
        break;
    case CentreKind::suspended:
        // If the status has gone from the state while this view is still up, the pane keeps
        // showing the last one it was given.
        if (data.suspendedHosting)
            static_cast<SuspendedPane*>(view)->setStatus(*data.suspendedHosting, data.exportingData);
        break;
    case CentreKind::discover: {
        auto* page = static_cast<DiscoverPage*>(view);
        page->setTabs(discoverTabKeys(), discoverTab());
        QSet<QString> joined;
        for (const Server& server : data.servers)
            joined.insert(server.id);
        page->setJoinedServerIds(joined);
        break;
    }
    case CentreKind::selectingServer:
        requestAfterFrame(_selectFirstDue, [this] {
            // The kind is tested again when the frame has passed. If a server was selected in the
            // meantime and the view changed, selecting the first one would override that choice.
            if (_view.kind == CentreKind::selectingServer)
                emit selectFirstServerRequested();
        });
        break;
    default:
        break;
    }
    // This is reached on each refresh that leaves one of these three panes up, not only when the
    // pane is built, so the check is asked for again as the state changes.
    if (_view.kind == CentreKind::serverOffline || _view.kind == CentreKind::channelsFailed ||
        _view.kind == CentreKind::suspended)
        requestAfterFrame(_hostingCheckDue, [this] { emit hostingCheckDue(); });
}

// Many state changes within one frame make one request after it.
void CentrePane::requestAfterFrame(bool& due, std::function<void()> request) {
    if (due)
        return;
    due = true;
    // The flag is captured by reference and written after this call has returned, so it must live
    // as long as the pane. Both callers pass a member; a local variable would be gone by then.
    afterNextFrame(this, [this, &due, request = std::move(request)] {
        // Cleared before the request runs. A request that changes the state at once leads back
        // into refresh() and can then ask for another round; cleared afterwards, that second
        // request would be swallowed.
        due = false;
        request();
    });
}

// Makes the widget for a view without a parent; the switcher or the voice bar column takes it in
// later. Kinds not named here go on to buildPane().
QWidget* CentrePane::build(const CentreView& view) {
    switch (view.kind) {
    case CentreKind::chat:
        return buildChatView();
    case CentreKind::voiceRoom:
    case CentreKind::conversation:
        return buildStandIn(view.kind);
    case CentreKind::friends: {
        // The pending flag is read only while the view is being built. Changing it later has no
        // effect on a friends view that is already up.
        auto* friends = new FriendsView(_state.data().openFriendsOnPending ? FriendsTab::pending : FriendsTab::all);
        connect(friends, &FriendsView::conversationOpened, this, &CentrePane::friendConversationOpened);
        return friends;
    }
    case CentreKind::discover: {
        const HomeStateData& data = _state.data();
        DiscoverPeopleUser user{data.username.value_or(QString()),
                                TokenManager::instance().currentUserId().value_or(QString()), data.avatarUrl};
        auto* page = new DiscoverPage(discoverTabKeys(), discoverTab(), _options.selfHosted, isNarrowScreen(this), user);
        connect(page, &DiscoverPage::tabChosen, this, &CentrePane::discoverTabChosen);
        connect(page, &DiscoverPage::pendingFriendsRequested, this, [this] {
            // Raising the flag alone would not move an existing friends view to the pending tab,
            // so the serial goes up along with it in the same update.
            _state.update([](HomeStateData& next) {
                next.showHome = true;
                next.showDiscover = false;
                next.showFriendsView = true;
                next.openFriendsOnPending = true;
                ++next.friendsViewSerial; // a fresh view on the pending tab
            });
        });
        connect(page, &DiscoverPage::serverJoined, this, &CentrePane::serverJoined);
        connect(page, &DiscoverPage::botDeveloperRequested, this, &CentrePane::botDeveloperRequested);
        return page;
    }
    case CentreKind::welcome: {
        auto* landing = new WelcomeLanding;
        connect(landing, &WelcomeLanding::findFriendsRequested, this, &CentrePane::findFriendsRequested);
        connect(landing, &WelcomeLanding::discoverServersRequested, this, &CentrePane::discoveryRequested);
        return landing;
    }
    case CentreKind::rivovurWelcome:
    case CentreKind::rivovurWelcomeEmpty: {
        // The landing takes plain callables, not signal connections, so nothing cuts them off when
        // the pane is destroyed. The guarded pointer does that job here and turns a late call into
        // nothing.
        QPointer<CentrePane> pane(this);
        auto* landing = new RivovurWelcomeLanding(
            [pane] {
                if (pane)
                    emit pane->connectServerRequested();
            },
            [pane] {
                if (pane)
                    emit pane->leaveSelfHostedRequested();
            });
        landing->setObjectName(view.key);
        return landing;
    }
    // These three waits share one overlay and differ only in the key it is given.
    case CentreKind::channelsLoading:
    case CentreKind::serverChecking:
    case CentreKind::selectingServer:
        return translatedLoadingOverlay(view.key, QStringLiteral("loading"), kCentreLoadingGap);
    case CentreKind::restoringServer:
        return new RestoringSkeleton;
    default:
        return buildPane(view.kind);
    }
}

// Builds a status pane with its first contents and connects its buttons. Contents that can change
// while the pane stays up are set again by refreshInPlace(), so a new changing fact needs a line
// in both places. A kind without a pane gives null.
QWidget* CentrePane::buildPane(CentreKind kind) {
    const HomeStateData& data = _state.data();
    // This id serves only the first contents. The button handlers ask for the selected server
    // again when they are clicked.
    const QString serverId = selectedServerId();
    // A pane may outlive a change of server under its key: it acts on the server selected now.
    const auto removeThisServer = [this] { emit removeServerRequested(selectedServerId()); };
    switch (kind) {
    case CentreKind::coreUnreachable: {
        auto* pane = new CoreUnreachablePane(_health);
        connect(pane, &CoreUnreachablePane::retryRequested, this, &CentrePane::coreRetryRequested);
        connect(pane, &CoreUnreachablePane::useSelfHostedRequested, this, &CentrePane::useSelfHostedRequested);
        return pane;
    }
    case CentreKind::noServers: {
        auto* pane = new NoServersPane;
        connect(pane, &NoServersPane::discoverRequested, this, &CentrePane::discoveryRequested);
        return pane;
    }
    case CentreKind::kickedBanned: {
        auto* pane = new KickedBannedPane(data.kickedBanned.value(serverId), _options.selfHosted);
        connect(pane, &KickedBannedPane::removeRequested, this, removeThisServer);
        return pane;
    }
    case CentreKind::channelsFailed: {
        auto* pane = new ChannelsFailedPane(_options.selfHosted);
        connect(pane, &ChannelsFailedPane::retryRequested, this, &CentrePane::channelsRetryRequested);
        connect(pane, &ChannelsFailedPane::removeRequested, this, removeThisServer);
        return pane;
    }
    case CentreKind::noChannel: {
        auto* pane = new NoChannelPane(canManageChannels());
        connect(pane, &NoChannelPane::createChannelRequested, this,
                [this] { emit createChannelRequested(selectedServerId()); });
        return pane;
    }
    case CentreKind::serverOffline: {
        auto* pane = new ServerOfflinePane(_options.selfHosted);
        pane->setRemoveEnabled(!data.removingServers.contains(serverId));
        connect(pane, &ServerOfflinePane::retryRequested, this, &CentrePane::serverRetryRequested);
        connect(pane, &ServerOfflinePane::removeRequested, this, removeThisServer);
        return pane;
    }
    case CentreKind::suspended: {
        // The pane can be built before a status is known; it then starts from a default one, and
        // refreshInPlace() fills in the real status when the state has it.
        auto* pane = new SuspendedPane(data.suspendedHosting.value_or(HostingStatus{}), data.exportingData);
        connect(pane, &SuspendedPane::bringBackRequested, this, &CentrePane::bringBackRequested);
        connect(pane, &SuspendedPane::downloadDataRequested, this, &CentrePane::downloadDataRequested);
        return pane;
    }
    default:
        return nullptr;
    }
}

QWidget* CentrePane::buildStandIn(CentreKind kind) {
    const HomeStateData& data = _state.data();
    switch (kind) {
    // A voice room needs a selected channel, which is dereferenced without a test. On a wide
    // window the room gets the voice/chat switch itself. On a narrow one it gets none, since
    // withVoiceChatBar() puts one above the room and there would otherwise be two.
    case CentreKind::voiceRoom: {
        if (_options.voiceRoom)
            return _options.voiceRoom(*data.selectedChannel,
                                      isNarrowScreen(this) ? nullptr
                                                           : makeVoiceChatToggle(*data.selectedChannel));
        auto* room = new CentrePlaceholder(QStringLiteral("voice_room"), data.selectedChannel->name);
        if (!isNarrowScreen(this))
            room->setHeader(makeVoiceChatToggle(*data.selectedChannel));
        return room;
    }
    case CentreKind::conversation:
        return buildConversationView();
    default:
        return nullptr;
    }
}

// The selected direct conversation; the shell hands it its call state once it is built.
QWidget* CentrePane::buildConversationView() {
    const HomeStateData& data = _state.data();
    DmViewParams params;
    // The conversation kind must come with a selected conversation: it is dereferenced here
    // without a test.
    params.conversation = *data.selectedDm;
    params.unreadCount = data.dmUnreadCount;
    if (data.dmPartner)
        params.partner = data.dmPartner->toJson();
    // The starter and the conversation are both copied into the callback. A call therefore goes to
    // the conversation this view was built for, even if another has been selected since. Without a
    // starter the callback stays unset.
    if (_options.startDmCall)
        params.onStartCall = [start = _options.startDmCall, conversation = *data.selectedDm](bool video) {
            start(conversation, video);
        };
    auto* view = new DmView(std::move(params));
    if (_options.conversationViewBuilt)
        _options.conversationViewBuilt(*view);
    return view;
}

// Gathers the chat view's parameters from the state as it is now, then adds the composer. A
// channel must be selected. A thread is a channel with a parent, and only a thread gets the close
// callback, the manage flag and the parent's name.
QWidget* CentrePane::buildChatView() {
    const HomeStateData& data = _state.data();
    const Channel& channel = *data.selectedChannel;
    const bool isThread = channel.parentChannelId.has_value();
    QPointer<CentrePane> pane(this);
    // Turns one of the pane's signals without arguments into a callback for the chat view. It does
    // nothing once the pane is gone. The raw pointer is fetched because QPointer offers no member
    // pointer operator.
    const auto emitting = [pane](void (CentrePane::*signal)()) {
        return [pane, signal] {
            if (pane)
                (pane.data()->*signal)();
        };
    };

    ChatViewParams params;
    params.channel = channel.toJson();
    if (data.selectedServer) {
        params.serverId = data.selectedServer->id;
        params.serverName = data.selectedServer->name;
    }
    params.showRoleIcons = roleIconsShown(data.selectedServer ? &*data.selectedServer : nullptr);
    params.onToggleSearch = emitting(&CentrePane::searchToggled);
    if (!channel.isVoice())
        params.onToggleThreads = emitting(&CentrePane::threadsToggled);
    // The thread is captured as a copy, so the signal names the thread that was closed even if the
    // selection in the state has moved on.
    if (isThread)
        params.onThreadClosed = [pane, channel] {
            if (pane)
                emit pane->threadClosed(channel);
        };
    // The caller's own check decides when there is one. Otherwise the answer comes from the user's
    // permission bits in the state, with no value for the second argument.
    if (isThread)
        params.canManageThread = _options.canManageThread
                                     ? _options.canManageThread(channel)
                                     : belmiq::canManageThread(data.myPermissions, std::nullopt, channel);
    params.onOpenThread = [pane](const QString& threadId) {
        if (pane)
            emit pane->threadOpened(threadId);
    };
    params.onTogglePinned = emitting(&CentrePane::pinnedToggled);
    params.jumpToMessageId = data.jumpToMessageId;
    if (isThread)
        params.parentChannelName = data.parentChannelName;
    params.onOpenDiscovery = emitting(&CentrePane::discoveryRequested);
    params.onInvite = [pane](const Server& server, const QString& channelId) {
        if (pane)
            emit pane->inviteRequested(server, channelId);
    };
    // The same split as for the voice room: the switch goes into the chat view on wide windows and
    // into the bar above it on narrow ones.
    if (channel.isVoice() && !isNarrowScreen(this))
        params.voiceChatToggle = makeVoiceChatToggle(channel);

    auto* view = new ChatView(std::move(params), _options.chat);
    connect(view, &ChatView::authorProfileRequested, this, &CentrePane::authorProfileRequested);
    connect(view, &ChatView::gifPickerRequested, view, [view] {
        // The picker may answer after this chat view has been replaced, so the result is attached
        // only if the view still exists.
        GifPickerDialog::pick(view, [shown = QPointer<ChatView>(view)](const QString& url) {
            if (shown)
                shown->attachments().attachGif(url);
        });
    });
    auto* composer = new MessageInput(MessageInput::Host::channel);
    composer->setObjectName(QStringLiteral("channel_composer"));
    view->setComposer(composer);
    // Sent when the composer is already in place, so listeners get a complete pair. The view is
    // not yet the current one at this point, so chatView() does not return it.
    emit chatViewCreated(view, composer);
    // A game channel's chat sits under its initiative bar, inside its whisper listener.
    return channel.isGame() ? wrapGameBody(channel, view) : view;
}

// The switch starts from the set of channels whose chat is shown. The id is copied into the
// handler because the channel passed in usually lives in the state, which can change while the
// switch is up.
VoiceChatToggle* CentrePane::makeVoiceChatToggle(const Channel& channel) {
    auto* toggle = new VoiceChatToggle(channel.id, _state.data().voiceChatShown.contains(channel.id));
    connect(toggle, &VoiceChatToggle::changed, this,
            [this, id = channel.id](bool showChat) { emit voiceChatShownChanged(id, showChat); });
    return toggle;
}

// Gives the view back untouched unless a voice channel is selected and the window is narrow.
// Otherwise the view becomes a direct child of the column, which is the depth at which chatView()
// looks for it.
QWidget* CentrePane::withVoiceChatBar(QWidget* view) {
    const HomeStateData& data = _state.data();
    if (!data.selectedChannel || !data.selectedChannel->isVoice() || !isNarrowScreen(this))
        return view;
    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("voice_chat_bar_column"));
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("voice_chat_bar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    followPalette(bar, [bar] {
        bar->setStyleSheet(
            QStringLiteral("#voice_chat_bar { background-color: %1; border-bottom: 1px solid %2; }")
                .arg(AppColors::background().name(QColor::HexArgb),
                     AppColors::onSurface10().name(QColor::HexArgb)));
    });
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(12, 8, 12, 8);
    barLayout->addStretch();
    barLayout->addWidget(makeVoiceChatToggle(*data.selectedChannel));
    barLayout->addStretch();
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    // The stretch factor gives the view all the spare height, while the bar keeps its own.
    layout->addWidget(view, 1);
    return column;
}

// The actions object is the context of each connection, so Qt drops them when either side is
// destroyed. Plain operations are connected directly, and those that return a task go through
// spawn(). Call this once for a pair: a second call would connect everything again and run each
// action twice, which for a toggle undoes the first.
void connectCentreActions(CentrePane& pane, CentreActions& actions) {
    CentreActions* centre = &actions;
    QObject::connect(&pane, &CentrePane::pinnedToggled, centre, &CentreActions::togglePinnedPanel);
    QObject::connect(&pane, &CentrePane::threadsToggled, centre, &CentreActions::toggleThreadsPanel);
    QObject::connect(&pane, &CentrePane::searchToggled, centre, [centre] {
        spawn(centre->toggleSearch(), centre, QStringLiteral("opening the search"));
    });
    QObject::connect(&pane, &CentrePane::threadOpened, centre, [centre](const QString& threadId) {
        spawn(centre->navigateToThreadById(threadId), centre, QStringLiteral("opening a thread"));
    });
    QObject::connect(&pane, &CentrePane::threadClosed, centre, [centre](const Channel& thread) {
        spawn(centre->navigateToParentChannel(thread), centre, QStringLiteral("opening the parent channel"));
    });
    QObject::connect(&pane, &CentrePane::voiceChatShownChanged, centre, &CentreActions::showVoiceChat);
    QObject::connect(&pane, &CentrePane::discoveryRequested, centre, &CentreActions::openDiscovery);
    QObject::connect(&pane, &CentrePane::discoverTabChosen, centre, &CentreActions::selectDiscoverTab);
    QObject::connect(&pane, &CentrePane::findFriendsRequested, centre, &CentreActions::openFindFriends);
}

// The check is a plain slot and may be asked for often, at most once per frame from the pane.
// Resuming and exporting are tasks and are spawned with the service as their context.
void connectSuspendedHosting(CentrePane& pane, SuspendedHosting& hosting) {
    SuspendedHosting* suspended = &hosting;
    QObject::connect(&pane, &CentrePane::hostingCheckDue, suspended, &SuspendedHosting::checkSelectedServer);
    QObject::connect(&pane, &CentrePane::bringBackRequested, suspended, [suspended] {
        spawn(suspended->resume(), suspended, QStringLiteral("bringing the server back"));
    });
    QObject::connect(&pane, &CentrePane::downloadDataRequested, suspended, [suspended] {
        spawn(suspended->exportData(), suspended, QStringLiteral("exporting the server's data"));
    });
}

} // namespace belmiq
