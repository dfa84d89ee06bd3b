#include "features/direct_messages/widgets/dm_view.h"

#include "core/api/token_manager.h"
#include "core/constants/app_colors.h"
#include "core/crypto/dm_crypto.h"
#include "core/crypto/e2ee_service.h"
#include "core/services/friend_store.h"
#include "core/l10n/date_format.h"
#include "core/l10n/translations.h"
#include "core/services/dm_service.h"
#include "core/services/storage_service.h"
#include "core/theme/app_fonts.h"
#include "core/utils/clock.h"
#include "core/utils/debug_print.h"
#include "core/utils/spawn.h"
#include "core/utils/text/attachment_kind.h"
#include "core/utils/text/file_format.h"
#include "core/utils/text/kaomoji.h"
#include "core/utils/text/message_time.h"
#include "core/utils/transient_notice.h"
#include "features/chat/utils/chat_row_builder.h"
#include "features/chat/widgets/bubble_row_renderer.h"
#include "features/chat/widgets/composer/composer_field.h"
#include "features/chat/widgets/composer/composer_send_request.h"
#include "features/chat/widgets/composer/message_input.h"
#include "features/chat/widgets/message_list_view.h"
#include "features/direct_messages/services/dm_messages_cache.h"
#include "features/direct_messages/services/dm_send_effect.h"
#include "features/direct_messages/services/dm_upload.h"
#include "features/direct_messages/utils/dm_echo.h"
#include "features/direct_messages/widgets/dm_call_line.h"
#include "features/direct_messages/widgets/dm_header.h"
#include "features/direct_messages/widgets/dm_list_rows.h"
#include "features/direct_messages/widgets/dm_row_renderer.h"
#include "features/direct_messages/widgets/dm_search_panel.h"
#include "features/direct_messages/widgets/dm_strips.h"
#include "shared/widgets/people_dialog_seams.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

namespace belmiq {

QString dmShownContent(const DmMessage& message) {
    if (message.encState == EncState::plaintext || message.encState == EncState::ok)
        return message.content;
    // A message that cannot be read says so; it never stands as an empty bubble.
    const QString placeholder = DmCrypto::placeholderFor(message.encState);
    return placeholder.isEmpty() ? l10n::tr(QStringLiteral("e2ee_msg_failed")) : placeholder;
}

namespace {

QString participantName(const Participant& participant) {
    if (participant.displayName && !participant.displayName->isEmpty())
        return *participant.displayName;
    return participant.username;
}

Json reactionsJson(const QList<Reaction>& reactions) {
    Json list = Json::array();
    for (const Reaction& reaction : reactions)
        list.push_back(reaction.toJson());
    return list;
}

// A message without reactions has no entry.
void putReactions(QHash<QString, Json>& into, const QString& messageId, const QList<Reaction>& reactions) {
    if (reactions.isEmpty())
        into.remove(messageId);
    else
        into.insert(messageId, reactionsJson(reactions));
}

QString profileName(const Json& profile) {
    if (!profile.is_object())
        return {};
    // A profile's absent name is null, not text.
    const QString display = dmRowText(profile, "display_name");
    if (!display.isEmpty())
        return display;
    return dmRowText(profile, "username");
}

} // namespace

DmView::DmView(DmViewParams params, QWidget* parent)
    : QWidget(parent)
    , _params(std::move(params)) {
    setObjectName(QStringLiteral("dm_view"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    _header = new DmHeader(this);
    connect(_header, &DmHeader::callRequested, this, [this](bool video) {
        if (_params.onStartCall)
            _params.onStartCall(video);
    });
    connect(_header, &DmHeader::searchToggled, this, [this] { _search ? closeSearch() : openSearch(); });
    connect(_header, &DmHeader::verifyRequested, this, [this] {
        if (const std::optional<QString> partner = partnerId(); partner && PeopleDialogSeams::instance().safetyNumber)
            PeopleDialogSeams::instance().safetyNumber(this, partnerName(), *partner);
    });
    column->addWidget(_header);
    buildStrips(column);

    _list = new MessageListView(this);
    _renderer = new BubbleRowRenderer(_list);
    _rows = std::make_unique<DmRowRenderer>(*_renderer);
    _list->setRenderer(_rows.get());
    connect(_renderer, &BubbleRowRenderer::rowChanged, _list, &MessageListView::invalidateRow);
    connect(_list, &MessageListView::retryRequested, this, &DmView::retry);
    connect(_list, &MessageListView::reactionActivated, this,
            [this](const QString& messageId, const QString& emoji) {
                spawn(toggleReaction(messageId, emoji), this, QStringLiteral("toggling a DM reaction"));
            });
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
    _uploader = std::make_unique<DmUploader>(
        _params.storage ? *_params.storage : StorageService::instance(),
        [this]() {
            return service().keyStateOf(conversationId(), knownEncrypted(), _params.conversation.isGroup,
                                        _params.conversation.isSelf, partnerId());
        },
        [this] { return !me().isEmpty(); }, [this] { return clock().now().toMSecsSinceEpoch(); });
    column->addWidget(_composer);
    column->addWidget(_standIn);
    _e2eeStatus = e2ee().status();
    connect(&e2ee(), &E2eeService::statusChanged, this, [this](E2eeStatus status) {
        _e2eeStatus = status;
        refreshBanner();
    });
    connect(&FriendStore::instance(), &FriendStore::changed, this, &DmView::refreshBanner);

    startConversation();
}

DmView::~DmView() {
    _list->setRenderer(nullptr); // the call-line renderer goes before the list does
    DmMessagesCache::instance().set(conversationId(), _state.messages);
    _messagesSub.cancel();
    _reactionsSub.cancel();
    _typingSub.cancel();
}

DMService& DmView::service() const {
    return _params.service ? *_params.service : DMService::instance();
}

Clock& DmView::clock() const {
    return _params.clock ? *_params.clock : Clock::instance();
}

QString DmView::me() const {
    if (_params.myId)
        return *_params.myId;
    return TokenManager::instance().currentUserId().value_or(QString());
}

std::optional<QString> DmView::partnerId() const {
    const QString partner =
        jsonToQString(_params.partner.is_object() ? _params.partner.value("id", Json("")) : Json(""));
    if (!partner.isEmpty() && partner != me())
        return partner;
    for (const Participant& participant : _params.conversation.participants)
        if (participant.userId != me() && !participant.userId.isEmpty())
            return participant.userId;
    return std::nullopt;
}

QString DmView::partnerName() const {
    if (_params.conversation.name && !_params.conversation.name->isEmpty())
        return *_params.conversation.name;
    const QString fromProfile = profileName(_params.partner);
    if (!fromProfile.isEmpty())
        return fromProfile;
    const std::optional<QString> partner = partnerId();
    for (const Participant& participant : _params.conversation.participants)
        if (partner && participant.userId == *partner)
            return participantName(participant);
    return l10n::tr(QStringLiteral("messages"));
}

QString DmView::authorNameOf(const QString& userId) const {
    if (userId == me())
        return QStringLiteral("Me");
    for (const Participant& participant : _params.conversation.participants)
        if (participant.userId == userId)
            return participantName(participant);
    const QString fromProfile = profileName(_params.partner);
    return fromProfile.isEmpty() ? userId : fromProfile;
}

bool DmView::knownEncrypted() const {
    if (_params.conversation.e2eeSince)
        return true;
    return std::any_of(_state.messages.begin(), _state.messages.end(),
                       [](const DmMessage& m) { return !m.contentEnc.value_or(QString()).isEmpty(); });
}

void DmView::startConversation() {
    ++_generation;
    if (std::optional<QList<DmMessage>> cached = DmMessagesCache::instance().get(conversationId()))
        _state.messages = *cached;
    _composer->setHintText(
        l10n::trArgs(QStringLiteral("message_user"), {{QStringLiteral("name"), partnerName()}}));
    subscribe();
    refresh();
    spawn(reload(), this, QStringLiteral("loading a conversation"));
}

void DmView::switchConversation(Conversation conversation, Json partner) {
    if (conversation.id == conversationId())
        return;
    DmMessagesCache::instance().set(conversationId(), _state.messages);
    _messagesSub.cancel();
    _reactionsSub.cancel();
    _typingSub.cancel();
    if (_state.cooldownTimer)
        clock().cancel(_state.cooldownTimer);
    _state = State{};
    closeSearch();
    updateStaging();
    _composer->field()->setText(QString());
    _composer->setReply(std::nullopt);
    _composer->setEditing(false);
    _params.conversation = std::move(conversation);
    _params.partner = std::move(partner);
    startConversation();
}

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

QCoro::Task<> DmView::reload() {
    const QPointer<DmView> self(this);
    const qint64 generation = _generation;
    const qint64 request = ++_state.loadRequests;
    QCoro::Task<DmMessagePage> loading =
        service().loadMessages(conversationId(), _params.conversation.isGroup, _params.conversation.isSelf,
                               knownEncrypted(), false, partnerId());
    DmMessagePage page = co_await std::move(loading);
    if (!self || generation != _generation)
        co_return;
    // Loads may finish out of order: an answer older than one already shown is dropped.
    if (request < _state.appliedLoad)
        co_return;
    _state.appliedLoad = request;
    _state.loadFailed = page.failed;
    if (page.keyState)
        noteKeyState(page.keyState);
    if (_state.keyState)
        if (const auto* blocked = std::get_if<ConvKeyBlocked>(&*_state.keyState))
            debugPrint(QStringLiteral("[E2EE] conversation ") + conversationId() +
                       QStringLiteral(" blocked: ") + blocked->reason);
    if (!page.failed) {
        // A failed fetch keeps what is shown (and cached) rather than emptying the list.
        QList<DmMessage> unsent;
        for (const DmMessage& message : std::as_const(_state.messages))
            if (isTempMessage(message) && (message.isPending || message.isFailed))
                unsent.append(message);
        _state.messages = mergeLoadedMessages(page.messages, unsent);
        _state.hasMore = page.hasMore;
        QSet<QString> ids;
        for (const DmMessage& message : std::as_const(_state.messages))
            ids.insert(message.id);
        for (auto it = page.reactions.cbegin(); it != page.reactions.cend(); ++it)
            _state.reactions.insert(it.key(), reactionsJson(it.value()));
        for (auto it = _state.reactions.begin(); it != _state.reactions.end();)
            it = ids.contains(it.key()) ? std::next(it) : _state.reactions.erase(it);
        DmMessagesCache::instance().set(conversationId(), _state.messages);
    }
    refresh();
    emit loaded();
    QCoro::Task<> marking = service().markAsRead(conversationId());
    co_await std::move(marking);
}

void DmView::onNew(const DmMessage& message) {
    for (const DmMessage& shown : std::as_const(_state.messages))
        if (shown.id == message.id)
            return;
    if (message.senderId == me())
        _state.messages = reconcile(_state.messages, message);
    else
        _state.messages.append(message);
    refresh();
    if (message.senderId != me())
        spawn(service().markAsRead(conversationId()), this, QStringLiteral("marking a DM read"));
}

void DmView::onUpdated(const DmMessage& message) {
    for (DmMessage& shown : _state.messages)
        if (shown.id == message.id) {
            shown = message;
            refresh();
            return;
        }
}

void DmView::onDeleted(const QString& messageId) {
    for (DmMessage& shown : _state.messages)
        if (shown.id == messageId) {
            DmMessage::Changes changes;
            changes.deletedAt = Replace<QString>(clock().now().toUTC().toString(Qt::ISODateWithMs));
            changes.content = QString();
            changes.attachmentKey = Replace<QString>(std::nullopt);
            changes.attachmentUrl = Replace<QString>(std::nullopt);
            shown = shown.copyWith(changes);
            refresh();
            return;
        }
}

void DmView::onTyping(const Json& event) {
    const QString userId = jsonToQString(event.value("user_id", Json("")));
    if (userId.isEmpty() || userId == me())
        return;
    _state.partnerTyping = true;
    const qint64 mark = ++_state.typingGeneration;
    const qint64 generation = _generation;
    clock().singleShot(kTypingOffMs, this, [this, mark, generation] {
        if (generation != _generation || mark != _state.typingGeneration)
            return;
        _state.partnerTyping = false;
        refresh();
    });
    refresh();
}

void DmView::noteOwnTyping() {
    if (_composer->field()->text().isEmpty())
        return;
    const qint64 now = clock().monotonicMs();
    if (_state.lastTypingSentMs && now - *_state.lastTypingSentMs <= kTypingEveryMs)
        return;
    _state.lastTypingSentMs = now;
    service().sendTypingIndicator(conversationId());
}

ComposerSendVerdict DmView::send(const ComposerSendRequest& request) {
    QString text = request.text.trimmed();
    if (text.isEmpty() && _state.attachments.isEmpty())
        return ComposerSendVerdict::kept;
    if (text.toUcs4().size() > kMaxLength) {
        showTransientNotice(l10n::trArgs(QStringLiteral("message_too_long"),
                                         {{QStringLiteral("max"), QStringLiteral("4000")}}));
        return ComposerSendVerdict::kept;
    }
    const qint64 now = clock().monotonicMs();
    while (!_state.recentSends.empty() && now - _state.recentSends.front() > kRateWindowMs)
        _state.recentSends.pop_front();
    if (int(_state.recentSends.size()) >= kRateLimit) {
        startCooldown();
        return ComposerSendVerdict::kept;
    }
    _state.recentSends.push_back(now);
    if (std::optional<QString> kaomoji = Kaomoji::rewriteIfMatch(text))
        text = *kaomoji;
    if (text.compare(QStringLiteral("/spoiler"), Qt::CaseInsensitive) == 0) {
        showTransientNotice(l10n::tr(QStringLiteral("spoiler_empty")));
        return ComposerSendVerdict::kept;
    }
    if (text.startsWith(QStringLiteral("/spoiler "), Qt::CaseInsensitive)) {
        const QString rest = text.mid(9).trimmed();
        if (rest.isEmpty()) {
            showTransientNotice(l10n::tr(QStringLiteral("spoiler_empty")));
            return ComposerSendVerdict::kept;
        }
        text = QStringLiteral("||") + rest + QStringLiteral("||");
    }
    if (me().isEmpty())
        return ComposerSendVerdict::taken;
    std::optional<QString> replyTo = request.replyToMessageId;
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
        const QList<PendingAttachment> staged = _state.attachments;
        _state.attachments.clear();
        _state.attachmentSerials.clear();
        updateStaging();
        // The reply goes with the first attachment only.
        for (const PendingAttachment& attachment : staged) {
            Queued entry;
            entry.content = attachmentContentLabel(attachment.isAudio, attachment.isFile, attachment.isVideo);
            entry.attachment = attachment;
            enqueue(std::move(entry), std::exchange(replyTo, std::nullopt));
        }
        if (text.isEmpty())
            return ComposerSendVerdict::taken;
    }
    Queued entry;
    entry.content = text;
    enqueue(std::move(entry), replyTo);
    return ComposerSendVerdict::taken;
}

void DmView::enqueue(Queued entry, std::optional<QString> replyToId) {
    entry.tempId = newTempMessageId(clock().now().toMSecsSinceEpoch() * 1000, _state.tempCounter++);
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
        if (entry.attachment->encState == PendingEncState::sealed)
            optimistic.attachment = entry.attachment->toRef();
    }
    _state.messages.append(optimistic);
    _state.queue.push_back(std::move(entry));
    refresh();
    _list->scrollToBottom();
    spawn(processQueue(), this, QStringLiteral("sending direct messages"));
}

void DmView::startCooldown() {
    const qint64 oldest = _state.recentSends.empty() ? clock().monotonicMs() : _state.recentSends.front();
    const int left = 10 - int((clock().monotonicMs() - oldest) / 1000);
    _state.cooldownSeconds = left <= 0 ? 1 : left;
    if (_state.cooldownTimer)
        clock().cancel(_state.cooldownTimer);
    _state.cooldownTimer = clock().periodic(1000, this, [this] {
        if (--_state.cooldownSeconds < 1) {
            _state.cooldownSeconds = 0;
            clock().cancel(_state.cooldownTimer);
            _state.cooldownTimer = 0;
        }
        refreshBanner();
    });
    refreshBanner();
}

void DmView::markFailed(const QString& tempId) {
    for (DmMessage& message : _state.messages)
        if (message.id == tempId) {
            DmMessage::Changes changes;
            changes.isPending = false;
            changes.isFailed = true;
            message = message.copyWith(changes);
        }
}

void DmView::retry(const QString& tempId) {
    const auto found = _state.failedSends.find(tempId);
    if (found == _state.failedSends.end())
        return;
    Queued entry = *found;
    _state.failedSends.erase(found);
    bool shown = false;
    for (DmMessage& message : _state.messages)
        if (message.id == tempId) {
            DmMessage::Changes changes;
            changes.isPending = true;
            changes.isFailed = false;
            message = message.copyWith(changes);
            shown = true;
        }
    if (!shown)
        return;
    _state.queue.push_back(std::move(entry));
    refresh();
    spawn(processQueue(), this, QStringLiteral("sending direct messages"));
}

QCoro::Task<> DmView::processQueue() {
    if (_state.queueRunning)
        co_return;
    _state.queueRunning = true;
    const QPointer<DmView> self(this);
    const qint64 generation = _generation;
    while (!_state.queue.empty()) {
        Queued entry = _state.queue.front();
        _state.queue.pop_front();
        DmSendOptions options;
        options.clientMsgId = entry.clientMsgId;
        options.forwarded = entry.forwarded;
        options.replyToId = entry.replyToId;
        options.isGroup = _params.conversation.isGroup;
        options.isSelf = _params.conversation.isSelf;
        options.knownEncrypted = knownEncrypted();
        if (entry.attachment) {
            QCoro::Task<DmAttachmentResolution> resolving =
                _uploader->resolve(*entry.attachment, knownEncrypted());
            const DmAttachmentResolution resolution = co_await std::move(resolving);
            if (!self || generation != _generation)
                co_return;
            if (resolution.blocked) {
                _state.keyState = ConvKeyBlocked{*resolution.blocked};
                markFailed(entry.tempId);
                refresh();
                continue;
            }
            options.attachment = resolution.attachment;
        }
        QCoro::Task<SendOutcome> sending =
            service().sendMessage(entry.content, conversationId(), partnerId(), options);
        const SendOutcome outcome = co_await std::move(sending);
        // A switch gave this view a new conversation and a fresh queue: this worker is done.
        if (!self || generation != _generation)
            co_return;
        const DmSendEffect effect = dmSendEffectOf(outcome);
        switch (effect.kind) {
        case DmSendEffect::Kind::stored:
            _state.messages = reconcile(_state.messages, *outcome.message);
            break;
        case DmSendEffect::Kind::blockCode:
            _state.blockCode = effect.detail;
            markFailed(entry.tempId);
            break;
        case DmSendEffect::Kind::peerChanged:
            noteKeyState(ConvKeyPeerChanged{effect.detail});
            markFailed(entry.tempId);
            break;
        case DmSendEffect::Kind::keyBlocked:
            _state.keyState = ConvKeyBlocked{effect.detail};
            markFailed(entry.tempId);
            break;
        case DmSendEffect::Kind::failed:
            markFailed(entry.tempId);
            break;
        case DmSendEffect::Kind::retryable:
            debugPrint(QStringLiteral("DM send failed: ") + effect.detail);
            _state.failedSends.insert(entry.tempId, entry);
            markFailed(entry.tempId);
            break;
        }
        refresh();
    }
    _state.queueRunning = false;
    emit queueIdle();
}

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

bool DmView::stageAttachment(PendingAttachment attachment) {
    if (_state.attachments.size() >= 10)
        return false;
    const int serial = ++_state.lastSerial;
    const bool remote = attachment.remoteUrl.has_value();
    attachment.uploading = !remote;
    _state.attachments.append(std::move(attachment));
    _state.attachmentSerials.append(serial);
    updateStaging();
    if (!remote)
        spawn(upload(serial), this, QStringLiteral("uploading a DM attachment"));
    return true;
}

void DmView::removeAttachment(int index) {
    if (index < 0 || index >= _state.attachments.size())
        return;
    _state.attachments.removeAt(index);
    _state.attachmentSerials.removeAt(index);
    updateStaging();
}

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
    if (!result.url) {
        _state.attachments.removeAt(now);
        _state.attachmentSerials.removeAt(now);
        showTransientNotice(result.error.value_or(l10n::tr(QStringLiteral("upload_error"))));
    } else {
        applyDmUpload(_state.attachments[now], result);
        _state.attachments[now].uploading = false;
    }
    updateStaging();
}

void DmView::pickFiles() {
    if (_state.attachments.size() >= 10) {
        showTransientNotice(l10n::trArgs(QStringLiteral("max_attachments"),
                                         {{QStringLiteral("limit"), QStringLiteral("10")}}));
        return;
    }
    const QStringList chosen = QFileDialog::getOpenFileNames(
        this, QString(), QString(),
        QStringLiteral(
            "*.jpg *.jpeg *.png *.gif *.webp *.heic *.heif *.bmp *.mp4 *.mov *.avi *.webm *.mkv *.m4v "
            "*.mp3 *.wav *.ogg *.aac *.m4a *.flac *.txt *.json *.csv *.xml *.html *.pdf *.log *.md"));
    for (const QString& path : chosen) {
        if (_state.attachments.size() >= 10)
            break;
        QFile file(path);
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
    params.messages = _state.messages;
    params.hasMore = _state.hasMore;
    params.clock = _params.clock;
    const qint64 generation = _generation;
    params.loadOlder = [this, generation](QString cursor) -> QCoro::Task<DmSearchPanel::Page> {
        const QPointer<DmView> self(this);
        QCoro::Task<DmMessagePage> loading =
            service().loadMessages(conversationId(), _params.conversation.isGroup,
                                   _params.conversation.isSelf, knownEncrypted(), false, partnerId(), cursor);
        const DmMessagePage page = co_await std::move(loading);
        if (!self || generation != _generation || page.failed)
            co_return DmSearchPanel::Page{};
        co_return DmSearchPanel::Page{page.hasMore, page.messages};
    };
    params.senderName = [this](const DmMessage& message) { return authorNameOf(message.senderId); };
    params.onResult = [this](const DmMessage& message) {
        const QString id = message.id;
        closeSearch();
        _list->revealRow(id);
    };
    params.onClose = [this] { closeSearch(); };
    _search = new DmSearchPanel(std::move(params), this);
    _search->setGeometry(_list->geometry());
    _search->show();
    _search->raise();
}

void DmView::closeSearch() {
    if (_search)
        _search->deleteLater();
    _search = nullptr;
}

void DmView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _callArea->fit(window()->height(), height());
    if (_search)
        _search->setGeometry(_list->geometry());
}

void DmView::refresh() {
    ChatRowInputs inputs;
    const QString myId = me();
    const QDateTime now = clock().now();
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
        row.replyToId = message.replyToId;
        row.editedAt = message.editedAt;
        row.deletedAt = message.deletedAt;
        row.forwarded = message.forwarded;
        row.isPending = message.isPending;
        row.isFailed = message.isFailed;
        if (message.isCallLine()) {
            const bool mine = message.senderId == myId;
            row.content = callLineText(message, mine, mine ? QStringLiteral("Me") : partnerName());
            callLines.insert(message.id, {row.content, timeLabel(message.createdAt), message.callMissed(),
                                          isMissedByMe(message, mine)});
        }
        row.profiles = Json{{"username", authorNameOf(message.senderId).toStdString()}};
        inputs.messages.append(row);
    }
    inputs.currentUserId = myId;
    inputs.authorName = [this](const ChatMessage& message) { return authorNameOf(message.authorId); };
    inputs.timeLabel = timeLabel;
    inputs.reactions = _state.reactions;
    _rows->setCallLines(std::move(callLines));
    _list->setRows(buildChatRows(inputs));
    if (_search)
        _search->addMessages(_state.messages);
    _typing->setText(l10n::trArgs(QStringLiteral("is_typing"), {{QStringLiteral("name"), partnerName()}}));
    _typing->setVisible(_state.partnerTyping);
    refreshBanner();
}

} // namespace belmiq
