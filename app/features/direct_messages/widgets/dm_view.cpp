/*
 * Runs one direct-message conversation: it loads pages, follows live events, sends through a queue
 * and draws the result. Handlers and coroutines write into _state, and refresh() rebuilds the rows
 * from it. The constructor wires the widgets once; startConversation() subscribes and loads, and
 * switchConversation() tears down under the old id, resets _state and starts again with the same
 * widgets. Coroutines whose answer belongs to one conversation hold a QPointer and a copy of
 * _generation, and drop their result if the view is gone or has moved on.
 */
#include "features/direct_messages/widgets/dm_view.h"

#include "core/api/token_manager.h"
#include "core/constants/app_colors.h"
#include "core/crypto/dm_crypto.h"
#include "core/crypto/e2ee_service.h"
#include "core/l10n/date_format.h"
#include "core/l10n/translations.h"
#include "core/services/composer_draft.h"
#include "core/services/dm_service.h"
#include "core/services/friend_store.h"
#include "core/services/profile_service.h"
#include "core/services/recent_destinations.h"
#include "core/services/server_service.h"
#include "core/services/storage_service.h"
#include "core/sound/sound_notification_service.h"
#include "core/theme/app_fonts.h"
#include "core/utils/after_next_frame.h"
#include "core/utils/clock.h"
#include "core/utils/debug_print.h"
#include "core/utils/platform/file_transfer.h"
#include "core/utils/platform/sighted_poll.h"
#include "core/utils/spawn.h"
#include "core/utils/text/attachment_kind.h"
#include "core/utils/text/dice_roller.h"
#include "core/utils/text/file_format.h"
#include "core/utils/text/kaomoji.h"
#include "core/utils/text/message_time.h"
#include "core/utils/text/spoiler_command.h"
#include "core/utils/transient_notice.h"
#include "features/chat/services/chat_attachments.h"
#include "features/chat/services/message_list_extras.h"
#include "features/chat/utils/chat_row_builder.h"
#include "features/chat/utils/unread_position.h"
#include "features/chat/widgets/bubble_row_renderer.h"
#include "features/chat/widgets/composer/composer_field.h"
#include "features/chat/widgets/composer/composer_send_request.h"
#include "features/chat/widgets/composer/message_input.h"
#include "features/chat/widgets/composer/style_help_dialog.h"
#include "features/chat/widgets/message_list_view.h"
#include "features/direct_messages/services/dm_messages_cache.h"
#include "features/direct_messages/services/dm_send_effect.h"
#include "features/direct_messages/services/dm_upload.h"
#include "features/direct_messages/utils/dm_echo.h"
#include "features/direct_messages/widgets/dm_call_area.h"
#include "features/direct_messages/widgets/dm_call_line.h"
#include "features/direct_messages/widgets/dm_header.h"
#include "features/direct_messages/widgets/dm_list_rows.h"
#include "features/direct_messages/widgets/dm_message_actions.h"
#include "features/direct_messages/widgets/dm_row_renderer.h"
#include "features/direct_messages/widgets/dm_search_panel.h"
#include "features/direct_messages/widgets/dm_strips.h"
#include "shared/widgets/people_dialog_seams.h"
#include "shared/widgets/window_drop_target.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QToolButton>
#include <QVBoxLayout>

namespace belmiq {

// Plaintext and successfully opened messages show their stored content. In the other states the
// content is not consulted, and the text is chosen by the state alone.
QString dmShownContent(const DmMessage& message) {
    if (message.encState == EncState::plaintext || message.encState == EncState::ok)
        return message.content;
    // A message that cannot be read says so; it never stands as an empty bubble.
    const QString placeholder = DmCrypto::placeholderFor(message.encState);
    // A state for which the crypto layer gives an empty placeholder falls back to the general
    // failure text.
    return placeholder.isEmpty() ? l10n::tr(QStringLiteral("e2ee_msg_failed")) : placeholder;
}

namespace {

// A display name that is present but empty counts as missing: an empty one with the user name
// "ana" gives "ana".
QString participantName(const Participant& participant) {
    if (participant.displayName && !participant.displayName->isEmpty())
        return *participant.displayName;
    return participant.username;
}

// Keeps the order of the list; an empty list gives an empty array, not null.
Json reactionsJson(const QList<Reaction>& reactions) {
    Json list = Json::array();
    for (const Reaction& reaction : reactions)
        list.push_back(reaction.toJson());
    return list;
}

// A message without reactions has no entry.
void putReactions(QHash<QString, Json>& into, const QString& messageId, const QList<Reaction>& reactions) {
    // The entry is replaced as a whole, so callers must pass the message's complete reaction list
    // and not a change to it.
    if (reactions.isEmpty())
        into.remove(messageId);
    else
        into.insert(messageId, reactionsJson(reactions));
}

// The display name, else the user name; a null or missing one counts as empty.
QString profileName(const Json& profile) {
    if (!profile.is_object())
        return {};
    // With {"display_name": null, "username": "ana"} the null fails is_string(), the loop goes on
    // to the second key and the answer is "ana".
    for (const char* key : {"display_name", "username"})
        if (const auto found = profile.find(key); found != profile.end() && found->is_string())
            if (QString name = jsonToQString(*found); !name.isEmpty())
                return name;
    return {};
}

} // namespace

// One copy for the whole process, handed out by reference so that loadMyProfile() can both read
// and replace it. A view opened later shows the own name and avatar from it before its own fetch
// ends.
std::optional<User>& DmView::cachedOwnDmProfile() {
    static std::optional<User> profile;
    return profile;
}

DmView::DmView(DmViewParams params, QWidget* parent)
    : QWidget(parent)
    , _params(std::move(params)) {
    makeSendQueue();
    setObjectName(QStringLiteral("dm_view"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    _header = new DmHeader(this);
    connect(_header, &DmHeader::callRequested, this, [this](bool video) {
        if (_params.onStartCall)
            _params.onStartCall(video);
    });
    connect(_header, &DmHeader::profileRequested, this, &DmView::openPartnerProfile);
    // _search doubles as the open flag: it is null while the panel is closed, so one signal serves
    // both ways.
    connect(_header, &DmHeader::searchToggled, this, [this] { _search ? closeSearch() : openSearch(); });
    // The dialog is reached through a replaceable hook. Nothing happens while no hook is set or
    // the conversation has no partner.
    connect(_header, &DmHeader::verifyRequested, this, [this] {
        if (const std::optional<QString> partner = partnerId(); partner && PeopleDialogSeams::instance().safetyNumber)
            PeopleDialogSeams::instance().safetyNumber(this, partnerName(), *partner);
    });
    column->addWidget(_header);
    buildStrips(column);

    _callArea = new DmCallArea(
        [this] {
            // onStartCall takes the video flag, so a call started from the call area begins
            // without video.
            if (_params.onStartCall)
                _params.onStartCall(false);
        },
        this);
    _callArea->hide();
    column->addWidget(_callArea);

    _list = new MessageListView(this);
    _list->setObjectName(QStringLiteral("dm_message_list"));
    _renderer = new BubbleRowRenderer(_list);
    // Wraps the bubble renderer to add the call lines. This view owns the wrapper while the list
    // is given a bare pointer to it, which is why the destructor detaches it.
    _rows = std::make_unique<DmRowRenderer>(*_renderer);
    _list->setRenderer(_rows.get());
    connect(_renderer, &BubbleRowRenderer::rowChanged, _list, &MessageListView::invalidateRow);
    connect(_list, &MessageListView::retryRequested, this, &DmView::retry);
    connect(_list, &MessageListView::reactionActivated, this, &DmView::reactTo);
    connect(_list, &MessageListView::replyQuoteActivated, this, [this](const QString& messageId) {
        spawn(jumpToMessage(messageId), this, QStringLiteral("jumping to a quoted direct message"));
    });
    connect(_list, &MessageListView::scrolled, this, &DmView::onScrolled);
    column->addWidget(_list, 1);

    column->addWidget(_cooldown);
    _typing = new QLabel(this);
    _typing->setObjectName(QStringLiteral("dm_typing"));
    _typing->setFont(appFont(12));
    _typing->setContentsMargins(16, 0, 16, 2);
    _typing->setVisible(false);
    column->addWidget(_typing);
    column->addWidget(_notEncrypted);

    _composer = new MessageInput(MessageInput::Host::directMessage, this);
    _composer->setObjectName(QStringLiteral("dm_composer"));
    _composer->setMaxLength(kMaxLength);
    _composer->setSendHandler([this](const ComposerSendRequest& request) { return send(request); });
    connect(_composer->field(), &QPlainTextEdit::textChanged, this, &DmView::noteOwnTyping);
    connect(_composer, &MessageInput::pickFileRequested, this, &DmView::pickFiles);
    connect(_composer, &MessageInput::removeAttachmentRequested, this, &DmView::removeAttachment);
    _composer->setCanPickFile(true);
    _composer->setCanSendAsFile(true);
    _composer->setCanAttachGif(true);
    connect(_composer, &MessageInput::gifPicked, this, &DmView::attachGif);
    _composer->setPasteImageHandler([this](const QByteArray& bytes, const QString& name) {
        // A paste past the tenth is ignored without a word.
        if (_state.attachments.size() < 10)
            stageAttachment(PendingAttachment(bytes, name, QStringLiteral("image/png")));
    });
    _composer->setPasteFilesHandler([this](const QStringList& paths) { stageFiles(paths); });
    // Files dropped anywhere on the window come to this conversation while it shows.
    _dropClaim = new WindowDropClaim([this](const QList<DroppedItem>& items) { onDropDone(items); }, partnerName(),
                                     true, this);
    connect(_composer, &MessageInput::focused, this, [this] {
        if (_state.separatorDismissed)
            return;
        // Writing means the user has seen what is new: the separator goes for good.
        _state.separatorDismissed = true;
        // Rebuilding the rows makes unreadSeparatorIndex() answer -1, so the line disappears at
        // once. Later focus events return early and cost nothing.
        refresh();
    });
    connect(_composer, &MessageInput::replyCancelled, this, [this] { _composer->setReply(std::nullopt); });
    // The uploader gets functions instead of values because it outlives switchConversation(): a
    // call then reads the conversation, key state and user of that moment.
    _uploader = std::make_unique<DmUploader>(
        _params.storage ? *_params.storage : StorageService::instance(),
        [this]() {
            return service().keyStateOf(conversationId(), knownEncrypted(), _params.conversation.isGroup,
                                        _params.conversation.isSelf, partnerId());
        },
        [this] { return !me().isEmpty(); }, [this] { return clock().now().toMSecsSinceEpoch(); });
    column->addWidget(_composer);
    column->addWidget(_standIn);
    // The present status is read here because the signal below tells of later changes.
    _e2eeStatus = e2ee().status();
    connect(&e2ee(), &E2eeService::statusChanged, this, [this](E2eeStatus status) {
        _e2eeStatus = status;
        refreshBanner();
    });
    connect(&FriendStore::instance(), &FriendStore::changed, this, &DmView::refreshBanner);
    // A key written for this conversation opens what came under it: the first sealed message of
    // a new conversation can arrive before this device has fetched the key.
    connect(&e2ee(), &E2eeService::keyAdded, this, [this](const QString& id) {
        // The id is compared when the signal comes, so the same connection serves whichever
        // conversation is open by then.
        if (id == conversationId())
            spawn(reload(), this, QStringLiteral("loading a conversation"));
    });

    // Made before _extras, whose callbacks raise the action bar, and before startConversation(),
    // whose draft and refresh() call into it.
    _actions = new DmMessageActions(*this);
    _extras = new MessageListExtras(*_list, extrasOwner(), this);
    connect(_composer, &MessageInput::editLastOwnMessageRequested, _actions,
            &DmMessageActions::editLastOwnMessage);
    connect(_composer, &MessageInput::editCancelled, _actions, &DmMessageActions::cancelEditing);
    // refreshPartner() works out the partner anew on each run, so a switch of conversation needs
    // no new poll.
    auto* partnerRefresh = new SightedPoll(
        clock(), kPartnerRefreshMs,
        [this] { spawn(refreshPartner(), this, QStringLiteral("refreshing a DM partner")); }, this);
    partnerRefresh->restart();

    // Has to come last: attachDraft() needs the composer, and refresh() needs the list, its
    // renderer, the typing label and _actions.
    startConversation();
}

// The order counts. Members are destroyed before ~QWidget deletes the child widgets, so the list
// would otherwise outlive the renderer it points to.
DmView::~DmView() {
    _draft->dispose(); // while the composer still holds the text
    _list->setRenderer(nullptr); // the call-line renderer goes before the list does
    // Live events and sends change _state.messages without writing the cache, so the latest list
    // is stored once more on the way out.
    DmMessagesCache::instance().set(conversationId(), _state.messages);
    _messagesSub.cancel();
    _reactionsSub.cancel();
    _typingSub.cancel();
}

// An injected service wins over the shared instance, which lets a caller run the view against its
// own; clock() works the same way.
DMService& DmView::service() const {
    return _params.service ? *_params.service : DMService::instance();
}

Clock& DmView::clock() const {
    return _params.clock ? *_params.clock : Clock::instance();
}

// An empty string stands for nobody signed in. send(), roll() and onDropDone() test for it before
// they queue or stage anything.
QString DmView::me() const {
    if (_params.myId)
        return *_params.myId;
    return TokenManager::instance().currentUserId().value_or(QString());
}

// Asks the given profile first and the participants second, skipping the own id in both.
// Participants [me, "u7"] without a profile give "u7"; [me] alone gives nullopt, as in a
// conversation with oneself. In a group it is the first other participant unless the profile names
// one.
std::optional<QString> DmView::partnerId() const {
    // value() throws on JSON that is not an object, so the type is checked first. A missing id
    // becomes an empty string and falls through to the participants.
    const QString partner =
        jsonToQString(_params.partner.is_object() ? _params.partner.value("id", Json("")) : Json(""));
    if (!partner.isEmpty() && partner != me())
        return partner;
    for (const Participant& participant : _params.conversation.participants)
        if (participant.userId != me() && !participant.userId.isEmpty())
            return participant.userId;
    return std::nullopt;
}

// The first non-empty source wins: the conversation's own name, the fetched profile, the profile
// given at opening, the participant list, and last a general title. The answer can change while
// the view is open, so refreshPartner() sets the composer's hint again.
QString DmView::partnerName() const {
    if (_params.conversation.name && !_params.conversation.name->isEmpty())
        return *_params.conversation.name;
    if (_state.partner) {
        const QString fetched = profileName(_state.partner->toJson());
        if (!fetched.isEmpty())
            return fetched;
    }
    const QString fromProfile = profileName(_params.partner);
    if (!fromProfile.isEmpty())
        return fromProfile;
    const std::optional<QString> partner = partnerId();
    for (const Participant& participant : _params.conversation.participants)
        if (partner && participant.userId == *partner)
            return participantName(participant);
    return l10n::tr(QStringLiteral("messages"));
}

// Gives nullopt while the profile concerned is not there yet; refresh() then leaves the avatar out
// of the row.
std::optional<QString> DmView::avatarUrlOf(const QString& userId) const {
    if (userId == me())
        return _myProfile ? _myProfile->avatarUrl : std::nullopt;
    return _state.partner ? _state.partner->avatarUrl : std::nullopt;
}

// "Me" stands in until the own profile has arrived, and also when that profile carries neither
// name.
QString DmView::myName() const {
    const QString name = _myProfile ? profileName(_myProfile->toJson()) : QString();
    return name.isEmpty() ? QStringLiteral("Me") : name;
}

// The partner is matched by id and named by partnerName(), so the rows agree with the composer's
// hint. Other senders are looked up among the participants, and the bare id is the last resort.
QString DmView::authorNameOf(const QString& userId) const {
    if (userId == me())
        return myName();
    if (_state.partner && _state.partner->id == userId)
        return partnerName();
    for (const Participant& participant : _params.conversation.participants)
        if (participant.userId == userId)
            return participantName(participant);
    const QString fromProfile = profileName(_params.partner);
    return fromProfile.isEmpty() ? userId : fromProfile;
}

// True if the conversation records a start of encryption or a loaded message carries sealed
// content; an empty contentEnc counts as none. Worked out on each call, because a message that has
// just arrived can turn the answer to true. Loads, sends and uploads pass it on.
bool DmView::knownEncrypted() const {
    if (_params.conversation.e2eeSince)
        return true;
    return std::any_of(_state.messages.begin(), _state.messages.end(),
                       [](const DmMessage& m) { return !m.contentEnc.value_or(QString()).isEmpty(); });
}

// The unsent text of each conversation stays in memory while the app runs. An edit in the
// composer is no draft: the text typed before it is.
void DmView::attachDraft() {
    // The draft's key is fixed here from the current conversation id, so _params must already
    // describe the conversation. The edit check is a function because editing starts and ends
    // while the draft lives.
    _draft = new ComposerDraft(*_composer->field(), DraftKey::conversation(conversationId()),
                               _params.drafts ? *_params.drafts : DraftStore::instance(),
                               [this] { return _actions->editingId().has_value(); }, this);
    _draft->attach();
}

// Shared by the constructor and switchConversation(). Expects _params to be set and _state to be
// fresh, since it fills in some of the fields and resets none.
void DmView::startConversation() {
    // Comes first so that older work can tell it is outdated: a load begun at generation 1 that
    // returns after the switch to 2 sees the difference and stops.
    ++_generation;
    _state.unreadAtOpen = _params.unreadCount;
    // Cached messages fill the first refresh(), so a conversation seen before has content while
    // reload() is still waiting.
    if (std::optional<QList<DmMessage>> cached = DmMessagesCache::instance().get(conversationId()))
        _state.messages = *cached;
    // When the given profile carries the own id, partnerId() falls through to the participants.
    // The comparison then keeps that profile from being taken for the partner's.
    if (const std::optional<QString> partner = partnerId();
        partner && _params.partner.is_object() && jsonToQString(_params.partner.value("id", Json(""))) == *partner) {
        try {
            _state.partner = User::fromJson(_params.partner);
        } catch (const std::exception&) {
            // A partner map the shell could not fill in full: the fetched profile comes instead.
        }
    }
    _composer->setHintText(
        l10n::trArgs(QStringLiteral("message_user"), {{QStringLiteral("name"), partnerName()}}));
    _dropClaim->setLabel(partnerName());
    attachDraft();
    // Subscribing before reload() means that a message arriving during the load lands in
    // _state.messages, where reload() finds and keeps it.
    subscribe();
    refresh();
    spawn(reload(), this, QStringLiteral("loading a conversation"));
    spawn(refreshPartner(), this, QStringLiteral("refreshing a DM partner"));
    spawn(loadMyProfile(), this, QStringLiteral("loading the own profile"));
}

// Without a partner (everyone else left) the conversation's own id stands in for the user's.
void DmView::openPartnerProfile() {
    // The fetched profile is preferred, then the one given at opening, then an empty object, so
    // receivers of the signal get an object if either source has one.
    Json profile = _state.partner ? _state.partner->toJson()
                                  : (_params.partner.is_object() ? _params.partner : Json::object());
    emit partnerProfileRequested(partnerId().value_or(conversationId()), profile);
}

void DmView::setCallState(bool callsEnabled, std::optional<Json> activeCall, QWidget* callPanel) {
    _callsEnabled = callsEnabled;
    // Read here because activeCall is moved into the call area below.
    _callActive = activeCall.has_value();
    _hasCallPanel = callPanel != nullptr;
    // A conversation with oneself is presented as one without calls, whatever the caller says.
    _callArea->setState(callsEnabled && !_params.conversation.isSelf, std::move(activeCall), callPanel);
    refreshBanner(); // the header's call buttons follow the call
    fitCallArea();
}

// The fit depends on the height of both the window and the view, so it is repeated after a resize
// and after a change of call state.
void DmView::fitCallArea() {
    const QWidget* top = window();
    _callArea->fitTo(top ? top->height() : height(), height());
}

// Everything stored for the old conversation has to be written before _params.conversation is
// replaced: conversationId() follows it, and the old messages would otherwise be cached under the
// new id. Asking for the conversation already open does nothing, so its state and staged files
// stay.
void DmView::switchConversation(Conversation conversation, Json partner, qint64 unreadCount) {
    if (conversation.id == conversationId())
        return;
    // The draft asks _actions whether an edit is under way, so the edit ends before the draft is
    // closed.
    _actions->cancelEditing();
    // Must happen before the field is emptied below, while the composer still holds the text.
    delete _draft; // keeps the old conversation's text as its draft
    DmMessagesCache::instance().set(conversationId(), _state.messages);
    _messagesSub.cancel();
    _reactionsSub.cancel();
    _typingSub.cancel();
    // Clears staged files, key state, reply marks and counters in one step. _generation lives
    // outside State and keeps counting, so work from the old conversation cannot match a number
    // that has started over.
    _state = State{};
    makeSendQueue();
    closeSearch();
    // The attachments went with the old State; this makes the composer's tray show that.
    updateStaging();
    _composer->field()->setText(QString());
    _composer->setReply(std::nullopt);
    _composer->setEditing(false);
    _params.conversation = std::move(conversation);
    _params.partner = std::move(partner);
    _params.unreadCount = unreadCount;
    startConversation();
}

// The callbacks carry no generation check of their own. The three handles are therefore kept in
// members and must be cancelled before the view turns to another conversation.
void DmView::subscribe() {
    DmMessageCallbacks callbacks;
    callbacks.onNew = [this](const DmMessage& message) { onNew(message); };
    callbacks.onUpdated = [this](const DmMessage& message) { onUpdated(message); };
    callbacks.onDeleted = [this](const QString& id) { onDeleted(id); };
    _messagesSub = service().subscribeToMessages(conversationId(), this, std::move(callbacks));
    _reactionsSub = service().subscribeToReactions(
        conversationId(), this, [this](const QString& messageId, const QList<Reaction>& reactions) {
            putReactions(_state.reactions, messageId, reactions);
            refresh();
        });
    _typingSub =
        service().subscribeToTyping(conversationId(), this, [this](const Json& event) { onTyping(event); });
}

// Fetches the newest page and merges it with what the page cannot know about. The answer has to
// pass two tests after the wait: the same conversation, and no later request applied already.
QCoro::Task<> DmView::reload() {
    const QPointer<DmView> self(this);
    const qint64 generation = _generation;
    // If requests 1 and 2 overlap and 2 answers first, appliedLoad becomes 2 and the answer to 1
    // is dropped, as 1 < 2. loadOlder() compares this counter too.
    const qint64 request = ++_state.loadRequests;
    // Taken before the wait, so that a later comparison can tell live arrivals from messages that
    // were there already.
    QSet<QString> shownBefore;
    for (const DmMessage& message : std::as_const(_state.messages))
        shownBefore.insert(message.id);
    QCoro::Task<DmMessagePage> loading =
        service().loadMessages(conversationId(), _params.conversation.isGroup, _params.conversation.isSelf,
                               knownEncrypted(), false, partnerId());
    DmMessagePage page = co_await std::move(loading);
    // The pointer is tested first, because _generation may not be read once the view is gone.
    if (!self || generation != _generation)
        co_return;
    // Loads may finish out of order: an answer older than one already shown is dropped.
    if (request < _state.appliedLoad)
        co_return;
    _state.appliedLoad = request;
    _state.loadFailed = page.failed;
    // A page without a key state leaves the last known one standing.
    if (page.keyState)
        noteKeyState(page.keyState);
    if (_state.keyState)
        if (const auto* blocked = std::get_if<ConvKeyBlocked>(&*_state.keyState))
            debugPrint(QStringLiteral("[E2EE] conversation ") + conversationId() +
                       QStringLiteral(" blocked: ") + blocked->reason);
    if (!page.failed) {
        // A failed fetch keeps what is shown (and cached) rather than emptying the list.
        // Kept besides the page: what is still going out, and what arrived live while the page
        // was asked for (the page may have been read before it was sent).
        QList<DmMessage> local;
        // With a and b shown at the start and c arriving during the wait, c is not in shownBefore
        // and is kept. If the page no longer has b, b is not carried over, so a message removed
        // elsewhere goes away. Temporary rows stay while they are pending or failed.
        for (const DmMessage& message : std::as_const(_state.messages))
            if ((isTempMessage(message) && (message.isPending || message.isFailed)) ||
                (!isTempMessage(message) && !shownBefore.contains(message.id)))
                local.append(message);
        // Those were opened as they arrived, maybe before the page brought this conversation's
        // key to the device.
        _state.messages = mergeLoadedMessages(page.messages, service().reopen(local));
        _state.hasMore = page.hasMore;
        QSet<QString> ids;
        for (const DmMessage& message : std::as_const(_state.messages))
            ids.insert(message.id);
        for (auto it = page.reactions.cbegin(); it != page.reactions.cend(); ++it)
            _state.reactions.insert(it.key(), reactionsJson(it.value()));
        // Drops reactions whose message is no longer in the list. erase() returns the next
        // position, so the loop steps forward itself just for the entries it keeps.
        for (auto it = _state.reactions.begin(); it != _state.reactions.end();)
            it = ids.contains(it.key()) ? std::next(it) : _state.reactions.erase(it);
        DmMessagesCache::instance().set(conversationId(), _state.messages);
    }
    refresh();
    // Sent after a failed page as well: it says that the attempt is over, not that there are
    // messages.
    emit loaded();
    QCoro::Task<> marking = service().markAsRead(conversationId());
    // No check is needed after this wait, since nothing of the view is touched any more.
    co_await std::move(marking);
}

// The pointer leads into _state.messages and holds until that list changes. Do not keep it across
// a co_await or an append.
const DmMessage* DmView::messageOf(const QString& id) const {
    for (const DmMessage& message : _state.messages)
        if (message.id == id)
            return &message;
    return nullptr;
}

// An id that is not in the list is ignored, as with an update to a message older than the pages
// loaded so far. The whole message is replaced, its pending and failed flags included.
void DmView::replaceMessage(const DmMessage& message) {
    for (DmMessage& shown : _state.messages)
        if (shown.id == message.id) {
            shown = message;
            refresh();
            return;
        }
}

// A file rings and opens a hold for its sender. Further files inside the hold are silent and move
// its start, so a steady stream rings once however long it lasts. A text inside the hold is silent
// too but does not extend it.
void DmView::playSoundFor(const DmMessage& message) {
    const bool withFile = !message.attachmentUrl.value_or(QString()).isEmpty();
    // Monotonic time keeps the hold correct when the system clock is set forward or back.
    const qint64 now = clock().monotonicMs();
    const bool held = _state.soundHoldSender == message.senderId && _state.soundHoldAtMs &&
                      now - *_state.soundHoldAtMs < kSoundHoldMs;
    if (held) {
        // A burst of files from one sender rings once: each file extends the hold.
        if (withFile)
            _state.soundHoldAtMs = now;
        return;
    }
    if (withFile) {
        _state.soundHoldSender = message.senderId;
        _state.soundHoldAtMs = now;
    } else {
        // A message without a file that rings ends the hold, so a second text right after it rings
        // again.
        _state.soundHoldSender.reset();
        _state.soundHoldAtMs.reset();
    }
    if (_params.playNewMessageSound)
        _params.playNewMessageSound();
    else
        spawn(SoundNotificationService::instance().play(SoundType::newMessage), this,
              QStringLiteral("playing the new-message sound"));
}

void DmView::onNew(const DmMessage& message) {
    // The same message can come both live and in a loaded page; the second sight of it must
    // neither ring nor add a row.
    if (messageOf(message.id))
        return;
    if (message.senderId == me()) {
        // An own message may already stand here as a temporary row, so it is reconciled with the
        // list where others are appended.
        _state.messages = reconcile(_state.messages, message);
    } else {
        playSoundFor(message);
        _state.messages.append(message);
    }
    refresh();
    // Own messages need no read mark.
    if (message.senderId != me())
        spawn(service().markAsRead(conversationId()), this, QStringLiteral("marking a DM read"));
}

void DmView::onUpdated(const DmMessage& message) {
    replaceMessage(message);
}

// The message stays in the list with its deletion time set and its text, attachment key and URL
// emptied. The time comes from the local clock, because the event carries just the id.
void DmView::onDeleted(const QString& messageId) {
    for (DmMessage& shown : _state.messages)
        if (shown.id == messageId) {
            DmMessage::Changes changes;
            changes.deletedAt = Replace<QString>(clock().now().toUTC().toString(Qt::ISODateWithMs));
            changes.content = QString();
            // Replace(nullopt) clears the field, whereas a member of Changes left unset keeps the
            // old value.
            changes.attachmentKey = Replace<QString>(std::nullopt);
            changes.attachmentUrl = Replace<QString>(std::nullopt);
            shown = shown.copyWith(changes);
            refresh();
            return;
        }
}

void DmView::onTyping(const Json& event) {
    const QString userId = jsonToQString(event.value("user_id", Json("")));
    // Own events are ignored, so typing in another session of the same user does not show here as
    // the partner's.
    if (userId.isEmpty() || userId == me())
        return;
    _state.partnerTyping = true;
    // Two events in quick succession get marks 1 and 2. The first timer sees that 1 is no longer
    // current and leaves the line on; the second hides it, so the line lasts kTypingOffMs from the
    // latest event.
    const qint64 mark = ++_state.typingGeneration;
    const qint64 generation = _generation;
    clock().singleShot(kTypingOffMs, this, [this, mark, generation] {
        // Both numbers are needed: typingGeneration starts over with a new State, so a timer from
        // the previous conversation could match it by chance.
        if (generation != _generation || mark != _state.typingGeneration)
            return;
        _state.partnerTyping = false;
        refresh();
    });
    refresh();
}

void DmView::noteOwnTyping() {
    // The signal also fires when the field is emptied, by a send or a switch, and that is not
    // typing.
    if (_composer->field()->text().isEmpty())
        return;
    const qint64 now = clock().monotonicMs();
    // The first change is announced at once, as no time is stored yet. After that a change up to
    // and including kTypingEveryMs later is held back, and the next one beyond it is announced.
    if (_state.lastTypingSentMs && now - *_state.lastTypingSentMs <= kTypingEveryMs)
        return;
    _state.lastTypingSentMs = now;
    service().sendTypingIndicator(conversationId());
}

void DmView::seedSharedDraft(const ForwardShare& share) {
    // Marks the next message as forwarded; send() uses the mark up.
    _state.forwardNext = share.forwarded;
    if (!share.text.isEmpty())
        _composer->field()->setText(share.text);
    if (share.attachments.isEmpty())
        return;
    // Staged once the composer is on screen, so its chips and their uploads start there.
    afterNextFrame(this, [self = QPointer<DmView>(this), attachments = share.attachments] {
        if (!self)
            return;
        // stageAttachment() answers false when the tray is full, so the loop stops there and the
        // rest is left out. The list was captured by value because `share` is a reference that may
        // have ended by the next frame.
        for (const ForwardedAttachment& shared : attachments)
            if (!self->stageAttachment(toPendingAttachment(shared)))
                break;
    });
}

// The steps run in a fixed order: text as file, edit, empty and length checks, rate limit,
// commands, then attachments and text. The verdict goes back to the composer; `kept` is for input
// that should stay there for the user to correct or to try again.
ComposerSendVerdict DmView::send(const ComposerSendRequest& request) {
    // Tested before the length check, because this is the way for text that is longer than one
    // message. During an edit the request is treated as a plain one.
    if (request.asFile && !_actions->editingId())
        return sendTextAsFile(request.text);
    QString text = request.text.trimmed();
    if (_actions->editingId()) {
        // An edit: attachments, the rate limit and the commands play no part in it.
        if (text.isEmpty())
            return ComposerSendVerdict::kept;
        // Counted in code points, not UTF-16 units: an emoji outside the basic plane is one here
        // but two in QString::size().
        if (text.toUcs4().size() > kMaxLength) {
            showTransientNotice(l10n::trArgs(QStringLiteral("message_too_long"),
                                             {{QStringLiteral("max"), QStringLiteral("4000")}}));
            return ComposerSendVerdict::kept;
        }
        _actions->finishEditing(text);
        return ComposerSendVerdict::taken;
    }
    if (text.isEmpty() && _state.attachments.isEmpty())
        return ComposerSendVerdict::kept;
    if (text.toUcs4().size() > kMaxLength) {
        showTransientNotice(l10n::trArgs(QStringLiteral("message_too_long"),
                                         {{QStringLiteral("max"), QStringLiteral("4000")}}));
        return ComposerSendVerdict::kept;
    }
    // Asked after the empty and length checks, so input they refuse does not reach the limiter.
    // The commands come later and do pass through it.
    if (!_rateLimit->admit())
        return ComposerSendVerdict::kept;
    if (text.compare(QStringLiteral("/style"), Qt::CaseInsensitive) == 0) {
        StyleHelpDialog::showFor(this, {});
        return ComposerSendVerdict::taken;
    }
    // The rewritten text goes on as an ordinary message instead of being sent from here.
    if (std::optional<QString> kaomoji = Kaomoji::rewriteIfMatch(text))
        text = *kaomoji;
    // "/roll" has five characters: "/roll 2d6" leaves " 2d6", trimmed to "2d6", and a bare "/roll"
    // leaves an empty notation for roll() to judge.
    if (text.startsWith(QStringLiteral("/roll"), Qt::CaseInsensitive))
        return roll(text.mid(5).trimmed());
    // No value means that the text is not a spoiler command. An empty value means the command came
    // with nothing to hide, and the text stays in the composer.
    if (std::optional<QString> spoiler = spoilerRewrite(text)) {
        if (spoiler->isEmpty()) {
            showTransientNotice(l10n::tr(QStringLiteral("spoiler_empty")));
            return ComposerSendVerdict::kept;
        }
        text = std::move(*spoiler);
    }
    if (me().isEmpty())
        return ComposerSendVerdict::taken;
    // Read and reset in one step, so the message after this one does not carry the mark.
    const bool forwarded = std::exchange(_state.forwardNext, false);
    std::optional<QString> replyTo = request.replyToMessageId;
    // The reply goes with this send, and its bar with it.
    _composer->setReply(std::nullopt);
    if (!_state.attachments.isEmpty()) {
        const bool allUploaded =
            std::all_of(_state.attachments.begin(), _state.attachments.end(),
                        [](const PendingAttachment& a) { return a.uploadedUrl.has_value(); });
        if (!allUploaded) {
            if (_state.uploading)
                showTransientNotice(
                    TransientNotice{QStringLiteral("Please wait for upload to finish"), 4000, {}, {}});
            return ComposerSendVerdict::taken;
        }
        // Copied and cleared before anything is queued. The attachments and their serials are
        // parallel lists and must be emptied together.
        const QList<PendingAttachment> staged = _state.attachments;
        _state.attachments.clear();
        _state.attachmentSerials.clear();
        updateStaging();
        // The reply goes with the first attachment only.
        for (const PendingAttachment& attachment : staged) {
            // Each attachment becomes a message of its own, and the text follows as the last one.
            // Three files and "hi" in reply to r make four messages: the first file quotes r, the
            // other two files and "hi" quote nothing.
            QueuedMessage entry;
            entry.content = attachmentContentLabel(attachment.isAudio, attachment.isFile, attachment.isVideo);
            entry.attachment = attachment;
            entry.forwarded = forwarded;
            enqueue(std::move(entry), std::exchange(replyTo, std::nullopt));
        }
        if (text.isEmpty())
            return ComposerSendVerdict::sent;
    }
    QueuedMessage entry;
    entry.content = text;
    entry.forwarded = forwarded;
    enqueue(std::move(entry), replyTo);
    return ComposerSendVerdict::sent;
}

// Puts a temporary row on screen at once and hands the entry to the queue. Both carry the same
// tempId, by which markFailed() and retry() find the row, and the same clientMsgId, which post()
// sends along.
void DmView::enqueue(QueuedMessage entry, std::optional<QString> replyToId) {
    // Messages queued within one millisecond share the time part; the counter, for example 4 and
    // then 5, keeps their ids apart.
    entry.tempId = newTempMessageId(clock().now().toMSecsSinceEpoch() * 1000, _state.tempCounter++);
    entry.channelId = conversationId();
    entry.clientMsgId = newClientMsgId();
    entry.replyToId = replyToId;
    DmMessage optimistic;
    optimistic.id = entry.tempId;
    optimistic.conversationId = conversationId();
    optimistic.senderId = me();
    optimistic.content = entry.content;
    optimistic.createdAt = clock().now().toLocalTime().toString(Qt::ISODateWithMs);
    optimistic.clientMsgId = entry.clientMsgId;
    optimistic.replyToId = replyToId;
    optimistic.forwarded = entry.forwarded;
    optimistic.isPending = true;
    if (entry.attachment) {
        optimistic.attachmentKey = entry.attachment->uploadedKey;
        optimistic.attachmentUrl = entry.attachment->uploadedUrl;
        // A sealed upload also gets its reference on the row; others are described by key and URL
        // alone.
        if (entry.attachment->encState == PendingEncState::sealed)
            optimistic.attachment = entry.attachment->toRef();
    }
    // The row must be in the list before the queue gets the entry, so that a quick answer or
    // failure finds it.
    _state.messages.append(optimistic);
    refresh();
    _list->scrollToBottom();
    _sendQueue->enqueue(std::move(entry));
}

// Changes the flags without redrawing; the caller has to call refresh().
void DmView::markFailed(const QString& tempId) {
    for (DmMessage& message : _state.messages)
        if (message.id == tempId) {
            DmMessage::Changes changes;
            changes.isPending = false;
            changes.isFailed = true;
            message = message.copyWith(changes);
        }
}

// The entry is taken back from the queue's failed ones and queued again as it is. It keeps its
// clientMsgId, so the second attempt carries the same id as the first.
void DmView::retry(const QString& tempId) {
    std::optional<QueuedMessage> entry = _sendQueue->takeFailed(tempId);
    if (!entry)
        return;
    bool shown = false;
    for (DmMessage& message : _state.messages)
        if (message.id == tempId) {
            DmMessage::Changes changes;
            changes.isPending = true;
            changes.isFailed = false;
            message = message.copyWith(changes);
            shown = true;
        }
    // Without a row there is nothing to show progress on, so the entry is dropped instead of being
    // sent unseen.
    if (!shown)
        return;
    refresh();
    _sendQueue->enqueue(std::move(*entry));
}

// Called at construction and on a switch. Replacing the queue and the limiter destroys the former
// ones with their connections, so a failure in the old queue cannot mark rows of the new
// conversation.
void DmView::makeSendQueue() {
    _sendQueue =
        std::make_unique<ChatSendQueue>([this](QueuedMessage entry) { return post(std::move(entry)); },
                                        nullptr, QStringLiteral("Error sending DM: "));
    connect(_sendQueue.get(), &ChatSendQueue::failed, this, [this](const QString& tempId) {
        markFailed(tempId);
        refresh();
    });
    _rateLimit = std::make_unique<SendCooldown>(clock(), nullptr);
    connect(_rateLimit.get(), &SendCooldown::secondsLeftChanged, this, &DmView::refreshBanner);
}

// Sends one queue entry and tells the queue how it ended. Nothing of the view is read or written
// after a wait until stale() has been asked.
QCoro::Task<SendResult> DmView::post(QueuedMessage entry) {
    const QPointer<DmView> self(this);
    const qint64 generation = _generation;
    // A switch gave this view a new conversation and a fresh queue: the old one's answer changes nothing.
    const auto stale = [&] { return !self || generation != _generation; };
    // Filled before the first wait, while _params still describes the conversation the entry was
    // queued in.
    DmSendOptions options;
    options.clientMsgId = entry.clientMsgId.value_or(QString());
    options.forwarded = entry.forwarded;
    options.replyToId = entry.replyToId;
    options.isGroup = _params.conversation.isGroup;
    options.isSelf = _params.conversation.isSelf;
    options.knownEncrypted = knownEncrypted();
    const SendFailed forGood{std::nullopt, false};
    if (entry.attachment) {
        QCoro::Task<DmAttachmentResolution> resolving =
            _uploader->resolve(*entry.attachment, knownEncrypted());
        const DmAttachmentResolution resolution = co_await std::move(resolving);
        if (stale())
            co_return forGood;
        // An attachment blocked by the key state ends the send before the message itself goes out.
        if (resolution.blocked) {
            _state.keyState = ConvKeyBlocked{*resolution.blocked};
            co_return forGood;
        }
        options.attachment = resolution.attachment;
    }
    QCoro::Task<SendOutcome> sending =
        service().sendMessage(entry.content, entry.channelId, partnerId(), options);
    const SendOutcome outcome = co_await std::move(sending);
    if (stale())
        co_return forGood;
    const DmSendEffect effect = dmSendEffectOf(outcome);
    switch (effect.kind) {
    case DmSendEffect::Kind::stored: {
        // The live event for this message may have come before this answer. onNew() goes through
        // reconcile() as well, so either order is handled by the same matching.
        _state.messages = reconcile(_state.messages, *outcome.message);
        refresh();
        // The share sheet offers the conversations last sent to first.
        QCoro::Task<> recording = RecentDestinations::instance().record(
            RecentDestination::conversation(entry.channelId, clock().now().toLocalTime()));
        // Spawned without the view as its context, since the record should be written even if the
        // view closes right after the send.
        spawn(std::move(recording), nullptr, QStringLiteral("recording a send destination"));
        co_return SendOk{};
    }
    case DmSendEffect::Kind::blockCode:
        // This case and the ones below note the reason in the state without redrawing. The handler
        // of the queue's failed signal, set in makeSendQueue(), marks the row and refreshes.
        _state.blockCode = effect.detail;
        co_return forGood;
    case DmSendEffect::Kind::peerChanged:
        noteKeyState(ConvKeyPeerChanged{effect.detail});
        co_return forGood;
    case DmSendEffect::Kind::keyBlocked:
        _state.keyState = ConvKeyBlocked{effect.detail};
        co_return forGood;
    case DmSendEffect::Kind::failed:
        co_return forGood;
    case DmSendEffect::Kind::retryable:
        debugPrint(QStringLiteral("DM send failed: ") + effect.detail);
        co_return SendFailed{effect.detail};
    }
    co_return forGood;
}

void DmView::reactTo(const QString& messageId, const QString& emoji) {
    spawn(toggleReaction(messageId, emoji), this, QStringLiteral("toggling a DM reaction"));
}

// Puts one older page in front of the list. loadingMore lets a single request run at a time, and
// an empty list has no message to page back from.
QCoro::Task<> DmView::loadOlder() {
    if (_state.loadingMore || !_state.hasMore || _state.messages.isEmpty())
        co_return;
    const QPointer<DmView> self(this);
    const qint64 generation = _generation;
    const qint64 load = _state.loadRequests;
    _state.loadingMore = true;
    refresh();
    // Older pages are put in front, so the first message is the oldest one held, and its creation
    // time is the cursor.
    QCoro::Task<DmMessagePage> loading =
        service().loadMessages(conversationId(), _params.conversation.isGroup, _params.conversation.isSelf,
                               knownEncrypted(), false, partnerId(), _state.messages.first().createdAt);
    const DmMessagePage page = co_await std::move(loading);
    if (!self || generation != _generation)
        co_return;
    // Cleared before the request numbers are compared: an outdated page must release the flag too,
    // or no further page could be loaded.
    _state.loadingMore = false;
    // A newest page asked for meanwhile decides the list: this older one only clears the spinner.
    if (load == _state.loadRequests) {
        if (page.keyState)
            _state.keyState = page.keyState;
        // Messages already in the list are left out, so an overlap between pages does not produce
        // double rows.
        QList<DmMessage> older;
        for (const DmMessage& message : page.messages)
            if (!messageOf(message.id))
                older.append(message);
        // A failed page also stops the paging, so scrolling near the top does not repeat the
        // request without end. The next successful reload() sets the value anew.
        _state.hasMore = page.hasMore && !page.failed;
        for (auto it = page.reactions.cbegin(); it != page.reactions.cend(); ++it)
            putReactions(_state.reactions, it.key(), it.value());
        if (!older.isEmpty()) {
            _state.messages = older + _state.messages;
            DmMessagesCache::instance().set(conversationId(), _state.messages);
        }
    }
    refresh();
}

void DmView::onScrolled() {
    _actions->placeBar();
    // Scrolling fires often, so the conditions are tested here before a task is spawned;
    // loadOlder() tests its own again.
    if (_state.hasMore && !_state.loadingMore && _list->isWithinFromTop(kLoadOlderDistance))
        spawn(loadOlder(), this, QStringLiteral("loading older direct messages"));
}

// Loads older pages until the message is in the list, for at most kJumpPages rounds, then scrolls
// to it and highlights it for a while. The id is taken by value because the coroutine outlives the
// caller's string.
QCoro::Task<> DmView::jumpToMessage(QString messageId) {
    const QPointer<DmView> self(this);
    // A newer jump raises the number, so a jump still paging gives up instead of scrolling away
    // from the newer target.
    const qint64 jump = ++_state.jumpGeneration;
    const qint64 generation = _generation;
    const auto stale = [&] { return !self || generation != _generation || jump != _state.jumpGeneration; };
    for (int i = 0; i < kJumpPages && !messageOf(messageId) && _state.hasMore; ++i) {
        if (_state.loadingMore) {
            // Another load is already running, and loadOlder() would return at once. Waiting about
            // a frame gives it time; the wait uses up one of the rounds.
            QCoro::Task<> frame = clock().delay(16);
            co_await std::move(frame);
        } else {
            QCoro::Task<> paging = loadOlder();
            co_await std::move(paging);
        }
        if (stale())
            co_return;
    }
    if (!messageOf(messageId) || !_list->revealRow(messageId))
        co_return;
    _state.highlightedId = messageId;
    refresh();
    // The id is compared when the timer fires, so it does not remove the highlight of a later jump
    // to another message.
    clock().singleShot(kHighlightMs, this, [this, messageId] {
        if (_state.highlightedId != messageId)
            return;
        _state.highlightedId.clear();
        refresh();
    });
}

// Hands slim copies of the messages to the finder shared with the channel chat. They are in the
// same order, so its index fits _state.messages. The unread count is the one from opening, not a
// live one.
int DmView::unreadSeparatorIndex() const {
    if (_state.separatorDismissed)
        return -1;
    QList<ChatMessage> rows;
    rows.reserve(_state.messages.size());
    for (const DmMessage& message : _state.messages)
        rows.append(ChatMessage(message.id, message.conversationId, message.senderId, QString(), message.createdAt));
    const int index = findUnreadSeparatorIndex(rows, int(_state.unreadAtOpen), me());
    // A message without a creation time gets no separator.
    return index >= 0 && !_state.messages[index].createdAt.isEmpty() ? index : -1;
}

QCoro::Task<> DmView::refreshPartner() {
    const std::optional<QString> partner = partnerId();
    if (!partner)
        co_return;
    const QPointer<DmView> self(this);
    const qint64 generation = _generation;
    ProfileService& profiles = _params.profiles ? *_params.profiles : ProfileService::instance();
    QCoro::Task<std::optional<User>> fetching = profiles.getProfile(*partner);
    const std::optional<User> profile = co_await std::move(fetching);
    // A fetch that brings no profile leaves the known one in place.
    if (!self || generation != _generation || !profile)
        co_return;
    _state.partner = profile;
    _composer->setHintText(
        l10n::trArgs(QStringLiteral("message_user"), {{QStringLiteral("name"), partnerName()}}));
    refresh();
    emit partnerProfileFetched(*partner, profile->toJson());
}

// Has no generation check, because the own profile is the same in whichever conversation is open.
QCoro::Task<> DmView::loadMyProfile() {
    if (cachedOwnDmProfile())
        _myProfile = cachedOwnDmProfile();
    const QPointer<DmView> self(this);
    ProfileService& profiles = _params.profiles ? *_params.profiles : ProfileService::instance();
    QCoro::Task<std::optional<User>> fetching = profiles.getMyProfile();
    const std::optional<User> profile = co_await std::move(fetching);
    if (!self || !profile)
        co_return;
    cachedOwnDmProfile() = profile;
    _myProfile = profile;
    refresh();
}

// The change shows once the service has answered with the message's new list. Without an answer
// the reactions stay as they were.
QCoro::Task<> DmView::toggleReaction(QString messageId, QString emoji) {
    const QPointer<DmView> self(this);
    const qint64 generation = _generation;
    QCoro::Task<std::optional<QList<Reaction>>> toggling =
        service().toggleReaction(conversationId(), emoji, messageId);
    const std::optional<QList<Reaction>> reactions = co_await std::move(toggling);
    if (!self || generation != _generation || !reactions)
        co_return;
    putReactions(_state.reactions, messageId, *reactions);
    refresh();
}

// The tray takes ten attachments, and a full one answers false. Files, pastes, GIFs and shared
// items all come in through here, so the limit holds even where a caller does not test it.
bool DmView::stageAttachment(PendingAttachment attachment) {
    if (_state.attachments.size() >= 10)
        return false;
    // A serial names an attachment for good while its index can move. With serials 1, 2, 3 staged,
    // removing the first shifts 3 from index 2 to index 1, and the upload of 3 still finds its
    // place.
    const int serial = ++_state.lastSerial;
    const bool remote = attachment.remoteUrl.has_value();
    attachment.uploading = !remote;
    _state.attachments.append(std::move(attachment));
    _state.attachmentSerials.append(serial);
    updateStaging();
    // upload() looks its attachment up by serial, so it starts after both lists have been
    // extended. A remote attachment already has its address and needs no upload.
    if (!remote)
        spawn(upload(serial), this, QStringLiteral("uploading a DM attachment"));
    return true;
}

// Does not stop a running upload: that finds its serial gone when it ends and leaves the tray
// alone.
void DmView::removeAttachment(int index) {
    if (index < 0 || index >= _state.attachments.size())
        return;
    _state.attachments.removeAt(index);
    _state.attachmentSerials.removeAt(index);
    updateStaging();
}

// Has to follow each change to the staged list, since the composer shows what it was last given.
void DmView::updateStaging() {
    _state.uploading = std::any_of(_state.attachments.begin(), _state.attachments.end(),
                                   [](const PendingAttachment& a) { return a.uploading; });
    _composer->setAttachments(_state.attachments);
    _composer->setUploading(_state.uploading);
}

QCoro::Task<> DmView::upload(int serial) {
    const QPointer<DmView> self(this);
    const qint64 generation = _generation;
    const qsizetype index = _state.attachmentSerials.indexOf(serial);
    if (index < 0)
        co_return;
    // A copy, because the list can change or shrink during the wait.
    const PendingAttachment staged = _state.attachments[index];
    const std::optional<QString> mime =
        staged.mimeType.isEmpty() ? std::nullopt : std::optional<QString>(staged.mimeType);
    QCoro::Task<DmUploadResult> running = _uploader->run(staged.bytes, staged.name, mime, staged.isVideo);
    const DmUploadResult result = co_await std::move(running);
    if (!self || generation != _generation)
        co_return;
    // A removed attachment's upload changes nothing shown.
    const qsizetype now = _state.attachmentSerials.indexOf(serial);
    if (now < 0)
        co_return;
    // A failed upload leaves the tray, and the notice gives the uploader's reason or a general
    // text.
    if (!result.url) {
        _state.attachments.removeAt(now);
        _state.attachmentSerials.removeAt(now);
        showTransientNotice(result.error.value_or(l10n::tr(QStringLiteral("upload_error"))));
    } else {
        applyDmUpload(_state.attachments[now], result);
        _state.attachments[now].uploading = false;
    }
    // Runs before the automatic send below, so the composer no longer counts this upload as
    // running when that send starts.
    updateStaging();
    // An over-long text staged as a file goes out once it is uploaded, with what the composer holds.
    if (result.url && _state.sendWhenUploaded.remove(serial))
        _composer->send();
}

// The roll is thrown at once and shown by the composer's animation; its marker goes out when the
// animation ends, and the composer keeps the command until then.
ComposerSendVerdict DmView::roll(const QString& notation) {
    if (_composer->isRolling())
        return ComposerSendVerdict::kept;
    const std::optional<DiceSpec> spec = DiceRoller::parse(notation);
    if (!spec) {
        showTransientNotice(
            l10n::tr(DiceRoller::parseFailureKey(notation).value_or(QStringLiteral("roll_invalid_notation"))));
        return ComposerSendVerdict::kept;
    }
    // The result is fixed before the animation starts; the callback carries its marker, so what
    // was shown is what is sent.
    const DiceResult result = DiceRoller::roll(*spec);
    const QPointer<DmView> self(this);
    const qint64 generation = _generation;
    _composer->playRollAnimation(result, [self, generation, marker = result.toMarker()] {
        // After a switch the field belongs to another conversation and must be neither cleared nor
        // sent from.
        if (!self || generation != self->_generation)
            return;
        self->_composer->field()->clear();
        if (self->me().isEmpty())
            return;
        QueuedMessage entry;
        entry.content = marker;
        self->enqueue(std::move(entry), std::nullopt);
    });
    return ComposerSendVerdict::kept;
}

ComposerSendVerdict DmView::sendTextAsFile(const QString& text) {
    if (_state.attachments.size() >= 10) {
        showTransientNotice(l10n::trArgs(QStringLiteral("max_attachments"),
                                         {{QStringLiteral("limit"), QStringLiteral("10")}}));
        return ComposerSendVerdict::kept;
    }
    stageAttachment(textFileAttachment(text));
    // lastSerial is the one stageAttachment() has just given out. The limit test above ensures
    // that it did not refuse, so the mark cannot land on an earlier attachment.
    _state.sendWhenUploaded.insert(_state.lastSerial);
    return ComposerSendVerdict::taken;
}

void DmView::attachGif(const QString& url) {
    if (_state.attachments.size() >= 10) {
        showTransientNotice(l10n::trArgs(QStringLiteral("max_attachments"),
                                         {{QStringLiteral("limit"), QStringLiteral("10")}}));
        return;
    }
    // The GIF stays at its own address. With remoteUrl set stageAttachment() starts no upload, and
    // with uploadedUrl set send() treats it as finished.
    PendingAttachment::Options options;
    options.remoteUrl = url;
    options.uploadedUrl = url;
    options.uploadedKey = url;
    // A ready key makes the GIF count as sealed. A key state that is still unknown is treated like
    // one that is not ready.
    const bool keyReady = _state.keyState && std::holds_alternative<ConvKeyReady>(*_state.keyState);
    options.encState = keyReady ? PendingEncState::sealed : PendingEncState::plaintextNoKey;
    stageAttachment(PendingAttachment(QByteArray(), QStringLiteral("gif.gif"), QStringLiteral("image/gif"), options));
}

void DmView::onDropDone(const QList<DroppedItem>& items) {
    if (items.isEmpty() || me().isEmpty())
        return;
    const QList<DroppedItem> accepted = sendableDroppedItems(items);
    // With 7 staged and 5 accepted, the first 3 are read. The lower bound of 0 matters because
    // mid() takes a negative length to mean the whole rest.
    for (const DroppedItem& item : accepted.mid(0, std::max<qsizetype>(0, 10 - _state.attachments.size())))
        spawn(stageDropped(item), this, QStringLiteral("staging a dropped file"));
}

// The item is read first and staged afterwards, so several dropped files are read side by side.
QCoro::Task<> DmView::stageDropped(DroppedItem item) {
    const QPointer<DmView> self(this);
    const qint64 generation = _generation;
    std::optional<PendingAttachment> attachment;
    try {
        QCoro::Task<PendingAttachment> reading = readDroppedAttachment(std::move(item));
        attachment = co_await std::move(reading);
    } catch (const std::exception& error) {
        // The notice is shown while the view still exists; a closed view lets the failure pass in
        // silence.
        if (self)
            showTransientNotice(l10n::tr(QStringLiteral("upload_error")) + QStringLiteral(": ") +
                                QString::fromUtf8(error.what()));
        co_return;
    }
    // Reads finish in any order; the one that finds the tray full stays out.
    if (!self || generation != _generation || _state.attachments.size() >= 10)
        co_return;
    stageAttachment(std::move(*attachment));
}

void DmView::pickFiles() {
    if (_state.attachments.size() >= 10) {
        showTransientNotice(l10n::trArgs(QStringLiteral("max_attachments"),
                                         {{QStringLiteral("limit"), QStringLiteral("10")}}));
        return;
    }
    // Cancelling the dialog gives an empty list, and stageFiles() then does nothing.
    stageFiles(QFileDialog::getOpenFileNames(
        this, QString(), fileDialogFolder(),
        QStringLiteral(
            "*.jpg *.jpeg *.png *.gif *.webp *.heic *.heif *.bmp *.mp4 *.mov *.avi *.webm *.mkv *.m4v "
            "*.mp3 *.wav *.ogg *.aac *.m4a *.flac *.txt *.json *.csv *.xml *.html *.pdf *.log *.md")));
}

// One unsuitable file does not stop the others: it gets a notice and the loop goes on. A full tray
// ends the loop.
void DmView::stageFiles(const QStringList& paths) {
    for (const QString& path : paths) {
        if (_state.attachments.size() >= 10)
            break;
        QFile file(path);
        // Tested before the file is opened, because readAll() below brings the whole content into
        // memory.
        if (file.size() > kMaxDmUploadBytes) {
            showTransientNotice(l10n::trArgs(QStringLiteral("file_too_large"),
                                             {{QStringLiteral("limit"), QStringLiteral("50")}}));
            continue;
        }
        if (!file.open(QIODevice::ReadOnly)) {
            showTransientNotice(l10n::tr(QStringLiteral("upload_error")) + QStringLiteral(": ") +
                                file.errorString());
            continue;
        }
        const QString name = QFileInfo(path).fileName();
        const DmUploadClass kind = classifyDmUpload(name, std::nullopt, {}, false);
        PendingAttachment::Options options;
        options.isAudio = kind.kind == DmUploadClass::Kind::audio;
        options.isFile = kind.kind == DmUploadClass::Kind::file;
        options.isVideo = kind.kind == DmUploadClass::Kind::video;
        stageAttachment(PendingAttachment(file.readAll(), name, mimeTypeFromExt(kind.ext), options));
    }
}

void DmView::openSearch() {
    if (_search)
        return;
    DmSearchPanel::Params params;
    // The panel starts with the messages held now; refresh() hands it the list again after later
    // changes.
    params.messages = _state.messages;
    params.hasMore = _state.hasMore;
    params.clock = _params.clock;
    const qint64 generation = _generation;
    // A member coroutine, not a lambda one: the panel that holds this lambda may close while
    // the page is on its way, and a lambda coroutine reads its captures from the lambda.
    params.loadOlder = [this, generation](QString cursor) {
        return searchOlder(generation, std::move(cursor));
    };
    params.senderName = [this](const DmMessage& message) { return authorNameOf(message.senderId); };
    params.senderAvatar = [this](const DmMessage& message) { return avatarUrlOf(message.senderId); };
    params.onResult = [this](const DmMessage& message) {
        // Copied before the panel is closed, since `message` may belong to it.
        const QString id = message.id;
        closeSearch();
        spawn(jumpToMessage(id), this, QStringLiteral("jumping to a found direct message"));
    };
    params.onClose = [this] { closeSearch(); };
    _search = new DmSearchPanel(std::move(params), this);
    _search->setGeometry(_list->geometry());
    _search->show();
    _search->raise();
}

// Fetches an older page for the panel without touching _state, so searching far back does not
// lengthen the list behind it. A failed or outdated request gives an empty page.
QCoro::Task<DmSearchPanel::Page> DmView::searchOlder(qint64 generation, QString cursor) {
    const QPointer<DmView> self(this);
    QCoro::Task<DmMessagePage> loading =
        service().loadMessages(conversationId(), _params.conversation.isGroup, _params.conversation.isSelf,
                               knownEncrypted(), false, partnerId(), cursor);
    const DmMessagePage page = co_await std::move(loading);
    if (!self || generation != _generation || page.failed)
        co_return DmSearchPanel::Page{};
    co_return DmSearchPanel::Page{page.hasMore, page.messages};
}

// The panel's own callbacks lead here, so it is deleted later and not in the middle of its call.
// The pointer is cleared at once, which keeps refresh() and resizeEvent() away from the closing
// panel.
void DmView::closeSearch() {
    if (_search)
        _search->deleteLater();
    _search = nullptr;
}

void DmView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitCallArea();
    // The panel lies over the list outside the layout, so its geometry has to be copied by hand.
    if (_search)
        _search->setGeometry(_list->geometry());
}

MessageListExtrasOwner DmView::extrasOwner() {
    MessageListExtrasOwner owner;
    owner.hostOf = [this](const ChatMessage& message) {
        // A sealed message's links tell nobody anything until the user opens its previews; a
        // conversation's pages unfurl through the core server.
        MessageExtrasHost host;
        const DmMessage* shown = messageOf(message.id);
        host.encrypted = shown && shown->contentEnc && !shown->contentEnc->isEmpty();
        host.isDm = true;
        host.servers = &ServerService::instance();
        return host;
    };
    // The ids are not used: row heights are settled while the rows are built, so all rows are
    // built again.
    owner.remeasure = [this](const QStringList&) { refresh(); };
    // Newly placed extras would otherwise cover the action bar.
    owner.placed = [this] { _actions->actionBar()->raise(); };
    return owner;
}

// Builds all rows anew from _state and brings the typing line, search panel and banners into step.
// Code that changes _state calls this afterwards; nothing is compared with the previous rows here.
void DmView::refresh() {
    ChatRowInputs inputs;
    const QString myId = me();
    const QDateTime now = clock().now();
    // Captures one `now` by value, so rows built in the same pass are labelled against the same
    // moment.
    const auto timeLabel = [now](const QString& createdAt) {
        return formatMessageTime(
            createdAt, now, [](const QString& key) { return l10n::tr(key); }, QLocale(l10n::getDateLocale()));
    };
    QHash<QString, DmRowRenderer::CallLine> callLines;
    for (const DmMessage& message : std::as_const(_state.messages)) {
        ChatMessage row(message.id, message.conversationId, message.senderId, dmShownContent(message),
                        message.createdAt);
        row.attachmentUrl = message.resolvedAttachmentUrl();
        row.attachmentKey = message.attachmentKey;
        if (message.attachment && message.attachment->fk)
            row.sealedAttachment = message.attachment;
        row.replyToId = message.replyToId;
        row.editedAt = message.editedAt;
        row.deletedAt = message.deletedAt;
        row.forwarded = message.forwarded;
        row.isPending = message.isPending;
        row.isFailed = message.isFailed;
        if (message.isCallLine()) {
            const bool mine = message.senderId == myId;
            // A call line replaces the message's content with a sentence worded by who called. The
            // same text goes into callLines under the message id, where DmRowRenderer looks it up.
            row.content = callLineText(message, mine, mine ? myName() : partnerName());
            callLines.insert(message.id, {row.content, timeLabel(message.createdAt), message.callMissed(),
                                          isMissedByMe(message, mine)});
        }
        Json profile{{"username", authorNameOf(message.senderId).toStdString()}};
        if (const std::optional<QString> avatar = avatarUrlOf(message.senderId))
            profile["avatar_url"] = avatar->toStdString();
        row.profiles = std::move(profile);
        inputs.messages.append(row);
    }
    inputs.currentUserId = myId;
    inputs.authorName = [this](const ChatMessage& message) { return authorNameOf(message.authorId); };
    inputs.timeLabel = timeLabel;
    inputs.reactions = _state.reactions;
    inputs.loadingOlder = _state.loadingMore;
    inputs.unreadSeparatorIndex = unreadSeparatorIndex();
    inputs.unreadSeparatorShown = inputs.unreadSeparatorIndex >= 0;
    inputs.dateSeparators = false;
    inputs.highlightedId = _state.highlightedId;
    if (_extras) {
        inputs.extrasHeightOf = [extras = _extras](const ChatMessage& message) {
            return extras->extrasHeightOf(message);
        };
        inputs.contentWidthLimitOf = [extras = _extras](const ChatMessage& message) {
            return extras->contentWidthLimitOf(message);
        };
    }
    // Set before the rows, so the renderer already knows the call lines when the list starts
    // asking it about the new rows.
    _rows->setCallLines(std::move(callLines));
    _list->setRows(buildChatRows(inputs));
    // Placed after the rows are set, because the row the bar belongs to may have moved.
    _actions->placeBar();
    if (_search)
        _search->addMessages(_state.messages);
    _typing->setText(l10n::trArgs(QStringLiteral("is_typing"), {{QStringLiteral("name"), partnerName()}}));
    _typing->setVisible(_state.partnerTyping);
    refreshBanner();
}

} // namespace belmiq
