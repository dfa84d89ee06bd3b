/*
 * Moves direct-message traffic between the core server, the encryption layer and the UI. Messages
 * that arrive by request or by socket are parsed and, where encryption applies, opened by the
 * crypto object before callers see them. Outgoing text takes one path for sends and edits: the key
 * store gives a state, a decision picks plain, sealed or blocked, and only then is the body built
 * and sent. Results come back as return values and signals, with transport failures folded into
 * them. The service keeps the last conversation list, the muted set and the record of preview keys
 * already tried, and its coroutines can interleave at each co_await.
 */
#include "core/services/dm_service.h"

#include "core/analytics/analytics.h"
#include "core/api/api_client.h"
#include "core/api/api_config.h"
#include "core/api/api_exception.h"
#include "core/api/safe_api_call.h"
#include "core/api/token_manager.h"
#include "core/api/ws_client.h"
#include "core/config/app_mode_controller.h"
#include "core/config/caps.h"
#include "core/crypto/dm_crypto.h"
#include "core/crypto/envelope.h"
#include "core/services/dm_body_decision.h"
#include "core/services/request_path.h"
#include "core/utils/debug_print.h"
#include "core/utils/failure_text.h"
#include "core/utils/spawn.h"
#include "core/utils/stream_subscription.h"

#include <QPointer>

namespace belmiq {

namespace {

// Override set by setInstance and not owned here; while it is null, instance() falls back to its
// own static service.
DMService* installedDmService = nullptr;

// Error text of a send or edit that was turned down before any key or network work.
const QString kRefusedSelfHosted = QStringLiteral("rivovur");

// Sends post to this path and page loads read from it; edits, deletes and reactions append the
// message id.
QString messagesPath(const QString& conversationId) {
    return QStringLiteral("/dm/conversations/") + pathSegment(conversationId) + QStringLiteral("/messages");
}

// The event's conversation, whether it sits on the event or on its "message".
bool isDmEventOf(const Json& holder, const QString& conversationId) {
    // The holder may be the "message" value of a socket event, which can be any JSON type.
    if (!holder.is_object())
        return false;
    const auto it = holder.find("conversation_id");
    // An empty conversationId matches nothing, even when the event's own id also comes out empty.
    return it != holder.end() && jsonToQString(*it) == conversationId && !conversationId.isEmpty();
}

// Ids arrive as strings or integers, so "42" and 42 both give "42". Any other type, null included,
// gives an empty string.
QString idText(const Json& value) {
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_number_integer())
        return QString::number(value.get<qint64>());
    return {};
}

// Gives an empty list for anything but an array, and keeps the order of the entries that parse.
QList<Reaction> reactionsOf(const Json& list) {
    QList<Reaction> reactions;
    if (!list.is_array())
        return reactions;
    for (const Json& entry : list)
        if (entry.is_object()) {
            // The try sits inside the loop so that one malformed reaction is dropped and the rest
            // survive. Only JsonFormatError is swallowed; other exceptions go on to the caller.
            try {
                reactions.append(Reaction::fromJson(entry));
            } catch (const JsonFormatError&) {
            }
        }
    return reactions;
}

// A failed send's outcome from what the transport threw.
SendOutcome failureOutcome(std::exception_ptr failure) {
    SendOutcome outcome;
    // Rethrowing lets one function sort any stored exception by type, so the send path needs a
    // single catch-all.
    try {
        std::rethrow_exception(failure);
    } catch (const ApiException& error) {
        // This outcome carries the flag and no error text, so a caller has to test e2eeRequired
        // and not rely on error alone.
        if (error.status == 409 && error.error.contains(QStringLiteral("e2ee_required"))) {
            outcome.e2eeRequired = true;
            return outcome;
        }
        // A block code is passed on bare so that it can be compared exactly. Everything else
        // becomes readable text: status 500 with error "oops" gives "http 500: oops".
        if (std::optional<QString> code = blockCodeOf(error.code.value_or(QString())))
            outcome.error = *code;
        else
            outcome.error = QStringLiteral("http ") + QString::number(error.status) + QStringLiteral(": ") + error.error;
    } catch (const NetworkException& error) {
        outcome.error = QStringLiteral("network: ") + error.message;
    } catch (...) {
        // Also reached when the server answered but its record could not be parsed, since parsing
        // runs inside the same try as the request.
        outcome.error = failureText(std::current_exception());
    }
    return outcome;
}

} // namespace

// The whole text must equal one of the two codes, case included; a longer message that merely
// contains one gives none.
std::optional<QString> blockCodeOf(const QString& text) {
    if (text == u"BLOCKED_BY_YOU" || text == u"BLOCKED_BY_THEM")
        return text;
    return std::nullopt;
}

DMService& DMService::instance() {
    // Built on the first call even if an override is already installed, and then kept until the
    // process ends.
    static DMService service(ApiConfig::instance());
    return installedDmService ? *installedDmService : service;
}

void DMService::setInstance(DMService* service) {
    // The bare pointer is kept, so whoever installs a service must pass nullptr before destroying
    // it.
    installedDmService = service;
}

DMService::DMService(ApiConfig& endpoints, ConversationKeyStore* keys, DmCrypto* crypto, TokenManager* tokens)
    : _endpoints(endpoints), _keys(keys), _crypto(crypto), _tokens(tokens) {}

ConversationKeyStore& DMService::keys() const {
    // Chosen on each call and not in the constructor, so a service built without a key store
    // reaches for the shared one only when it needs it. crypto() and tokens() work the same way.
    return _keys ? *_keys : ConversationKeyStore::instance();
}

DmCrypto& DMService::crypto() const {
    return _crypto ? *_crypto : DmCrypto::instance();
}

TokenManager& DMService::tokens() const {
    return _tokens ? *_tokens : TokenManager::instance();
}

std::optional<QString> DMService::myId() const {
    std::optional<QString> id = tokens().currentUserId();
    // An empty id counts as nobody signed in, so callers have one case to test before they compare
    // participants or seal a message.
    if (id && id->isEmpty())
        return std::nullopt;
    return id;
}

// Loads the whole list to find one entry, with the side effects of loadConversations: the kept
// list is replaced and key warming may start. None means either a failed load or no match.
QCoro::Task<std::optional<Conversation>> DMService::getConversation(QString conversationId) {
    const std::optional<QList<Conversation>> conversations = co_await loadConversations();
    if (!conversations)
        co_return std::nullopt;
    for (const Conversation& conversation : *conversations)
        if (conversation.id == conversationId)
            co_return conversation;
    co_return std::nullopt;
}

// None means the list could not be loaded, while an empty list means the server has no
// conversations to show. Callers should keep the two apart.
QCoro::Task<std::optional<QList<Conversation>>> DMService::loadConversations() {
    const std::shared_ptr<ApiClient> core = _endpoints.coreApi();
    if (AppModeController::isRivovur() || !core)
        co_return std::nullopt;
    QList<Conversation> conversations;
    try {
        const Json answer = co_await core->get(QStringLiteral("/dm/conversations"));
        // The server may wrap the list in an object or send it bare. The contains test must come
        // first, because operator[] on a const Json requires the key to exist.
        const Json& list = answer.is_object() && answer.contains("conversations") ? answer["conversations"] : answer;
        if (!list.is_array())
            co_return std::nullopt;
        // One malformed entry does not hide the others.
        for (const Json& entry : list) {
            try {
                conversations.append(Conversation::fromJson(entry));
            } catch (const JsonFormatError&) {
            }
        }
    } catch (const std::exception& error) {
        debugPrint(QStringLiteral("Error loading conversations: ") + QString::fromUtf8(error.what()));
        co_return std::nullopt;
    }
    // Conversations whose last message is sealed with a key this device does not hold yet.
    QList<Conversation> toWarm;
    if (Caps::e2ee()) {
        for (Conversation& conversation : conversations) {
            // Plain or absent last messages need no opening and stay as parsed.
            if (!conversation.lastMessage || conversation.lastMessage->contentEnc.value_or(QString()).isEmpty())
                continue;
            const DmMessage opened = crypto().open(*conversation.lastMessage);
            conversation = conversation.copyWith(opened);
            if (opened.encState == EncState::noKey)
                toWarm.append(conversation);
        }
    }
    _lastConversations = conversations;
    // Runs beside the caller instead of being awaited, so the list appears without waiting for
    // keys. previewKeysWarmedChanged later tells listeners that previews may now open.
    if (!toWarm.isEmpty())
        spawn(warmPreviewKeys(toWarm), this, QStringLiteral("warming preview keys"));
    co_return conversations;
}

// Prepares the missing keys one conversation at a time. Each entry must have a last message, which
// loadConversations ensures before it adds one to the list.
QCoro::Task<> DMService::warmPreviewKeys(QList<Conversation> conversations) {
    const std::optional<QString> me = myId();
    if (!me)
        co_return;
    bool anyReadable = false;
    for (const Conversation& conversation : conversations) {
        if (conversation.isGroup || conversation.isSelf)
            continue;
        // The user id is part of the mark, for example "u1|c7", so a second account on the same
        // service gets its own attempt.
        const QString tried = *me + QLatin1Char('|') + conversation.id;
        if (_previewWarmTried.contains(tried))
            continue;
        // Marked before the co_await, so another list load that runs meanwhile does not start the
        // same work again. A failed attempt stays marked too and is not repeated by this service.
        _previewWarmTried.insert(tried);
        QString peer;
        // Groups and self conversations were skipped above, so the first participant who is not
        // the user is the peer.
        for (const Participant& participant : conversation.participants)
            if (participant.userId != *me) {
                peer = participant.userId;
                break;
            }
        if (peer.isEmpty())
            continue;
        try {
            // The envelope names the epoch that sealed the preview, and that is the only one asked
            // for. An unreadable envelope throws, and the loop moves on to the next conversation.
            const qint64 epoch =
                MessageEnvelope::fromBase64(conversation.lastMessage->contentEnc.value_or(QString())).epoch;
            ConvKeyOptions options;
            options.neededEpochs = {epoch};
            // Nothing is being sent here, so the key store is told not to mint a key just to show
            // a preview.
            options.mayMint = false;
            const ConvKeyState state = co_await keys().prepare(conversation.id, true, false, peer, options);
            // A changed peer identity counts as readable as well, so listeners are still told to
            // try the previews again.
            anyReadable = anyReadable || std::holds_alternative<ConvKeyReady>(state) ||
                          std::holds_alternative<ConvKeyPeerChanged>(state);
        } catch (...) {
        }
    }
    // One signal covers the whole batch: if three conversations become readable, the counter rises
    // by one, not three.
    if (anyReadable)
        emit previewKeysWarmedChanged(++_previewKeysWarmed);
}

// Exceptions from the request or from parsing are logged and end as none. An answer whose record
// is not an object gives none without a log entry.
QCoro::Task<std::optional<Conversation>> DMService::getOrCreateConversation(QString userId) {
    const std::shared_ptr<ApiClient> core = _endpoints.coreApi();
    if (AppModeController::isRivovur() || !core || userId.isEmpty())
        co_return std::nullopt;
    try {
        const Json body{{"participant_ids", Json::array({userId.toStdString()})}};
        const Json answer = co_await core->post(QStringLiteral("/dm/conversations"), body);
        const Json& record = answer.is_object() && answer.contains("conversation") ? answer["conversation"] : answer;
        if (record.is_object())
            co_return Conversation::fromJson(record);
    } catch (const std::exception& error) {
        debugPrint(QStringLiteral("Error in getOrCreateConversation: ") + QString::fromUtf8(error.what()));
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<Conversation>> DMService::getOrCreateSelfConversation() {
    const std::optional<QString> me = myId();
    if (!me)
        co_return std::nullopt;
    std::optional<Conversation> conversation = co_await getOrCreateConversation(*me);
    // The request names only the user's own id. A conversation that does not come back marked as
    // self is withheld, so private notes cannot land in a chat with someone else.
    if (conversation && conversation->isSelf)
        co_return conversation;
    co_return std::nullopt;
}

QCoro::Task<DmMessagePage> DMService::loadMessages(QString conversationId, bool isGroup, bool isSelf,
                                                   bool knownEncrypted, bool peerLeft,
                                                   std::optional<QString> partnerId, QString cursor) {
    // Works in three steps: fetch and parse the page, collect the epochs its sealed messages need,
    // then prepare those keys and open the messages. The page starts as failed, so the early exit
    // needs no further marking.
    DmMessagePage page;
    page.failed = true;
    const std::shared_ptr<ApiClient> core = _endpoints.coreApi();
    if (AppModeController::isRivovur() || !core)
        co_return page;
    QueryParams query{{QStringLiteral("limit"), QStringLiteral("50")}};
    // Without a cursor the request asks for the first page; otherwise the cursor from the caller
    // is passed on unchanged.
    if (!cursor.isEmpty())
        query.append({QStringLiteral("cursor"), cursor});
    try {
        const Json answer = co_await core->get(messagesPath(conversationId), query);
        page.failed = false;
        // Unlike the conversation list, a page is all or nothing: one malformed message throws and
        // the whole page is reported as failed.
        for (const Json& entry : answer.value("messages", Json::array()))
            page.messages.append(DmMessage::fromJson(entry));
        page.hasMore = answer.value("has_more", false);
        const Json reactions = answer.value("reactions", Json::object());
        // The keys of this object are message ids, so reactions arrive beside the messages and not
        // inside them.
        if (reactions.is_object())
            for (auto it = reactions.begin(); it != reactions.end(); ++it)
                page.reactions.insert(QString::fromStdString(it.key()), reactionsOf(it.value()));
    } catch (...) {
        detail::logApiCallFailure(QStringLiteral("loadMessages"), std::current_exception(), false);
        // Drops whatever was parsed before the failure, so a caller does not see half a page.
        page = {};
        page.failed = true;
        co_return page;
    }
    // With encryption off, the messages are returned as they were parsed and no key state is
    // worked out.
    if (!Caps::e2ee())
        co_return page;
    // One sealed message is enough to treat the conversation as encrypted, whatever the caller
    // knew. Messages with epochs 1, 1 and 2 leave encrypted true and epochs holding {1, 2}.
    bool encrypted = knownEncrypted;
    QSet<qint64> epochs;
    for (const DmMessage& message : page.messages) {
        if (message.contentEnc.value_or(QString()).isEmpty())
            continue;
        encrypted = true;
        // A damaged envelope adds no epoch but has already marked the conversation as encrypted.
        try {
            epochs.insert(MessageEnvelope::fromBase64(*message.contentEnc).epoch);
        } catch (...) {
        }
    }
    // A key failure does not fail the page: the messages are still returned, and keyState tells
    // the caller whether encryption is blocked or does not apply.
    try {
        ConvKeyOptions options;
        options.isSelf = isSelf;
        options.peerLeft = peerLeft;
        options.neededEpochs = epochs;
        page.keyState = co_await keys().prepare(conversationId, encrypted, isGroup, partnerId, options);
    } catch (...) {
        // Each alternative is assigned in place: a ?: of two variant temporaries made g++ warn
        // of a maybe-uninitialised string in the one it did not build.
        if (encrypted)
            page.keyState.emplace(std::in_place_type<ConvKeyBlocked>,
                                  QStringLiteral("encryption check failed"));
        else
            page.keyState.emplace(std::in_place_type<ConvKeyNotApplicable>);
    }
    // Must follow prepare, which is what obtains the keys for the epochs gathered above. It also
    // runs after a failed prepare, so messages whose keys are already held can still open.
    page.messages = crypto().openAll(page.messages);
    co_return page;
}

QList<DmMessage> DMService::reopen(const QList<DmMessage>& messages) {
    // For messages already on screen once more keys have arrived; it makes no request.
    return crypto().openAll(messages);
}

QCoro::Task<SendOutcome> DMService::sendMessage(QString content, QString conversationId,
                                                std::optional<QString> partnerId, DmSendOptions options) {
    Json body = Json::object();
    // Only the fields beside the text are gathered here; send adds the text itself, sealed or
    // plain.
    if (options.attachment) {
        const QString key = attachmentKeyOf(*options.attachment);
        // An attachment without a key is left out of the body instead of being sent as an empty
        // string.
        if (!key.isEmpty())
            body["attachment_key"] = key.toStdString();
    }
    if (options.forwarded)
        body["forwarded"] = true;
    if (options.replyToId)
        body["reply_to_id"] = options.replyToId->toStdString();
    QCoro::Task<SendOutcome> sent = send(QStringLiteral("POST"), messagesPath(conversationId), body, content,
                                         conversationId, partnerId, options, true);
    co_return co_await std::move(sent);
}

QCoro::Task<SendOutcome> DMService::editMessage(QString content, QString conversationId, bool isGroup, bool isSelf,
                                                bool knownEncrypted, DmMessage message,
                                                std::optional<QString> partnerId) {
    DmSendOptions options;
    // Sealing binds the text to the client message id, so an edit reuses the id of the original
    // message.
    options.clientMsgId = message.clientMsgId;
    options.isGroup = isGroup;
    options.isSelf = isSelf;
    // A message that was sealed before keeps its edit on the encrypted path, even if the caller
    // did not know the conversation was encrypted.
    options.knownEncrypted = knownEncrypted || !message.contentEnc.value_or(QString()).isEmpty();
    // The final false keeps edits out of the sent-message analytics.
    QCoro::Task<SendOutcome> sent =
        send(QStringLiteral("PATCH"), messagesPath(conversationId) + QLatin1Char('/') + pathSegment(message.id),
             Json::object(), content, conversationId, partnerId, options, false);
    co_return co_await std::move(sent);
}

// The decision, the body and the request shared by a send and an edit. `extra` holds the
// fields that follow the body's text (attachment, forward, reply).
QCoro::Task<SendOutcome> DMService::send(QString method, QString path, Json extra, QString content,
                                         QString conversationId, std::optional<QString> partnerId,
                                         DmSendOptions options, bool reportFirst) {
    const std::shared_ptr<ApiClient> core = _endpoints.coreApi();
    if (AppModeController::isRivovur() || !core) {
        SendOutcome refused;
        refused.error = kRefusedSelfHosted;
        co_return refused;
    }
    // A service can end while its send waits for the keys or the server; what is left of the
    // send then must not touch it.
    StillShown alive(this);
    // Captures nothing, so it can still build an outcome after the service has been destroyed.
    const auto gone = [] {
        SendOutcome ended;
        ended.error = QStringLiteral("the message service ended");
        return ended;
    };
    // Stays empty unless sealing succeeds; the body builder below reads an empty value as plain
    // text.
    std::optional<QString> contentEnc;
    if (Caps::e2ee()) {
        DmBodyDecision decision;
        std::optional<ConvKeyState> state;
        std::optional<QString> checkFailure;
        try {
            ConvKeyOptions keyOptions;
            keyOptions.isSelf = options.isSelf;
            state = co_await keys().prepare(conversationId, options.knownEncrypted, options.isGroup, partnerId,
                                            keyOptions);
        } catch (...) {
            // The failure is only recorded here, because the alive test has to come before
            // anything that touches the service.
            checkFailure = failureText(std::current_exception());
        }
        if (!alive)
            co_return gone();
        if (checkFailure) {
            // Without a key state there is nothing to decide on: a conversation known to be
            // encrypted is blocked, any other goes out as plain text.
            decision = options.knownEncrypted
                           ? DmBodyDecision::block(QStringLiteral("key check failed: ") + *checkFailure)
                           : DmBodyDecision::plain();
        } else {
            // No attachment, one sealed on its own, and one that is not sealed are three separate
            // inputs to the decision.
            const DmAttachmentKind kind =
                !options.attachment ? DmAttachmentKind::none
                : std::holds_alternative<SealedAttachment>(*options.attachment) ? DmAttachmentKind::sealed
                                                                                 : DmAttachmentKind::unsealed;
            const std::optional<QString> me = myId();
            // Sealing needs both the user's id and a non-empty client message id. The seal call
            // dereferences both, so decideDmBody must not ask for a seal when canBind is false.
            const bool canBind = me && !options.clientMsgId.value_or(QString()).isEmpty();
            decision = decideDmBody(*state, kind, options.knownEncrypted, canBind);
            if (decision.seal) {
                std::optional<AttachmentRef> ref;
                if (options.attachment)
                    if (const auto* sealed = std::get_if<SealedAttachment>(&*options.attachment))
                        ref = sealed->ref;
                try {
                    contentEnc = crypto().seal(ref, *options.clientMsgId, conversationId, decision.seal->key,
                                               decision.seal->epoch, *me, content);
                } catch (...) {
                    // A failed seal becomes a block and does not fall back to sending the text in
                    // the open.
                    decision = DmBodyDecision::block(QStringLiteral("seal failed: ") +
                                                     failureText(std::current_exception()));
                    contentEnc.reset();
                }
            }
        }
        // Tested before the general block so that the caller receives the id of the peer whose
        // identity changed and can ask the user about it.
        if (decision.changedPeerId) {
            SendOutcome outcome;
            outcome.blocked = true;
            outcome.changedPeerId = decision.changedPeerId;
            outcome.error = QStringLiteral("peer identity changed");
            co_return outcome;
        }
        if (decision.blockedReason) {
            SendOutcome outcome;
            outcome.blocked = true;
            outcome.error = decision.blockedReason;
            co_return outcome;
        }
    }
    Json body = Json::object();
    // The body holds either content_enc or content, not both, so the server does not get readable
    // text next to the sealed copy.
    if (contentEnc && !contentEnc->isEmpty()) {
        body["content_enc"] = contentEnc->toStdString();
        body["enc_v"] = 1;
    } else {
        body["content"] = content.toStdString();
    }
    // An edit already names its message in the path, so only a new message carries the client id.
    if (options.clientMsgId && method == u"POST")
        body["client_msg_id"] = options.clientMsgId->toStdString();
    // Merged last, so a field in extra would replace one of the same name set above.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        body[it.key()] = it.value();
    try {
        QCoro::Task<Json> request = method == u"POST" ? core->post(path, body) : core->patch(path, body);
        const Json answer = co_await std::move(request);
        // The service may have ended during the request; both the analytics spawn and crypto()
        // below use it.
        if (!alive)
            co_return gone();
        // Noted only after the server has accepted the message, so refused sends are not counted.
        if (reportFirst)
            spawn(Analytics::noteMessageSent(QStringLiteral("dm")), this, QStringLiteral("noting the first DM"));
        const Json& record = answer.is_object() && answer.contains("message") ? answer["message"] : answer;
        SendOutcome outcome;
        // The server returns the stored, possibly sealed record, which is opened here so the
        // caller can show it at once.
        outcome.message = crypto().open(DmMessage::fromJson(record));
        co_return outcome;
    } catch (...) {
        // failureOutcome is a free function, so this path is valid even if the service ended while
        // the request was failing.
        co_return failureOutcome(std::current_exception());
    }
}

QCoro::Task<bool> DMService::deleteMessage(QString conversationId, QString messageId) {
    const std::shared_ptr<ApiClient> core = _endpoints.coreApi();
    if (!core)
        co_return false;
    const QString path = messagesPath(conversationId) + QLatin1Char('/') + pathSegment(messageId);
    // Takes the client and path by value and not the service, so the request holds everything it
    // needs.
    std::function<QCoro::Task<bool>()> action = [core, path]() -> QCoro::Task<bool> {
        co_await core->remove(path);
        co_return true;
    };
    QCoro::Task<bool> call = coreOnlyCall<bool>(false, std::move(action), QStringLiteral("deleteMessage"));
    co_return co_await std::move(call);
}

QCoro::Task<std::optional<QList<Reaction>>> DMService::toggleReaction(QString conversationId, QString emoji,
                                                                      QString messageId) {
    const std::shared_ptr<ApiClient> core = _endpoints.coreApi();
    if (!core)
        co_return std::nullopt;
    // The request names only the message and the emoji, with no flag for adding or removing; the
    // answer brings back the resulting reactions.
    const QString path =
        messagesPath(conversationId) + QLatin1Char('/') + pathSegment(messageId) + QStringLiteral("/reactions");
    const Json body{{"emoji", emoji.toStdString()}};
    std::function<QCoro::Task<std::optional<QList<Reaction>>>()> action =
        [core, path, body]() -> QCoro::Task<std::optional<QList<Reaction>>> {
        const Json answer = co_await core->put(path, body);
        // An answer without "reactions" gives an empty list, which differs from none, the result
        // when there is no core client.
        co_return reactionsOf(answer.value("reactions", Json::array()));
    };
    QCoro::Task<std::optional<QList<Reaction>>> call = coreOnlyCall<std::optional<QList<Reaction>>>(
        std::nullopt, std::move(action), QStringLiteral("toggleDmReaction"));
    co_return co_await std::move(call);
}

QCoro::Task<> DMService::markAsRead(QString conversationId) {
    const std::shared_ptr<ApiClient> core = _endpoints.coreApi();
    if (!core)
        co_return;
    const QString path = QStringLiteral("/dm/conversations/") + pathSegment(conversationId) + QStringLiteral("/read");
    std::function<QCoro::Task<>()> action = [core, path]() -> QCoro::Task<> { co_await core->put(path); };
    QCoro::Task<> call = coreOnlyCallVoid(std::move(action), QStringLiteral("markAsRead"));
    co_await std::move(call);
}

void DMService::sendTypingIndicator(const QString& conversationId) {
    try {
        if (WsClient* socket = _endpoints.coreWs())
            socket->send(Json{{"type", "typing"}, {"conversation_id", conversationId.toStdString()}});
    } catch (...) {
        // Typing is advisory: a socket that is not connected drops it.
    }
}

CompositeStreamSubscription DMService::subscribeToMessages(const QString& conversationId, QObject* context,
                                                           DmMessageCallbacks callbacks) {
    WsClient* socket = _endpoints.coreWs();
    // Without a socket the caller gets an empty subscription. Nothing is queued for later, so it
    // must subscribe again once a socket exists.
    if (!socket)
        return CompositeStreamSubscription();
    // Captures by reference, which is fine because it is only called before this function returns;
    // the handlers it passes on own their copies.
    const auto on = [&](const char* type, std::function<void(const Json&)> handle) {
        return listen(socket->on(QString::fromLatin1(type)), &WsEventChannel::event, context, std::move(handle));
    };
    // Opening a message needs the service at delivery time, and the handler may outlive it, so
    // each event checks the guarded pointer first.
    const QPointer<DMService> self(this);
    // Makes one handler per callback, so updated and new messages share the same filter, parsing
    // and opening.
    const auto messageHandler = [self, conversationId](std::function<void(const DmMessage&)> deliver) {
        return [self, conversationId, deliver = std::move(deliver)](const Json& event) {
            // The end test must come before the iterator is dereferenced. For these two events the
            // conversation id is read from the "message" object.
            const auto it = event.find("message");
            if (!deliver || !self || it == event.end() || !isDmEventOf(*it, conversationId))
                return;
            // A malformed event is dropped, and later events still arrive.
            try {
                deliver(self->crypto().open(DmMessage::fromJson(*it)));
            } catch (const JsonFormatError&) {
            }
        };
    };
    QList<StreamSubscription> subscriptions;
    subscriptions << on("dm_message_updated", messageHandler(callbacks.onUpdated));
    subscriptions << on("new_message", messageHandler(callbacks.onNew));
    // A deletion has no message body: both its conversation id and its message id sit on the event
    // itself.
    subscriptions << on("message_deleted", [conversationId, onDeleted = callbacks.onDeleted](const Json& event) {
        const auto id = event.find("message_id");
        if (onDeleted && isDmEventOf(event, conversationId) && id != event.end() && !id->is_null())
            onDeleted(idText(*id));
    });
    subscriptions << on("read_update", [](const Json&) {});
    return CompositeStreamSubscription(subscriptions);
}

CompositeStreamSubscription DMService::subscribeToReactions(
    const QString& conversationId, QObject* context,
    std::function<void(const QString& messageId, const QList<Reaction>& reactions)> callback) {
    WsClient* socket = _endpoints.coreWs();
    if (!socket)
        return CompositeStreamSubscription();
    // Added and removed events share this handler because the callback gets the list the event
    // carries, not the single change. A missing list is delivered as empty.
    const auto handler = [conversationId, callback](const Json& event) {
        const auto id = event.find("message_id");
        if (callback && isDmEventOf(event, conversationId) && id != event.end() && !id->is_null())
            callback(idText(*id), reactionsOf(event.value("reactions", Json::array())));
    };
    QList<StreamSubscription> subscriptions;
    for (const char* type : {"reaction_added", "reaction_removed"})
        subscriptions << listen(socket->on(QString::fromLatin1(type)), &WsEventChannel::event, context, handler);
    return CompositeStreamSubscription(subscriptions);
}

CompositeStreamSubscription DMService::subscribeToTyping(const QString& conversationId, QObject* context,
                                                         std::function<void(const Json& event)> callback) {
    WsClient* socket = _endpoints.coreWs();
    if (!socket)
        return CompositeStreamSubscription();
    return CompositeStreamSubscription(
        {listen(socket->on(QStringLiteral("typing")), &WsEventChannel::event, context,
                [conversationId, callback](const Json& event) {
                    // The event is passed on whole, so reading who is typing is left to the
                    // callback.
                    if (callback && isDmEventOf(event, conversationId))
                        callback(event);
                })});
}

// Finds the key state without loading a page, so no particular epochs are asked for.
QCoro::Task<ConvKeyState> DMService::keyStateOf(QString conversationId, bool knownEncrypted, bool isGroup,
                                                bool isSelf, std::optional<QString> partnerId) {
    if (!Caps::e2ee())
        co_return ConvKeyNotApplicable{};
    ConvKeyOptions options;
    options.isSelf = isSelf;
    QCoro::Task<ConvKeyState> preparing =
        keys().prepare(conversationId, knownEncrypted, isGroup, partnerId, options);
    co_return co_await std::move(preparing);
}

QCoro::Task<> DMService::loadMutedConversations() {
    const std::shared_ptr<ApiClient> core = _endpoints.coreApi();
    if (AppModeController::isRivovur() || !core)
        co_return;
    try {
        QueryParams noQuery;
        const Json answer =
            co_await core->get(QStringLiteral("/settings"), std::move(noQuery), std::chrono::seconds(2));
        // Cleared only after the answer has arrived, so a failed request leaves the earlier set in
        // place.
        _muted.clear();
        const Json data = answer.value("data", Json::array());
        for (const Json& entry : data) {
            // at() throws when a field is missing, which ends the loop; entries read before that
            // point stay in the set.
            const QString key = jsonToQString(entry.at("key"));
            const Json& value = entry.at("value");
            // Only the string "true" mutes, not a JSON boolean. The prefix is 10 characters long,
            // so "mute_conv_c7" yields "c7".
            if (key.startsWith(QStringLiteral("mute_conv_")) && value.is_string() && value.get<std::string>() == "true")
                _muted.insert(key.mid(10));
        }
    } catch (const std::exception& error) {
        debugPrint(QStringLiteral("Mute state unavailable, DM list renders unmuted: ") +
                   QString::fromUtf8(error.what()));
    }
    // Sent after a failure as well, so listeners waiting for the mute state are not left hanging.
    emit mutedChanged();
}

QCoro::Task<bool> DMService::muteConversation(QString conversationId) {
    co_return co_await changeMute(std::move(conversationId), true);
}

QCoro::Task<bool> DMService::unmuteConversation(QString conversationId) {
    co_return co_await changeMute(std::move(conversationId), false);
}

// Changes the local set first and asks the server second. A refusal at the top touches nothing and
// sends no signal.
QCoro::Task<bool> DMService::changeMute(QString conversationId, bool mute) {
    const std::shared_ptr<ApiClient> core = _endpoints.coreApi();
    if (AppModeController::isRivovur() || !core)
        co_return false;
    // Done before the request so that the UI follows the tap at once.
    if (mute)
        _muted.insert(conversationId);
    else
        _muted.remove(conversationId);
    emit mutedChanged();
    const QString path = QStringLiteral("/conversations/") + pathSegment(conversationId) + QStringLiteral("/mute");
    try {
        if (mute)
            co_await core->put(path);
        else
            co_await core->remove(path);
        // Success leaves from inside the try, so the code after the catch runs only when the
        // request failed.
        co_return true;
    } catch (const std::exception& error) {
        debugPrint(QStringLiteral("Error changing the mute of a conversation: ") + QString::fromUtf8(error.what()));
    }
    // The server kept the old state: so does the set, and the caller tells the user.
    if (mute)
        _muted.remove(conversationId);
    else
        _muted.insert(conversationId);
    // Second signal of a failed change: listeners first saw the new state and now see it taken
    // back.
    emit mutedChanged();
    co_return false;
}

} // namespace belmiq
