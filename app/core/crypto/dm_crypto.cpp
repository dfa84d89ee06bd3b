/*
 * Seals outgoing direct messages and opens incoming ones behind a bounded cache of results. An
 * opening goes from open to attempt, which finds the conversation key for the envelope's epoch,
 * and on to readBody, which decrypts and checks the body; applied then puts the outcome into the
 * message that is returned. Sealing uses neither the cache nor the key store, since its caller
 * passes the key. The cache lives only as long as the unlocked identity: the service's locked
 * signal empties it.
 */
#include "core/crypto/dm_crypto.h"

#include "core/crypto/conversation_key_store.h"
#include "core/crypto/crypto_errors.h"
#include "core/crypto/crypto_primitives.h"
#include "core/crypto/e2ee_service.h"
#include "core/crypto/message_body.h"
#include "core/crypto/message_crypto.h"
#include "core/l10n/translations.h"
#include "core/utils/clock.h"
#include "core/utils/text/attachment_kind.h"

#include <limits>

namespace belmiq {

DmCrypto& DmCrypto::instance() {
    static DmCrypto process(E2eeService::instance(), ConversationKeyStore::instance());
    return process;
}

DmCrypto::DmCrypto(E2eeService& service, ConversationKeyStore& keys) : _service(service), _keys(keys) {
    connect(&service, &E2eeService::locked, this, &DmCrypto::clearCache);
}

DmCrypto::OpenedInputs DmCrypto::OpenedInputs::of(const DmMessage& message) {
    return {message.contentEnc.value_or(QString()), message.conversationId, message.senderId, message.clientMsgId,
            message.attachmentKey};
}

QString DmCrypto::seal(const std::optional<AttachmentRef>& attachment, const QString& clientMsgId,
                       const QString& conversationId, QByteArrayView conversationKey, qint64 epoch,
                       const QString& senderId, const QString& text) const {
    // The check comes before the cast to 32 bits below, which would wrap silently: 4294967296
    // would become epoch 0 and -1 would become 4294967295, so the message would be sealed under
    // the wrong epoch.
    if (epoch < 0 || epoch > qint64(std::numeric_limits<std::uint32_t>::max()))
        throw EnvelopeException(QStringLiteral("key epoch out of range"));
    MessageBody body;
    body.cid = clientMsgId;
    body.ts = Clock::instance().now().toMSecsSinceEpoch();
    body.text = text;
    body.attachment = attachment;
    return sealMessage(conversationId, conversationKey, std::uint32_t(epoch), body.toBytes(), senderId);
}

DmMessage DmCrypto::open(const DmMessage& message) {
    if (!message.contentEnc || message.contentEnc->isEmpty())
        return message;
    const OpenedInputs inputs = OpenedInputs::of(message);
    const auto known = _opened.constFind(message.id);
    // An entry with other inputs counts as a miss. The message is then opened again, and remember
    // replaces the old entry under the same id.
    if (known != _opened.cend() && known->inputs == inputs)
        return applied(message, known->outcome);
    Outcome outcome;
    try {
        outcome = attempt(message, inputs.contentEnc);
    } catch (...) {
        // This outcome is not remembered, so the next open of the message tries again.
        return applied(message, unreadable(EncState::failed));
    }
    // Missing keys and a locked identity may come later; their outcome must not stick.
    if (outcome.state == EncState::ok || outcome.state == EncState::failed)
        remember(message.id, inputs, outcome);
    return applied(message, outcome);
}

QList<DmMessage> DmCrypto::openAll(const QList<DmMessage>& messages) {
    if (messages.isEmpty())
        return messages;
    QList<DmMessage> opened;
    opened.reserve(messages.size());
    for (const DmMessage& message : messages)
        opened.append(open(message));
    return opened;
}

QString DmCrypto::placeholderFor(EncState state) {
    switch (state) {
    case EncState::noKey: return l10n::tr(QStringLiteral("e2ee_msg_locked"));
    case EncState::failed: return l10n::tr(QStringLiteral("e2ee_msg_failed"));
    case EncState::unavailable: return l10n::tr(QStringLiteral("e2ee_msg_unavailable"));
    case EncState::ok:
    case EncState::plaintext: break;
    }
    return QString();
}

void DmCrypto::clearCache() {
    for (Remembered& remembered : _opened) {
        // Wiping has to come before clear(), which releases the strings without overwriting the
        // text in them.
        wipeEveryCopy(remembered.outcome.text);
        if (remembered.outcome.attachment && remembered.outcome.attachment->fk)
            wipeEveryCopy(*remembered.outcome.attachment->fk);
    }
    // Both containers are emptied together. An id left in the order list would later be evicted in
    // place of an entry that is really there.
    _opened.clear();
    _openedOrder.clear();
}

DmCrypto::Outcome DmCrypto::attempt(const DmMessage& message, const QString& contentEnc) const {
    // The identity is only tested for presence here, as the decryption key comes from the key
    // store. While the service is locked, messages therefore show as unavailable rather than
    // failed.
    if (!_service.identity())
        return unreadable(EncState::unavailable);
    std::uint32_t epoch = 0;
    try {
        // The epoch is read before decryption because it selects the key. An envelope too damaged
        // to name an epoch is failed, not noKey, since no later key could help it.
        epoch = peekEpoch(contentEnc);
    } catch (const EnvelopeException&) {
        return unreadable(EncState::failed);
    }
    const std::optional<QByteArray> key = _keys.keyFor(message.conversationId, epoch);
    if (!key)
        return unreadable(EncState::noKey);
    try {
        return readBody(message, contentEnc, *key);
    } catch (const std::exception&) {
        return unreadable(EncState::failed);
    }
}

DmCrypto::Outcome DmCrypto::readBody(const DmMessage& message, const QString& contentEnc, QByteArrayView key) const {
    // Conversation and sender are taken from the row, so a ciphertext copied into another
    // conversation or under another sender does not open. The exception ends in attempt as failed.
    const QByteArray plaintext = openMessage(contentEnc, message.conversationId, key, message.senderId);
    const MessageBody body = MessageBody::fromBytes(plaintext, message.clientMsgId);
    if (!body.attachment)
        return {std::nullopt, body.text, EncState::ok};
    // The server's row and the sealed body must name the same file.
    if (body.attachment->k && body.attachment->k != message.attachmentKey)
        return unreadable(EncState::failed);
    QString text = body.text;
    // An attachment sent without a caption gets a label for its kind, so the message does not
    // appear blank.
    if (text.isEmpty())
        text = attachmentLabelForKind(attachmentKindFor(body.attachment->m, QString()));
    return {body.attachment, text, EncState::ok};
}

void DmCrypto::remember(const QString& messageId, const OpenedInputs& inputs, const Outcome& outcome) {
    // Each id in the cache stands exactly once in the order list, so only a new id may evict or be
    // appended. With 500 entries held, the next new id drops the front one. Remembering a known id
    // again keeps its old place, so eviction goes by first opening and not by last use.
    if (!_opened.contains(messageId)) {
        if (_opened.size() >= kMaxRemembered) {
            _opened.remove(_openedOrder.front());
            _openedOrder.pop_front();
        }
        _openedOrder.push_back(messageId);
    }
    _opened.insert(messageId, Remembered{inputs, outcome});
}

DmMessage DmCrypto::applied(const DmMessage& message, const Outcome& outcome) {
    return message.copyWith({.attachment = outcome.attachment, .content = outcome.text, .encState = outcome.state});
}

DmCrypto::Outcome DmCrypto::unreadable(EncState state) {
    return {std::nullopt, placeholderFor(state), state};
}

} // namespace belmiq
