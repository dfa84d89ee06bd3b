/*
 * Runs the screen of one channel: it loads and pages the messages, builds the rows that show them
 * and chooses what stands below the list. `_messages` is the shared state, oldest first, while the
 * list widget holds its rows newest first. A change to the messages is followed by rebuild(),
 * which builds all rows, or refreshRows(), which builds the changed ones; both end in
 * refreshChrome(), which sets and places the banner, overlays, header and bottom bar. startUp()
 * needs the widgets of buildScreen(), and setComposer() needs the helpers startUp() makes.
 * Coroutines here check that the view is still shown after waiting and before touching it.
 */
#include "features/chat/widgets/chat_view.h"

#include "core/api/api_config.h"
#include "core/api/token_manager.h"
#include "core/cache/cache_manager.h"
#include "core/constants/app_colors.h"
#include "core/l10n/language_changes.h"
#include "core/l10n/translations.h"
#include "core/models/channel_profile.h"
#include "core/services/channel_service.h"
#include "core/services/composer_draft.h"
#include "core/services/friend_store.h"
#include "core/services/message_service.h"
#include "core/services/profile_service.h"
#include "core/services/read_state_service.h"
#include "core/services/role_service.h"
#include "core/services/server_service.h"
#include "core/sound/sound_notification_service.h"
#include "core/theme/app_fonts.h"
#include "core/utils/breakpoints.h"
#include "core/utils/clock.h"
#include "core/utils/platform/freed_memory_return.h"
#include "core/utils/platform/resume_refresh_gate.h"
#include "core/utils/spawn.h"
#include "core/utils/text/message_time.h"
#include "features/chat/providers/message_provider.h"
#include "features/chat/services/chat_attachments.h"
#include "features/chat/services/chat_live_events.h"
#include "features/chat/services/chat_member_loader.h"
#include "features/chat/services/chat_message_actions.h"
#include "features/chat/services/chat_send_pipeline.h"
#include "features/chat/services/command_refresh.h"
#include "features/chat/services/jump_to_message.h"
#include "features/chat/services/member_tables.h"
#include "features/chat/services/message_list_extras.h"
#include "features/chat/services/profile_cache.h"
#include "features/chat/services/send_cooldown.h"
#include "features/chat/utils/chat_row_builder.h"
#include "features/chat/utils/unread_position.h"
#include "features/chat/widgets/bubble/message_bubble.h"
#include "features/chat/widgets/bubble_row_renderer.h"
#include "features/chat/widgets/chat_header.h"
#include "features/chat/widgets/commands/command_answer_strip.h"
#include "features/chat/widgets/composer/composer_field.h"
#include "features/chat/widgets/composer/composer_notice.h"
#include "features/chat/widgets/composer/message_input.h"
#include "features/chat/widgets/empty_channel_placeholder.h"
#include "features/chat/widgets/message_list_view.h"
#include "features/chat/widgets/message_skeleton.h"
#include "features/chat/widgets/new_messages_banner.h"
#include "features/chat/widgets/scroll_to_bottom_button.h"
#include "features/chat/widgets/slow_down_bar.h"
#include "features/chat/widgets/thread_action_buttons.h"
#include "features/chat/widgets/timeout_banner.h"
#include "shared/widgets/chat_icons.h"
#include "shared/widgets/window_drop_target.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <utility>

namespace belmiq {

namespace {

// The channel's bot commands, for the composer's command list.
QCoro::Task<> loadComposerBotCommands(ServerService& servers, QPointer<MessageInput> input, QString channelId) {
    QCoro::Task<QList<Json>> loading = servers.loadCommands(channelId);
    QList<Json> commands = co_await std::move(loading);
    // setComposer() can delete this composer while the request is on its way; the guarded pointer
    // is then null and the answer is dropped.
    if (input)
        input->setBotCommands(std::move(commands));
}

// A reader within 100 of the list's end counts as being at the newest message. Older messages are
// asked for from 300 before its start, so that a page can be on its way before the top is reached.
constexpr qreal kViewAtBottomDistance = 100;
constexpr qreal kViewLoadOlderDistance = 300;
constexpr qint64 kViewHighlightMs = 2000;

// A missing key, a null and a value of another type all give an empty string, so callers need not
// check the JSON first.
QString chatChannelText(const Json& channel, const char* key) {
    const auto found = channel.find(key);
    return found != channel.end() && found->is_string() ? jsonToQString(*found) : QString();
}

// Only a JSON true counts: a missing key, a null, the number 1 or the text "true" all read as
// false.
bool chatChannelFlag(const Json& channel, const char* key) {
    const auto found = channel.find(key);
    return found != channel.end() && found->is_boolean() && found->get<bool>();
}

// A parent that is present and not null makes the channel a thread, whatever its type says.
// buildScreen() reads the icon back to tell threads from channels, so a change here also changes
// which header buttons appear. A channel of type "voice" whose parent is null gets the volume
// icon, and other types get the hash.
ChatIcon chatChannelKindIcon(const Json& channel) {
    const auto parent = channel.find("parent_channel_id");
    if (parent != channel.end() && !parent->is_null())
        return ChatIcon::forum;
    return chatChannelText(channel, "type") == u"voice" ? ChatIcon::volume : ChatIcon::hash;
}

// A surface that fills itself with a theme colour, for the bars of the screen.
class ChatSurface : public QWidget {
public:
    // Painted in the background colour of the moment, so a change of palette reaches it.
    explicit ChatSurface(bool dividerAbove, QWidget* parent = nullptr)
        : QWidget(parent)
        , _dividerAbove(dividerAbove) {}

    // Called after the widget has taken its new size. The message area places its children through
    // this, as it has no layout of its own to do it.
    std::function<void()> onResize;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), AppColors::background());
        // The line goes on after the background, which would otherwise cover it.
        if (_dividerAbove)
            painter.fillRect(QRect(0, 0, width(), 1), AppColors::divider());
    }
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        if (onResize)
            onResize();
    }

private:
    bool _dividerAbove;
};

// The header's level buttons change the level at once; the server's answer changes nothing here.
QCoro::Task<> settleLevelChange(QCoro::Task<bool> change) {
    co_await change;
}

// The colour is read once, when the label is made, and written into its style sheet; a label made
// later takes the colour of that moment.
QLabel* chatNoticeLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setFont(appFont(13));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::textSecondary().name(QColor::HexArgb)));
    return label;
}

} // namespace

ChatView::ChatView(ChatViewParams params, ChatViewServices services, QWidget* parent)
    : QWidget(parent)
    , _params(std::move(params))
    , _services(services)
    , _channelId(chatChannelText(_params.channel, "id")) {
    setObjectName(QStringLiteral("chat_view"));
    setAutoFillBackground(false);
    // Services the caller left null are replaced by the app's own instances. This comes before
    // anything is built, because the helpers and startUp() use the pointers without testing them.
    if (!_services.messages)
        _services.messages = &MessageService::instance();
    if (!_services.channels)
        _services.channels = &ChannelService::instance();
    if (!_services.readState)
        _services.readState = &ReadStateService::instance();
    if (!_services.endpoints)
        _services.endpoints = &ApiConfig::instance();
    if (!_services.servers)
        _services.servers = &ServerService::instance();
    if (!_services.profiles)
        _services.profiles = &ProfileService::instance();
    if (!_services.roles)
        _services.roles = &RoleService::instance();
    if (!_services.playNewMessageSound)
        _services.playNewMessageSound = [] {
            spawn(SoundNotificationService::instance().play(SoundType::newMessage), nullptr,
                  QStringLiteral("new message sound"));
        };
    _profiles = new ChatProfiles(*_services.profiles, this);
    _cooldown = new SendCooldown(this);
    // Only an explicit false locks the channel. Data without has_access, or with something other
    // than a boolean there, opens the normal screen.
    const auto access = _params.channel.find("has_access");
    _noAccess = access != _params.channel.end() && access->is_boolean() && !access->get<bool>();
    _layout = new QVBoxLayout(this);
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->setSpacing(0);
    if (_noAccess)
        buildNoAccessScreen();
    else
        buildScreen();
    // Runs last, on either screen: with access it uses the list made by buildScreen(), and its
    // first rebuild() needs all the widgets in place.
    startUp();
}

ChatView::~ChatView() {
    // Before the composer goes with the children: a save still pending is written now.
    if (_draft)
        _draft->dispose();
    // Sends still waiting are marked failed in what becomes the cache, so the text stays in
    // view when the channel opens again; nothing is drawn any more.
    _closing = true;
    if (_sendPipeline)
        _sendPipeline->close();
    _services.readState->clearMentions(_channelId);
    // What was on screen becomes the channel's cache, one turn later so that the write does
    // not land while the view tree is being torn down. A view that never showed a list leaves
    // the entry alone: an empty list would open the channel next time as an empty one.
    if (_shownList && _cacheNotifier) {
        // The queued call holds its own copy of the messages and has the notifier as its context,
        // not this view, which is gone by the time the call runs. If the notifier goes first, the
        // guarded pointer is null and nothing is written.
        QPointer<ChannelMessagesCacheNotifier> notifier(_cacheNotifier);
        QMetaObject::invokeMethod(
            _cacheNotifier,
            [notifier, messages = _messages] {
                if (notifier)
                    notifier->set(messages);
            },
            Qt::QueuedConnection);
    }
}

// This screen has no list, header or composer block. That is why rebuild(), refreshRows() and
// refreshChrome() test `_noAccess` before they reach for those widgets, and why a new method that
// uses them has to do the same.
void ChatView::buildNoAccessScreen() {
    auto* screen = new ChatSurface(false, this);
    screen->setObjectName(QStringLiteral("no_channel_access"));
    auto* column = new QVBoxLayout(screen);
    column->addStretch(1);
    auto* lock = new QLabel(screen);
    lock->setPixmap(chatIcon(ChatIcon::lock, AppColors::textTertiary(), 48).pixmap(48, 48));
    lock->setAlignment(Qt::AlignCenter);
    column->addWidget(lock);
    column->addSpacing(12);
    column->addWidget(chatNoticeLabel(l10n::tr(QStringLiteral("no_channel_access")), screen));
    column->addStretch(1);
    _layout->addWidget(screen);
}

void ChatView::buildScreen() {
    ChatHeader::Content header;
    header.kind = chatChannelKindIcon(_params.channel);
    header.parentName = _params.parentChannelName;
    header.name = chatChannelText(_params.channel, "name");
    header.voiceChatToggle = _params.voiceChatToggle;
    header.onTogglePinned = _params.onTogglePinned;
    // Threads and channels share this screen: a thread's header leaves the threads toggle empty,
    // and it gets the thread buttons only when the user may manage it.
    const bool isThread = header.kind == ChatIcon::forum;
    if (!isThread)
        header.onToggleThreads = _params.onToggleThreads;
    if (isThread && _params.canManageThread)
        header.threadActions =
            new ThreadActionButtons(_params.channel, _params.onThreadClosed, *_services.channels);
    header.onToggleSearch = _params.onToggleSearch;
    _header = new ChatHeader(std::move(header), this);
    _layout->addWidget(_header);

    // The list, skeleton, placeholder, error and scroll button lie over one another in this area,
    // which a box layout cannot do. layOutMessageArea() places them by hand at each resize and at
    // each refreshChrome().
    auto* messageArea = new ChatSurface(false, this);
    messageArea->onResize = [this] { layOutMessageArea(); };
    _messageArea = messageArea;
    _messageArea->setObjectName(QStringLiteral("chat_message_area"));
    _list = new MessageListView(_messageArea);
    // Owned by the list, so it outlives every paint of it.
    _bubbleRenderer = new BubbleRowRenderer(_list);
    _list->setRenderer(_bubbleRenderer);
    connect(_bubbleRenderer, &BubbleRowRenderer::rowChanged, _list, &MessageListView::invalidateRow);
    _skeleton = new MessageSkeleton(_messageArea);
    _placeholder = new EmptyChannelPlaceholder(chatChannelText(_params.channel, "name"), bool(_params.onOpenDiscovery),
                                               _messageArea);
    _placeholder->hide();
    connect(_placeholder, &EmptyChannelPlaceholder::composerTextRequested, this, &ChatView::prefillComposer);
    connect(_placeholder, &EmptyChannelPlaceholder::gifPickerRequested, this, &ChatView::gifPickerRequested);
    connect(_placeholder, &EmptyChannelPlaceholder::discoveryRequested, this, [this] {
        if (_params.onOpenDiscovery)
            _params.onOpenDiscovery();
    });
    // The invitation needs the server, which loadServerForPlaceholder() delivers some time after
    // opening. Until then, or when it could not be loaded, the request does nothing.
    connect(_placeholder, &EmptyChannelPlaceholder::inviteRequested, this, [this] {
        if (_params.onInvite && _placeholderServer)
            _params.onInvite(*_placeholderServer, _channelId);
    });
    _errorBar = new QLabel(l10n::tr(QStringLiteral("messages_load_failed")), _messageArea);
    _errorBar->setObjectName(QStringLiteral("messages_load_failed"));
    _errorBar->setAlignment(Qt::AlignCenter);
    _errorBar->setFont(appFont(12));
    _errorBar->setStyleSheet(
        QStringLiteral("QLabel { color: white; background: %1; border-radius: 8px; padding: 6px 12px; }")
            .arg(AppColors::dangerFill().name(QColor::HexArgb)));
    _errorBar->hide();
    _scrollButton = new ScrollToBottomButton(_messageArea);
    _scrollButton->hide();
    // The scrolled-up state and the count are reset here as well as in onScroll(), so the button
    // and its number go with this refresh whether or not the list has reported the move yet.
    connect(_scrollButton, &QAbstractButton::clicked, this, [this] {
        _list->scrollToBottom();
        _scrolledUp = false;
        _newBelowCount = 0;
        refreshRows();
    });
    connect(_list, &MessageListView::scrolled, this, &ChatView::onScroll);
    // The id stays in the set, so the message remains unfolded through later rebuilds until
    // dropMessagesAboveWindow() lets the message itself go.
    connect(_list, &MessageListView::revealBlockedRequested, this, [this](const QString& id) {
        _revealedBlockedIds.insert(id);
        refreshRows({messageIndexOf(id)});
    });
    // The pipeline does not exist yet; startUp() makes it. The lambda reads the member at the
    // click, so the signal can be connected before that.
    connect(_list, &MessageListView::retryRequested, this,
            [this](const QString& id) { _sendPipeline->retry(id); });
    // The app's own links (a server's address, a join link) open inside the app.
    connect(_list, &MessageListView::linkActivated, this,
            [this](const QString& url) { MessageBubble::openLink(this, url); });
    connect(_list, &MessageListView::replyQuoteActivated, this, &ChatView::jumpToMessage);
    // The id names the message that was clicked, not its author. A message no longer in the list
    // emits nothing, and an author whose profile is not known yet goes out with an empty object.
    connect(_list, &MessageListView::authorActivated, this, [this](const QString& id) {
        if (const qsizetype index = messageIndexOf(id); index >= 0) {
            const ChatMessage& message = _messages[index];
            emit authorProfileRequested(message.profiles.value_or(Json::object()), message.authorId,
                                        message.authorIsBot());
        }
    });
    connect(_list, &MessageListView::openThreadRequested, this, [this](const QString& threadId) {
        if (_params.onOpenThread)
            _params.onOpenThread(threadId);
    });
    _layout->addWidget(_messageArea, 1);
    connect(&l10n::languageChanges(), &l10n::LanguageChanges::changed, this, &ChatView::retranslate);

    _bottom = new ChatSurface(false, this);
    _bottomLayout = new QVBoxLayout(_bottom);
    _bottomLayout->setContentsMargins(0, 0, 0, 0);
    _bottomLayout->setSpacing(0);
    // From top to bottom the block holds the slow-down bar, the typing line, the notice, the strip
    // of a running command and the composer. setRunningCommand() counts on the notice being there
    // to find its place, and setComposer() adds at the end.
    _composerBlock = new QWidget(_bottom);
    auto* composerColumn = new QVBoxLayout(_composerBlock);
    composerColumn->setContentsMargins(0, 0, 0, 0);
    composerColumn->setSpacing(0);
    _slowDown = new SlowDownBar(_composerBlock);
    composerColumn->addWidget(_slowDown);
    connect(_cooldown, &SendCooldown::secondsLeftChanged, _slowDown, &SlowDownBar::setSecondsLeft);
    _typing = new TypingIndicator(_composerBlock);
    composerColumn->addWidget(_typing);
    _composerNotice = new ComposerNotice(_composerBlock);
    composerColumn->addWidget(_composerNotice);
    connect(_composerNotice, &ComposerNotice::dismissRequested, _composerNotice, &ComposerNotice::clear);
    _bottomLayout->addWidget(_composerBlock);
    _layout->addWidget(_bottom);
}

void ChatView::startUp() {
    if (!_noAccess) {
        // The pipeline comes before the live events, which keep a pointer to its queue and ask it
        // when a send started. It therefore has to live as long as they may ask.
        _sendPipeline = new ChatSendPipeline(*this);
        _attachments = new ChatAttachments(*this);
        connect(_attachments, &ChatAttachments::changed, this, [this] {
            if (auto* input = qobject_cast<MessageInput*>(_composer.data())) {
                input->setAttachments(_attachments->pending());
                input->setUploading(_attachments->isUploading());
            }
            emit rebuilt();
        });
        // Files dropped anywhere on the window come to this channel while it is shown.
        const QString name = chatChannelText(_params.channel, "name");
        const bool namedAsText = _params.channel.contains("name") && _params.channel["name"].is_string();
        // A name that is not a string gives no label. canAttachFiles() answers yes here, since the
        // permissions are not loaded yet; refreshAttachControls() corrects the claim once they
        // are.
        _dropClaim = new WindowDropClaim(
            [this](const QList<DroppedItem>& items) { _attachments->onDropDone(items); },
            namedAsText ? std::optional(u'#' + name) : std::nullopt, canAttachFiles(), this);
        _liveEvents = new ChatLiveEvents(*this, [queue = &_sendPipeline->queue()](const QString& tempId) {
            return queue->sendStartedAt(tempId);
        });
        _liveEvents->start();
        _actions = new ChatMessageActions(*this);
        connect(_actions, &ChatMessageActions::changed, this, &ChatView::rebuilt);
        _actions->loadMyPins();
        MessageListExtrasOwner extrasOwner;
        extrasOwner.hostOf = [this](const ChatMessage&) {
            // A channel's previews show at once: they are never held back for encryption.
            MessageExtrasHost host;
            host.endpoints = _services.endpoints;
            host.servers = _services.servers;
            return host;
        };
        // The extras speak in message ids and the rows in indexes. Ids whose message has left the
        // list by now are skipped.
        extrasOwner.remeasure = [this](const QStringList& messageIds) {
            QList<qsizetype> rows;
            for (const QString& id : messageIds)
                if (const qsizetype index = messageIndexOf(id); index >= 0)
                    rows.append(index);
            refreshRows(rows);
        };
        extrasOwner.placed = [this] {
            if (_actions)
                _actions->actionBar()->raise();
        };
        _extras = new MessageListExtras(*_list, std::move(extrasOwner), this);
    }
    _isArchived = chatChannelFlag(_params.channel, "is_archived");
    _pendingJumpId = _params.jumpToMessageId;
    _cacheNotifier = &ChannelMessagesCache::instance().of(_channelId);
    // Read before the channel is marked read below, because the separator and the banner show what
    // was unread at the moment of opening.
    _unreadAtOpen = _services.readState->getUnreadCount(_channelId);
    _unreadSeparatorCleared = false;
    _services.readState->markRead(_channelId, true);

    const std::optional<QList<ChatMessage>>& cached = _cacheNotifier->value();
    // An opening that jumps to a message takes the full load with the skeleton even when a cache
    // exists: load() runs the pending jump once the fresh page has its rows.
    if (!cached || _pendingJumpId) {
        spawn(load(true), this, QStringLiteral("load messages"));
    } else {
        // A cache that a long scroll up left larger than the view holds opens on its newest
        // window, as a busy channel keeps it, and the cache keeps no more than that; the older
        // messages page in again on scrolling once the refresh has told what is there.
        const qsizetype past = std::max<qsizetype>(0, cached->size() - kHeldMessages);
        // The list is oldest first, so leaving out the first `past` messages keeps the newest
        // ones. A cache 50 over the limit loses its oldest 50; one within the limit gives 0 and is
        // taken whole.
        _messages = cached->mid(past);
        if (past > 0)
            cacheMessages(_messages);
        _optimistic.reset(_messages);
        _loading = false;
        _shownList = true;
        rebuild();
        spawn(load(false), this, QStringLiteral("refresh messages"));
    }
    spawn(loadServerForPlaceholder(), this, QStringLiteral("loading the server for the empty channel"));
    // Blocking or unblocking folds or unfolds every message of that author, wherever it stands, so
    // all rows are built again and not a chosen few.
    connect(&FriendStore::instance(), &FriendStore::changed, this, [this] { rebuild(); });
    // Blocked authors' messages are folded away once the list is known.
    spawn(FriendStore::instance().ensureBlockedLoaded(), this, QStringLiteral("loading the blocked list"));
    // Back from sleep, a long hide or a lost socket: what is cached may be stale, so load afresh.
    AppResumeRefresh::listen(this, [this] {
        // The cache entry is emptied at once, but the messages on screen stay up, without a
        // skeleton, until load() has the fresh page. If that load fails they remain, with the
        // error bar.
        cacheMessages(std::nullopt);
        spawn(load(false), this, QStringLiteral("refresh messages"));
    });
    connect(_services.readState, &ReadStateService::changed, this, &ChatView::refreshHeader);
    connect(_profiles, &ChatProfiles::changed, this, &ChatView::repatchProfiles);
    connect(_profiles, &ChatProfiles::ownProfileArrived, this, &ChatView::giveOwnMessagesTheirProfile);
    connect(&CommunityOverlays::instance(), &CommunityOverlays::changed, this, &ChatView::repatchProfiles);
    ensureOwnProfileCached();
    rebuild();
}

void ChatView::ensureOwnProfileCached() {
    spawn(_profiles->ensureOwnCached(TokenManager::instance().currentUserId().value_or(QString())), _profiles,
          QStringLiteral("caching the own profile"));
}

// Rows sent before the own profile was known, optimistic ones above all, show it now.
void ChatView::giveOwnMessagesTheirProfile(const QString& userId) {
    const std::optional<Json> profile = ChatProfiles::profileJsonForAuthor(userId);
    if (!profile)
        return;
    // Only messages still without a profile are filled in. The indexes are collected so that just
    // their rows are built again.
    QList<qsizetype> changed;
    for (qsizetype i = 0; i < _messages.size(); ++i)
        if (_messages[i].authorId == userId && !_messages[i].profiles) {
            _messages[i].profiles = profile;
            changed.append(i);
        }
    if (!changed.isEmpty())
        refreshRows(std::move(changed));
}

// Until the permissions are known the answer is yes, so the composer does not give way to the "no
// permission" bar while the channel loads. Once they are, either the administrator bit or the bit
// asked for is enough.
bool ChatView::canSendMessages() const {
    return !_permissionsLoaded || (_permissions & (kAdministrator | kSendMessages)) != 0;
}

bool ChatView::canAttachFiles() const {
    return !_permissionsLoaded || (_permissions & (kAdministrator | kAttachFiles)) != 0;
}

// Unlike sending and attaching, managing is refused until the permissions have been loaded, so
// nothing that depends on it is offered too early.
bool ChatView::canManageMessages() const {
    return _permissionsLoaded && (_permissions & (kAdministrator | kManageMessages)) != 0;
}

bool ChatView::canManageServer() const {
    return _permissionsLoaded && (_permissions & (kAdministrator | kManageServer)) != 0;
}

// The profile is whatever is known of the author at this moment and can be absent. The loading
// methods pass the same messages to resolveProfiles() afterwards, to fetch what is missing.
QList<ChatMessage> ChatView::chatMessagesOf(const QList<Message>& page) const {
    QList<ChatMessage> converted;
    converted.reserve(page.size());
    for (const Message& message : page)
        converted.append(
            ChatMessage::fromMessage(message, ChatProfiles::profileJsonForAuthor(message.authorId)));
    return converted;
}

QCoro::Task<> ChatView::load(bool showSkeleton) {
    // Made before the first wait. The view can be closed while a request runs, so after a wait
    // this guard has to be asked before any member is read or written; that is also why the
    // services and the channel id are held in locals.
    StillShown shown(this);
    MessageService& service = *_services.messages;
    ChannelService& channels = *_services.channels;
    const QString channelId = _channelId;
    if (showSkeleton) {
        _loading = true;
        refreshChrome();
    }
    // Both requests run at once; both are awaited before the view is looked at again.
    QCoro::Task<MessagePage> pageRequest = service.loadMessages(channelId);
    QCoro::Task<ChannelPermissionsResult> permissionsRequest =
        channels.getMyChannelPermissionsResult(channelId);
    MessagePage page = co_await pageRequest;
    const ChannelPermissionsResult permissions = co_await permissionsRequest;
    if (!shown)
        co_return;

    // When this request fails, the permissions from an earlier load stay in force, or the state of
    // "not known yet" if there was none.
    if (!permissions.failed) {
        _permissions = permissions.permissions;
        _permissionsLoaded = true;
    }
    _loading = false;
    if (page.failed) {
        // A failed load is not an empty channel: what is on screen stays, with the error.
        _loadFailed = true;
        // If no list was shown before, `_shownList` remains false, so the destructor does not
        // cache an empty channel. A pending jump also stays pending, for the next load that
        // succeeds.
        refreshChrome();
        co_return;
    }
    _loadFailed = false;
    const QList<ChatMessage> fresh = chatMessagesOf(page.messages);
    // The cache gets the server's page alone; the live and unsent messages added below are not
    // part of it yet.
    cacheMessages(fresh);

    QSet<QString> freshIds;
    for (const ChatMessage& message : fresh)
        freshIds.insert(message.id);
    takeReactionsAndTips(page);
    _reactions.removeIf([&](const auto& entry) { return !freshIds.contains(entry.key()); });
    _tips.removeIf([&](const auto& entry) { return !freshIds.contains(entry.key()); });

    // Kept besides the page: sends still on their way or failed (with their retry), and
    // messages newer than the page's newest that arrived live while the page was on its way.
    const std::optional<QDateTime> newestFresh = fresh.isEmpty() ? std::nullopt : fresh.last().createdAtDt();
    QList<ChatMessage> live;
    QList<ChatMessage> unsent;
    for (const ChatMessage& message : std::as_const(_messages)) {
        if (freshIds.contains(message.id))
            continue;
        // A failed message is kept wherever it came from. A pending one is kept only if this
        // view's pipeline made it, since another's send would have nobody here to finish it.
        if (message.isFailed || (message.isPending && _sendPipeline && _sendPipeline->madeHere(message.id))) {
            unsent.append(message);
        } else if (!message.isPending) {
            // With 12:00 as the page's newest time, a message of 12:01 that is not in the page
            // came in live and stays, while one of 11:59 goes, because the page would have held it
            // if it were still there. A message without a readable time goes too; an empty page
            // keeps all that have one.
            const std::optional<QDateTime> at = message.createdAtDt();
            if (at && (!newestFresh || *at > *newestFresh))
                live.append(message);
        }
    }
    // Unsent messages go last, as the newest rows, below what the server knows.
    _messages = fresh + live + unsent;
    // Tells a loadOlderPage() that is still waiting that the list it started from has been
    // replaced.
    ++_listLoads;
    _optimistic.reset(_messages);
    _hasMore = page.hasMore;
    _shownList = true;
    rebuild();
    _services.readState->markRead(channelId);
    resolveProfiles(fresh);
    spawn(loadRoleColors(), this, QStringLiteral("load role colours"));
    // Comes after rebuild(), because the jump looks for its target among the rows.
    revealPendingJump();
}

QCoro::Task<> ChatView::loadServerForPlaceholder() {
    StillShown shown(this);
    // Failures leave the placeholder as it was: the bare glow, or the face already chosen.
    std::optional<Server> server = co_await _services.servers->getServer(_params.serverId);
    if (!shown)
        co_return;
    const QList<Member> members = co_await _services.servers->loadMembers(_params.serverId);
    if (!shown)
        co_return;
    // Both values are set together, after both answers, so the placeholder does not choose its
    // face from a known server with a member count that has yet to arrive.
    _placeholderServer = std::move(server);
    _placeholderMemberCount = int(members.size());
    refreshChrome();
}

// Replaces the text already in the field. A composer that is not a MessageInput, or none at all,
// leaves the call without effect.
void ChatView::prefillComposer(const QString& text) {
    if (auto* input = qobject_cast<MessageInput*>(_composer.data())) {
        input->field()->setText(text);
        input->field()->setFocus();
    }
}

// No value and an empty list are different things: with no value the next opening loads behind the
// skeleton, while an empty list opens at once as a channel without messages.
void ChatView::cacheMessages(std::optional<QList<ChatMessage>> messages) {
    if (_cacheNotifier)
        _cacheNotifier->set(std::move(messages));
}

// Each entry replaces what was held for that message and leaves the other messages alone, so an
// older page adds to the reactions and tips already collected.
void ChatView::takeReactionsAndTips(const MessagePage& page) {
    for (auto it = page.reactions.cbegin(); it != page.reactions.cend(); ++it) {
        Json list = Json::array();
        for (const Reaction& reaction : it.value())
            list.push_back(reaction.toJson());
        _reactions.insert(it.key(), std::move(list));
    }
    for (auto it = page.tips.cbegin(); it != page.tips.cend(); ++it)
        _tips.insert(it.key(), it.value());
}

QCoro::Task<> ChatView::loadOlderMessages() {
    if (_loadingOlder || !_hasMore || _messages.isEmpty())
        co_return;
    co_await loadOlderPage();
}

// Needs at least one message, since the oldest one's time is the cursor; loadOlderMessages()
// checks that for the scrolling path. True means the page was taken in, even if it held nothing
// new. False means the view closed, the list was replaced or the request failed.
QCoro::Task<bool> ChatView::loadOlderPage() {
    StillShown shown(this);
    MessageService& service = *_services.messages;
    // Set before the refresh, which then adds the spinner row, and before the wait, so that
    // further scrolling does not ask for the same page again.
    _loadingOlder = true;
    refreshRows();
    const QString cursor = _messages.first().createdAt;
    const quint64 listLoads = _listLoads;
    MessagePage page = co_await service.loadMessages(_channelId, cursor);
    if (!shown)
        co_return false;
    // Cleared ahead of all the exits below: the refresh takes the spinner row out only when this
    // is false, and loadOlderWhenNearTop() would not ask again while it is true.
    _loadingOlder = false;
    if (_listLoads != listLoads) {
        // A refresh replaced the list while the page was on its way: the page ends before the
        // list's new oldest message, and joined to it would leave out what lies between. A user
        // still at the top gets the new list's older page instead.
        refreshRows();
        loadOlderWhenNearTop();
        co_return false;
    }
    if (page.failed) {
        // `_hasMore` is left as it was, so scrolling near the top again repeats the request.
        _loadFailed = true;
        refreshRows();
        co_return false;
    }
    _loadFailed = false;
    takeReactionsAndTips(page);
    QList<ChatMessage> older;
    // A page can overlap what is already held, and a message taken twice would give two rows one
    // key. The lookup goes through the list's rows, so it relies on them being in step with
    // `_messages`.
    for (ChatMessage& message : chatMessagesOf(page.messages))
        if (messageIndexOf(message.id) < 0)
            older.append(std::move(message));
    if (!older.isEmpty()) {
        _messages = older + _messages;
        cacheMessages(_messages);
    }
    _hasMore = page.hasMore;
    // The number of new messages tells refreshRows() how far the others moved: after 50 older
    // ones, the message that was at index 0 is at 50.
    refreshRows({}, older.size());
    resolveProfiles(older);
    co_return true;
}

void ChatView::dropMessagesAboveWindow() {
    // The messages just above what is placed stay, for the next scroll step to show.
    constexpr qsizetype kKeptAbovePlaced = 100;
    // Waits until the list is a whole batch over the limit, so that scrolling does not trim it
    // message by message. While an older page is on its way nothing goes: the oldest row is then
    // the spinner, and the page has to join the message its cursor came from.
    if (_noAccess || _loadingOlder || _messages.size() <= kHeldMessages + kDroppedAtOnce)
        return;
    // Starts past the end, so if no placed row belongs to a message the limit alone decides.
    qsizetype oldestPlaced = _messages.size();
    for (const QString& key : _list->placedKeys())
        if (const qsizetype index = messageIndexOf(key); index >= 0)
            oldestPlaced = std::min(oldestPlaced, index);
    // With 400 messages over the limit and the oldest placed one at index 250, the smaller of 400
    // and 250 - 100 is 150, which go if that makes a full batch. For a reader near the top the
    // second value is small or negative, and the next test ends the call.
    const qsizetype dropped = std::min(_messages.size() - kHeldMessages, oldestPlaced - kKeptAbovePlaced);
    if (dropped < kDroppedAtOnce)
        return;
    for (qsizetype i = 0; i < dropped; ++i) {
        const QString& id = _messages[i].id;
        _reactions.remove(id);
        _tips.remove(id);
        _revealedBlockedIds.remove(id);
    }
    _messages.remove(0, dropped);
    // The same number leaves the oldest end of both lists, which keeps messageIndexOf() right: the
    // newest rows keep their numbers while the message count shrinks.
    _list->removeOldestRows(int(dropped));
    // The noted separator moves along with its message: after dropping 50, index 70 becomes 20,
    // while index 30 went with its message and becomes -1, meaning none.
    _rowsUnreadIndex = std::max<int>(-1, _rowsUnreadIndex - int(dropped));
    // What was dropped can be fetched again, even if the channel's beginning had been reached
    // before.
    _hasMore = true;
    // The new oldest row was built under a message that went (its author block and day).
    refreshRows({0});
    FreedMemoryReturn::noteFreed();
}

void ChatView::onScroll() {
    const bool atBottom = _list->isWithinFromBottom(kViewAtBottomDistance);
    // `_scrolledUp` is the opposite of being at the bottom, so the two being equal means the
    // reader has just crossed the line. The rows are refreshed at that crossing and not at each
    // scroll step.
    if (atBottom == _scrolledUp) {
        _scrolledUp = !atBottom;
        if (atBottom) {
            // Reaching the bottom counts as having read everything: the count on the button, the
            // separator and the banner go, and the channel is marked read.
            _newBelowCount = 0;
            _unreadAtOpen = 0;
            _unreadSeparatorCleared = true;
            _services.readState->markRead(_channelId);
        }
        refreshRows();
    }
    dropMessagesAboveWindow();
    loadOlderWhenNearTop();
}

void ChatView::loadOlderWhenNearTop() {
    if (_hasMore && !_loadingOlder && !_loading && _list->isWithinFromTop(kViewLoadOlderDistance))
        spawn(loadOlderMessages(), this, QStringLiteral("load older messages"));
}

void ChatView::revealPendingJump() {
    if (!_pendingJumpId || !_list)
        return;
    // The id is taken out of the member before the jump starts, so a later load, such as the one
    // after sleep, does not jump there a second time.
    spawn(scrollToOrLoad(*std::exchange(_pendingJumpId, std::nullopt)), this,
          QStringLiteral("jump to message"));
}

void ChatView::jumpToMessage(const QString& messageId) {
    if (_list)
        spawn(scrollToOrLoad(messageId), this, QStringLiteral("jump to message"));
}

// The id is taken by value because the search can wait for several pages and outlast the caller's
// string.
QCoro::Task<> ChatView::scrollToOrLoad(QString messageId) {
    StillShown shown(this);
    std::optional<QString> targetTime;
    // If some reply has already brought in the quoted message, its time is known and goes to the
    // search along with the id; otherwise the search has the id alone.
    if (const auto known = _services.messages->replyTargets().constFind(messageId);
        known != _services.messages->replyTargets().constEnd())
        targetTime = known->createdAt;
    JumpToMessage::Steps steps;
    steps.isLoaded = [this](const QString& id) {
        return std::any_of(_messages.cbegin(), _messages.cend(),
                           [&](const ChatMessage& message) { return message.id == id; });
    };
    steps.oldestCreatedAt = [this]() -> std::optional<QString> {
        if (_messages.isEmpty())
            return std::nullopt;
        return _messages.first().createdAt;
    };
    steps.hasMore = [this] { return _hasMore; };
    steps.loadOlderPage = [this] { return loadOlderPage(); };
    QCoro::Task<bool> search = JumpToMessage::loadUntilLoaded(messageId, targetTime, std::move(steps), this);
    const bool found = co_await std::move(search);
    if (shown && found)
        revealAndFlash(messageId);
}

void ChatView::revealAndFlash(const QString& target) {
    // A message without a row is neither scrolled to nor marked.
    if (!_list->revealRow(target))
        return;
    _highlightedId = target;
    refreshRows();
    // The flash lasts two seconds; a newer highlight is not cleared by this one's timer.
    Clock::instance().singleShot(kViewHighlightMs, this, [this, target] {
        if (_highlightedId != target)
            return;
        _highlightedId.clear();
        refreshRows();
    });
}

int ChatView::unreadSeparatorIndex() const {
    return findUnreadSeparatorIndex(_messages, _unreadAtOpen,
                                    TokenManager::instance().currentUserId().value_or(QString()));
}

void ChatView::invalidateProfileCache(const QString& userId) {
    ChatProfiles::invalidate(userId);
}

void ChatView::resolveProfiles(const QList<ChatMessage>& messages) {
    spawn(_profiles->resolve(messages), _profiles, QStringLiteral("resolve author profiles"));
}

void ChatView::refetchAuthorProfile(const QString& userId) {
    // An author with no message in the loaded list has no row to update, so no request is made.
    const bool wrote = std::any_of(_messages.cbegin(), _messages.cend(),
                                   [&](const ChatMessage& message) { return message.authorId == userId; });
    if (!userId.isEmpty() && wrote)
        spawn(_profiles->refetch(userId), _profiles, QStringLiteral("refetch an author profile"));
}

void ChatView::repatchProfiles() {
    // The profiles are written into `_messages` here, and what comes back are the indexes whose
    // rows have to follow.
    QList<qsizetype> changed = _profiles->patch(_messages);
    // Replies name the author they quote, and tips the member they tip their hat to.
    const QList<ChatMessage>& messages = _messages;
    QSet<QString> patchedIds;
    for (const qsizetype index : std::as_const(changed))
        patchedIds.insert(messages[index].id);
    // A row can need a new look though its own author did not change. Tip rows are added on every
    // call, whatever patch() reported. An index may end up in the list twice, which refreshRows()
    // evens out when it sorts and merges.
    for (qsizetype i = 0; i < messages.size(); ++i)
        if ((messages[i].replyToId && patchedIds.contains(*messages[i].replyToId)) ||
            messages[i].content.startsWith(u"[tiphat"))
            changed.append(i);
    // The members sidebar's 30 s reload announces the same names again and again.
    if (changed.isEmpty())
        return;
    refreshRows(std::move(changed));
}

QCoro::Task<> ChatView::loadRoleColors() {
    StillShown shown(this);
    QCoro::Task<bool> loading = ChatMemberLoader::loadRoleColors(*_services.servers, _params.serverId);
    co_await std::move(loading);
    if (!shown)
        co_return;
    // The colours are those of every author line.
    rebuild();
    co_await refreshMentionSuggestions();
}

QCoro::Task<> ChatView::refreshMentionSuggestions() {
    StillShown shown(this);
    QCoro::Task<QList<MentionSuggestion>> listing =
        ChatMemberLoader::suggestionsForChannel(*_services.roles, _params.channel);
    QList<MentionSuggestion> suggestions = co_await std::move(listing);
    if (!shown)
        co_return;
    // Kept as well as passed on, because the composer can be set or replaced later; setComposer()
    // hands it the stored list.
    _mentionSuggestions = std::move(suggestions);
    if (auto* input = qobject_cast<MessageInput*>(_composer.data()))
        input->setMentionSuggestions(_mentionSuggestions);
    refreshChrome();
}

void ChatView::refreshBanner() {
    const std::optional<NewMessagesBannerText> text = newMessagesBannerText(
        _messages, _unreadAtOpen, _unreadSeparatorCleared,
        TokenManager::instance().currentUserId().value_or(QString()), QLocale(l10n::getDateLocale()));
    // The key stands for what the banner says. refreshChrome() calls this at every change of the
    // rows, and while the count, time and date are the same the existing banner stays, so a click
    // or hover on it is not cut short.
    const QString key =
        text ? QStringLiteral("%1|%2|%3").arg(text->count).arg(text->time, text->date) : QString();
    if (key == _bannerKey)
        return;
    _bannerKey = key;
    // It may be asking from inside its own click.
    if (_banner) {
        _banner->hide();
        _banner->deleteLater();
        _banner = nullptr;
    }
    if (!text)
        return;
    _banner = new NewMessagesBanner(text->count, text->time, text->date, _messageArea);
    _banner->setObjectName(QStringLiteral("new_messages_banner"));
    connect(_banner, &NewMessagesBanner::openRequested, this, [this] {
        // The list reports the move itself, which updates the scrolled-up state.
        if (const int index = unreadSeparatorIndex(); index >= 0)
            _list->revealRow(_messages[index].id);
    });
    connect(_banner, &NewMessagesBanner::markReadRequested, this, [this] {
        _unreadSeparatorCleared = true;
        refreshRows();
    });
    _banner->show();
}

// Gathers what one build of the rows needs. The lists are taken as they are now, but the callbacks
// read this view and the shared stores when they are called, so the result is for use at once and
// not for keeping.
ChatRowInputs ChatView::rowInputs() {
    ChatRowInputs inputs;
    inputs.messages = _messages;
    inputs.loadingOlder = _loadingOlder;
    inputs.unreadSeparatorIndex = unreadSeparatorIndex();
    inputs.unreadSeparatorShown = !_unreadSeparatorCleared && _unreadAtOpen > 0;
    inputs.currentUserId = TokenManager::instance().currentUserId().value_or(QString());
    inputs.highlightedId = _highlightedId;
    inputs.serverName = _params.serverName;
    inputs.revealedBlockedIds = _revealedBlockedIds;
    inputs.isBlockedAuthor = [](const QString& authorId) {
        return FriendStore::instance().stateOf(authorId) == FriendState::blocked;
    };
    inputs.authorName = [](const ChatMessage& message) {
        // A name that cannot be worked out gives way to the author's id, so that one bad message
        // does not stop the whole list from being built.
        try {
            return message.authorDisplayName([](const QString& key) { return l10n::tr(key); });
        } catch (const std::exception&) {
            return message.authorId;
        }
    };
    inputs.knownNameOf = [](const QString& userId) {
        return ChatMemberTables::current().knownNameOf(userId);
    };
    // Labels name the day relative to today, so they are kept only while the day lasts.
    // The local day is worked out when it ends, not at every message: the conversion is costly.
    const QDateTime now = Clock::instance().now();
    const qint64 nowMs = now.toMSecsSinceEpoch();
    // The day runs from its first millisecond up to, but not including, the first of the next. The
    // labels are also dropped when the date locale changes, and retranslate() empties the day to
    // force the same.
    if (nowMs < _timeLabelsDay.fromMs || nowMs >= _timeLabelsDay.untilMs ||
        l10n::getDateLocale() != _timeLabelsLocale) {
        _timeLabels.clear();
        const QDate today = now.toLocalTime().date();
        // The end is the start of tomorrow and not 24 hours on, since a day on which the clocks
        // change is shorter or longer.
        _timeLabelsDay = {today.startOfDay().toMSecsSinceEpoch(),
                          today.addDays(1).startOfDay().toMSecsSinceEpoch()};
        _timeLabelsLocale = l10n::getDateLocale();
    }
    inputs.knownDayFromMs = _timeLabelsDay.fromMs;
    inputs.knownDayUntilMs = _timeLabelsDay.untilMs;
    // Labels are stored by minute: messages of 10:15:03 and 10:15:40 share one, and the second
    // costs a lookup instead of a formatting. A time that cannot be read gives an empty label.
    inputs.timeLabel = [this, now](const QString& createdAt) {
        const std::optional<qint64> minute = minuteOfTimestamp(createdAt);
        if (!minute)
            return QString();
        auto cached = _timeLabels.find(*minute);
        if (cached == _timeLabels.end())
            cached = _timeLabels.insert(*minute,
                                        formatMessageTime(
                                            createdAt, now, [](const QString& key) { return l10n::tr(key); },
                                            QLocale(_timeLabelsLocale)));
        return *cached;
    };
    inputs.reactions = _reactions;
    inputs.tips = _tips;
    inputs.personOf = [](const QString& userId) { return ChatMemberTables::current().personOf(userId); };
    if (_actions)
        inputs.embedHeightOf = [actions = _actions](const ChatMessage& message) {
            return actions->embedHeightOf(message);
        };
    if (_extras) {
        inputs.extrasHeightOf = [extras = _extras](const ChatMessage& message) {
            return extras->extrasHeightOf(message);
        };
        inputs.contentWidthLimitOf = [extras = _extras](const ChatMessage& message) {
            return extras->contentWidthLimitOf(message);
        };
    }
    const MessageService* service = _services.messages;
    // The quoted message may be older than anything loaded, so it is looked up among the reply
    // targets and not in `_messages`. One not known there gives nothing, and the builder has to
    // cope with that.
    inputs.replyTargetOf = [service](const QString& id) -> std::optional<ChatMessage> {
        const auto cached = service->replyTargets().constFind(id);
        if (cached == service->replyTargets().constEnd())
            return std::nullopt;
        return ChatMessage::fromMessage(*cached, ChatProfiles::profileJsonForAuthor(cached->authorId));
    };
    inputs.roleColorOf = [](const QString& authorId) {
        return CacheManager::instance().roleColorsByUserId.get(authorId);
    };
    if (_params.showRoleIcons)
        inputs.roleIconOf = [](const QString& authorId) {
            return CacheManager::instance().roleIcons.get(authorId);
        };
    return inputs;
}

void ChatView::rebuild() {
    // The destructor sets this before it closes the pipeline, whose failed sends would otherwise
    // have rows built for a view that is going away.
    if (_closing)
        return;
    if (!_noAccess) {
        const ChatRowInputs inputs = rowInputs();
        _list->setRows(buildChatRows(inputs));
        noteRowsShow(inputs);
    }
    refreshChrome();
}

// Remembers which row carries the separator and which the highlight. refreshRows() compares this
// with the new inputs to find the rows that must lose or gain a mark, so each build of rows has to
// end up here. -1 stands for no separator.
void ChatView::noteRowsShow(const ChatRowInputs& inputs) {
    _rowsUnreadIndex = inputs.unreadSeparatorShown ? inputs.unreadSeparatorIndex : -1;
    _rowsHighlightedId = inputs.highlightedId;
}

qsizetype ChatView::messageIndexOf(const QString& id) const {
    // Rows follow the messages one to one, the newest first.
    const int row = _list && !id.isEmpty() ? _list->indexOf(id) : -1;
    // With 5 messages, row 0 is index 4 and row 4 is index 0. The spinner row would give -1. The
    // id is compared once more below, so a list out of step answers -1 and not the index of
    // another message.
    const qsizetype index = row < 0 ? -1 : _messages.size() - 1 - row;
    return index >= 0 && index < _messages.size() && _messages[index].id == id ? index : -1;
}

// An index outside the list comes back alone; refreshRows() drops it, so a caller may pass on the
// -1 of messageIndexOf() unchecked.
QList<qsizetype> ChatView::withRowsQuoting(qsizetype index) const {
    QList<qsizetype> indices{index};
    if (index < 0 || index >= _messages.size())
        return indices;
    // A reply comes after what it answers.
    const QString& id = _messages[index].id;
    for (qsizetype i = index + 1; i < _messages.size(); ++i)
        if (_messages[i].replyToId == id)
            indices.append(i);
    return indices;
}

// The indexes in `changed` are those of `_messages` as it is now, after any older messages were
// put in front; `prepended` says how many those were. Messages added at the end need no mention,
// as they are found by counting. With no arguments it still adds missing rows and updates the
// spinner, the separator and the highlight.
void ChatView::refreshRows(QList<qsizetype> changed, qsizetype prepended) {
    if (_closing)
        return;
    if (_noAccess) {
        refreshChrome();
        return;
    }
    const NewestFirstRows& rows = _list->rows();
    // The spinner has a row but no message, so it is left out of the count of rows that are
    // matched against the messages.
    const bool spinnerShown = !rows.isEmpty() && rows.last().kind == ChatListRow::Kind::loadingOlder;
    const qsizetype kept = rows.size() - (spinnerShown ? 1 : 0);
    const qsizetype count = _messages.size();
    // The rows must be those of the messages between the prepended and the appended ones;
    // anything else (messages that went, a list out of step) builds every row again.
    const auto keptInStep = [&](qsizetype row) {
        // With 50 prepended and 100 rows kept, row 0 belongs to index 149 and row 99 to index 50.
        // Only these two ends are compared. A key that differs is accepted if its index is in
        // `changed`, as the row is built again below anyway.
        const qsizetype index = prepended + kept - 1 - row;
        return rows[row].key == _messages[index].id || changed.contains(index);
    };
    if (prepended < 0 || prepended + kept > count ||
        (kept > 0 && (!keptInStep(0) || !keptInStep(kept - 1)))) {
        rebuild();
        return;
    }
    // The rows on screen move once for all the rows changed here, before the chrome is placed
    // over them.
    std::optional<MessageListView::ChangeBatch> batch(std::in_place, *_list);
    if (spinnerShown && !_loadingOlder)
        _list->removeRow(int(kept));
    // New messages get a row holding their key first, so that every message index names its
    // row; the spans below build them with their neighbours.
    for (qsizetype i = prepended - 1; i >= 0; --i) {
        ChatListRow placeholder;
        placeholder.key = _messages[i].id;
        // With 100 rows kept and 50 prepended, index 49 goes in at row 100, right after the oldest
        // kept row, and index 0 ends at row 149. The spinner had to be removed before this, or
        // these rows would land behind it.
        _list->insertRow(int(kept + prepended - 1 - i), std::move(placeholder));
        changed << i;
    }
    // The message that used to be the oldest now has one above it, which can change its author
    // block and its day line.
    if (prepended > 0)
        changed << prepended;
    // Each new message goes in at row 0 and pushes the one before it up, so going through them
    // oldest first leaves the newest at row 0.
    for (qsizetype i = prepended + kept; i < count; ++i) {
        ChatListRow placeholder;
        placeholder.key = _messages[i].id;
        _list->insertRow(0, std::move(placeholder));
        changed << i;
    }
    if (_loadingOlder && !spinnerShown)
        _list->insertRow(int(_list->rows().size()), loadingOlderRow());

    const ChatRowInputs inputs = rowInputs();
    const int unread = inputs.unreadSeparatorShown ? inputs.unreadSeparatorIndex : -1;
    // The noted index is from before the older messages came in. A separator noted at 10 is at 60
    // after 50 of them, and if the new index is 60 too, its row is left alone. If they differ, the
    // old row must lose the mark and the new one gain it.
    const int unreadShown = _rowsUnreadIndex < 0 ? -1 : _rowsUnreadIndex + int(prepended);
    if (unread != unreadShown)
        changed << unreadShown << unread;
    // Either lookup can give -1, for no highlight or a message that is gone; such indexes are
    // removed before the building starts.
    if (_highlightedId != _rowsHighlightedId)
        changed << messageIndexOf(_rowsHighlightedId) << messageIndexOf(_highlightedId);
    noteRowsShow(inputs);

    // The lookup by id goes through the list's rows, so the builder can be used only after the
    // placeholder rows above are in.
    ChatRowBuilder builder(inputs, [this](const QString& id) { return messageIndexOf(id); });
    const auto replace = [&](MessageSpan span) {
        const QList<ChatListRow> built = builder.rowsOf(span);
        // The built rows run oldest first, the list newest first: with 150 messages and a span
        // starting at 148, the first built row goes to row 1 and the second to row 0.
        for (qsizetype k = 0; k < built.size(); ++k)
            _list->replaceRow(int(count - 1 - (span.first + k)), built[k]);
    };
    changed.removeIf([count](qsizetype index) { return index < 0 || index >= count; });
    std::sort(changed.begin(), changed.end());
    std::optional<MessageSpan> pending;
    for (const qsizetype index : std::as_const(changed)) {
        const MessageSpan span = builder.spanAround(index);
        // Spans that touch or overlap are joined, so that neighbours are built once: 10 to 12 and
        // 13 to 14 become 10 to 14, while 16 to 17 stays apart. This relies on the indexes having
        // been sorted.
        if (pending && span.first <= pending->last + 1) {
            pending->last = std::max(pending->last, span.last);
            continue;
        }
        if (pending)
            replace(*pending);
        pending = span;
    }
    if (pending)
        replace(*pending);
    batch.reset();
    refreshChrome();
}

void ChatView::refreshChrome() {
    if (_closing)
        return;
    if (_noAccess) {
        emit rebuilt();
        return;
    }
    // In a narrow window text selection is off; resizeEvent() sets this again when the width
    // crosses that line.
    _list->setSelectionEnabled(!isNarrowScreen(this));
    _list->setVisible(!_loading);
    _skeleton->setVisible(_loading);
    _placeholder->setVisible(!_loading && !_loadingOlder && _messages.isEmpty());
    _placeholder->setFace(EmptyChannelPlaceholder::faceFor(_placeholderMemberCount, _placeholderServer.has_value(),
                                                           _permissions));
    _errorBar->setVisible(_loadFailed);
    _scrollButton->setVisible(_scrolledUp);
    _scrollButton->setNewBelowCount(_newBelowCount);
    // The order matters from here: the banner's height decides where the list begins, so it is
    // settled before the area is laid out, and the action bar, editor and polls are placed last,
    // over the list's final position.
    refreshBanner();
    refreshHeader();
    rebuildBottom();
    layOutMessageArea();
    if (_actions) {
        _actions->placeBar();
        _actions->placeEditor();
        _actions->placePolls();
    }
    emit rebuilt();
}

void ChatView::refreshHeader() {
    if (!_header)
        return;
    _header->setVisible(!isNarrowScreen(this));
    ReadStateService& readState = *_services.readState;
    const QString channelId = _channelId;
    // A channel that is both muted and set to mentions only shows as muted. The handler given with
    // each of these levels undoes it; the normal level has nothing to undo. The request is tied to
    // the read state service and not to this view, so it can finish after the channel is closed.
    if (readState.isChannelMuted(channelId))
        _header->setNotificationLevel(ChatHeader::NotificationLevel::muted, [&readState, channelId] {
            spawn(settleLevelChange(readState.unmuteChannel(channelId)), &readState,
                  QStringLiteral("unmute channel"));
        });
    else if (readState.isChannelMentionsOnly(channelId))
        _header->setNotificationLevel(ChatHeader::NotificationLevel::mentionsOnly, [&readState, channelId] {
            spawn(settleLevelChange(readState.unsetChannelMentionsOnly(channelId)), &readState,
                  QStringLiteral("disable mentions only"));
        });
    else
        _header->setNotificationLevel(ChatHeader::NotificationLevel::normal, {});
}

void ChatView::refreshAttachControls() {
    const bool attach = canAttachFiles();
    if (_dropClaim)
        _dropClaim->setEnabled(attach);
    auto* input = qobject_cast<MessageInput*>(_composer.data());
    if (!input || !_attachments)
        return;
    input->setCanPickFile(attach);
    input->setCanSendAsFile(attach);
    input->setCanAttachGif(attach);
    // The composer is told of no permissions until they are loaded, although `attach` is already
    // true by then.
    input->setPermissions(_permissionsLoaded ? _permissions : 0);
    if (attach) {
        // The permission is asked for again at the moment of the paste, as it can change after the
        // handler was set. Without permission both handlers are emptied below, which takes away
        // those of an earlier call.
        input->setPasteImageHandler([this](const QByteArray& bytes, const QString& name) {
            if (canAttachFiles())
                _attachments->addPasted(bytes, name);
        });
        input->setPasteFilesHandler([this](const QStringList& paths) {
            if (canAttachFiles())
                spawn(_attachments->stagePasted(paths), _attachments, QStringLiteral("staging pasted files"));
        });
    } else {
        input->setPasteImageHandler({});
        input->setPasteFilesHandler({});
    }
}

void ChatView::rebuildBottom() {
    refreshAttachControls();
    enum class Bottom { archived, timedOut, noPermission, composer };
    // The first reason that applies wins: in an archived thread a user who is also timed out sees
    // the archived bar, and lack of permission shows only when neither of the others holds.
    const Bottom wanted = _isArchived          ? Bottom::archived
                          : _myTimeout         ? Bottom::timedOut
                          : !canSendMessages() ? Bottom::noPermission
                                               : Bottom::composer;
    if (_notice && (wanted != Bottom::archived && wanted != Bottom::noPermission)) {
        delete _notice;
        _notice = nullptr;
    }
    if (_timeoutBanner && wanted != Bottom::timedOut)
        delete _timeoutBanner.data();
    // The composer is hidden and not deleted, so the text and attachments in it are still there
    // when the reason passes.
    _composerBlock->setVisible(wanted == Bottom::composer);
    _typing->setTypists(_typists);

    if (wanted == Bottom::timedOut) {
        if (!_timeoutBanner) {
            _timeoutBanner = new TimeoutBanner(*_myTimeout, _bottom);
            // The banner goes in the next turn, not inside its own signal.
            connect(
                _timeoutBanner, &TimeoutBanner::expired, this, [this] { setMyTimeout(std::nullopt); },
                Qt::QueuedConnection);
            _bottomLayout->addWidget(_timeoutBanner);
        } else {
            _timeoutBanner->setTimeout(*_myTimeout);
        }
    }
    if (wanted == Bottom::archived || wanted == Bottom::noPermission) {
        const QString name = wanted == Bottom::archived ? QStringLiteral("thread_archived")
                                                        : QStringLiteral("no_send_permission");
        // The object name records which of the two bars is up and is also the key of its text. The
        // same bar stays through repeated calls; the other one is replaced.
        if (!_notice || _notice->objectName() != name) {
            delete _notice;
            auto* bar = new ChatSurface(wanted == Bottom::archived, _bottom);
            bar->setObjectName(name);
            auto* row = new QHBoxLayout(bar);
            row->setContentsMargins(16, 14, 16, 14);
            row->addStretch(1);
            if (wanted == Bottom::archived) {
                auto* icon = new QLabel(bar);
                icon->setPixmap(chatIcon(ChatIcon::archive, AppColors::textSecondary(), 18).pixmap(18, 18));
                row->addWidget(icon);
            }
            row->addWidget(chatNoticeLabel(l10n::tr(name), bar));
            row->addStretch(1);
            _notice = bar;
            _bottomLayout->addWidget(bar);
        }
    }
}

// A language chosen at run time shows at once, in the rows' marks and times as in the bars.
void ChatView::retranslate() {
    _errorBar->setText(l10n::tr(QStringLiteral("messages_load_failed")));
    // All that holds finished text is thrown away before the rebuild: the notice is made again by
    // rebuildBottom(), the empty key lets refreshBanner() make a new banner, and the emptied day
    // makes rowInputs() format the times afresh.
    delete _notice;
    _notice = nullptr;
    _bannerKey.clear();
    _timeLabelsDay = {};
    _bubbleRenderer->invalidateLayouts();
    _list->invalidateLayouts();
    rebuild();
}

void ChatView::layOutMessageArea() {
    if (!_messageArea)
        return;
    const QRect area = _messageArea->rect();
    // The banner stands above the list, not over its newest rows.
    const int bannerHeight = _banner ? _banner->sizeHint().height() : 0;
    if (_banner)
        _banner->setGeometry(0, 0, area.width(), bannerHeight);
    // A banner 32 high in an area of 600 leaves the list 568, starting at 32. The placeholder and
    // the skeleton still cover the whole area.
    _list->setGeometry(area.adjusted(0, bannerHeight, 0, 0));
    _placeholder->setGeometry(area);
    _skeleton->setGeometry(area);
    const QSize error = _errorBar->sizeHint();
    _errorBar->setGeometry((area.width() - error.width()) / 2, 12, error.width(), error.height());
    // The button ends 12 from the right and bottom edges, 16 less 4.
    _scrollButton->move(area.width() - 16 - _scrollButton->width() + 4,
                        area.height() - 16 - _scrollButton->height() + 4);
    // The overlays stand over the list (and a banner made since) in this order. Raised again
    // when they already do, each would move and all four be reordered, at every change of the
    // rows.
    const std::array<QWidget*, 4> overlays{_placeholder, _skeleton, _errorBar, _scrollButton};
    // Qt keeps child widgets in stacking order with the topmost last, so comparing the end of this
    // list shows whether the overlays are already on top. The size is tested first because
    // stepping back four places needs at least four children.
    const QObjectList& stacked = _messageArea->children();
    if (stacked.size() < qsizetype(overlays.size()) ||
        !std::equal(overlays.begin(), overlays.end(), stacked.end() - qsizetype(overlays.size())))
        for (QWidget* overlay : overlays)
            overlay->raise();
}

void ChatView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (_noAccess)
        return;
    // Crossing the narrow-window line takes the header away and text selection with it.
    refreshHeader();
    _list->setSelectionEnabled(!isNarrowScreen(this));
}

void ChatView::leave() {
    // The destructor disposes of the draft too, so dispose() has to bear being called a second
    // time.
    if (_draft)
        _draft->dispose();
}

void ChatView::showComposerNotice(const QString& text, bool isError) {
    if (!_composerNotice)
        return;
    _composerNotice->setNotice(text, isError);
    emit rebuilt();
}

CommandAnswerStrip* ChatView::commandStrip() const {
    return _commandStrip.data();
}

void ChatView::setRunningCommand(std::optional<RunningCommand> running) {
    // The strip's own closing callback leads here, so it is hidden now and deleted in a later
    // turn, not while its code is still running.
    if (_commandStrip) {
        _commandStrip->hide();
        _commandStrip->deleteLater();
        _commandStrip.clear();
    }
    _runningCommand = std::move(running);
    if (_runningCommand && _composerBlock) {
        // The start time tells runs apart: if the strip of an earlier run reports its end after a
        // new command has started, the times differ and the new strip stays.
        const qint64 startedAt = _runningCommand->startedAtMicros;
        _commandStrip = new CommandAnswerStrip(*_runningCommand, *_services.endpoints,
                                               [self = QPointer<ChatView>(this), startedAt] {
                                                   // Only the strip of this run closes it.
                                                   if (self && self->_runningCommand &&
                                                       self->_runningCommand->startedAtMicros == startedAt)
                                                       self->setRunningCommand(std::nullopt);
                                               },
                                               _composerBlock);
        auto* column = static_cast<QVBoxLayout*>(_composerBlock->layout());
        // Goes right below the notice and so above the composer, which was added at the end.
        column->insertWidget(column->indexOf(_composerNotice) + 1, _commandStrip);
        _commandStrip->show();
    }
    emit rebuilt();
}

// Takes ownership: the composer becomes a child of the block and is deleted when the next one is
// set, so each call needs a new widget or null. Without access it returns at once and the widget
// stays with the caller. One that is not a MessageInput is shown but not connected to anything.
void ChatView::setComposer(QWidget* composer) {
    if (!_composerBlock)
        return;
    // The draft goes first because it works on the old composer's field, which the deletion of
    // that composer takes with it.
    delete _draft; // saves what the old composer still had pending
    _draft = nullptr;
    delete _composer.data();
    _composer = composer;
    if (composer) {
        composer->setParent(_composerBlock);
        _composerBlock->layout()->addWidget(composer);
    }
    if (auto* input = qobject_cast<MessageInput*>(composer)) {
        // The chat view has no message editing in its composer, so the draft is never held back.
        _draft = new ComposerDraft(*input->field(), DraftKey::channel(_params.serverId, _channelId),
                                   DraftStore::instance(), &ComposerDraft::never, this);
        _draft->attach();
        _sendPipeline->attachComposer(input);
        _liveEvents->attachComposer(input);
        connect(input, &MessageInput::pickFileRequested, this, [this] {
            if (canAttachFiles())
                _attachments->pickFile();
        });
        connect(input, &MessageInput::editLastOwnMessageRequested, _actions,
                &ChatMessageActions::editLastOwnMessage);
        input->setCanCreatePoll(true);
        connect(input, &MessageInput::createPollRequested, _actions, &ChatMessageActions::createPoll);
        connect(input, &MessageInput::removeAttachmentRequested, _attachments,
                &ChatAttachments::removeAttachment);
        connect(input, &MessageInput::gifPicked, this, [this](const QString& url) {
            if (canAttachFiles())
                _attachments->attachGif(url);
        });
        if (_services.servers) {
            spawn(loadComposerBotCommands(*_services.servers, input, _channelId), input,
                  QStringLiteral("load bot commands"));
            // The bots changed their commands: one reload after a burst of changes.
            delete _commandRefresh;
            // The refresh of the previous composer was deleted just before, so a change of the
            // commands leads to one reload and not to one for each composer there has been.
            _commandRefresh = new CommandRefresh(
                [this, input = QPointer<MessageInput>(input)] {
                    if (input)
                        spawn(loadComposerBotCommands(*_services.servers, input, _channelId), input,
                              QStringLiteral("reload bot commands"));
                },
                this);
            // Follows the socket in use now; the connection below moves on to the new one when the
            // community server is switched.
            _commandRefresh->follow(_services.endpoints->communityWs());
            connect(_services.endpoints, &ApiConfig::communityServerSwitched, _commandRefresh,
                    &CommandRefresh::follow);
        }
        // Attachments, permissions and mention suggestions may have arrived before this composer
        // existed, so it is given the current state of each.
        input->setAttachments(_attachments->pending());
        refreshAttachControls();
        input->setMentionSuggestions(_mentionSuggestions);
        // Writing means the user has seen what is new: the separator and the banner go.
        connect(input, &MessageInput::focused, this, [this] {
            // Once both are cleared, further focus changes end here and do not refresh the rows
            // again.
            if (_unreadSeparatorCleared && _unreadAtOpen == 0)
                return;
            _unreadSeparatorCleared = true;
            _unreadAtOpen = 0;
            refreshRows();
        });
    }
}

void ChatView::setRowRenderer(MessageRowRenderer* renderer) {
    // Null brings back the view's own bubble renderer, which the list owns and which therefore
    // still exists.
    if (_list)
        _list->setRenderer(renderer ? renderer : _bubbleRenderer);
}

void ChatView::setTypists(QList<Typist> typists) {
    // Kept because rebuildBottom() hands the list to the typing line again at each refresh.
    _typists = std::move(typists);
    if (_typing)
        _typing->setTypists(_typists);
    emit rebuilt();
}

void ChatView::setMyTimeout(std::optional<MemberTimeout> timeout) {
    // refreshChrome() then swaps the bottom bar: a value puts the timeout banner in the composer's
    // place, or gives a banner already there its new end, and no value brings back whatever
    // applies without it. The banner's expiry signal ends here as well, one turn later, as this
    // call deletes the banner.
    _myTimeout = std::move(timeout);
    refreshChrome();
}

} // namespace belmiq
