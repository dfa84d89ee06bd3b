/*
 * Keeps optimistic messages and the server's copies of them from showing twice, and decides how a
 * staged attachment may be sent. An outgoing message gets a temporary id and a client message id;
 * findTempIndex() later pairs the server's copy with it, and reconcile() swaps it in.
 * mergeLoadedMessages() applies the same identity rules to a whole reloaded page. The list
 * functions leave their inputs untouched and return new lists.
 */
#include "features/direct_messages/utils/dm_echo.h"

#include <QSet>

#include <openssl/rand.h>

namespace belmiq {

AttachmentPlan resolveAttachmentPlan(const ConvKeyState& state, PendingEncState upload) {
    const bool sealed = upload == PendingEncState::sealed;
    if (std::holds_alternative<ConvKeyNoPeer>(state))
        return BlockSend{QStringLiteral("no one else is in this conversation")};
    if (std::holds_alternative<ConvKeyNotApplicable>(state) || std::holds_alternative<ConvKeyPeerNotReady>(state)) {
        // A sealed upload is blocked here and does not fall back to plaintext.
        if (sealed)
            return BlockSend{QStringLiteral("sealed attachment, no conversation key")};
        return SendPlaintext{};
    }
    if (std::holds_alternative<ConvKeyPeerChanged>(state))
        return BlockSend{QStringLiteral("peer key changed")};
    if (const auto* blocked = std::get_if<ConvKeyBlocked>(&state))
        return BlockSend{blocked->reason};
    // States not matched above, a ready key among them, allow only a sealed upload.
    if (sealed)
        return SendSealed{};
    return Reupload{};
}

bool isTempMessage(const DmMessage& message) {
    const QString& id = message.id;
    if (id.startsWith(QStringLiteral("temp_")))
        return true;
    // all_of is true for an empty string, so without this test an empty id would count as
    // temporary.
    if (id.isEmpty())
        return false;
    return std::all_of(id.begin(), id.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

QString newClientMsgId() {
    unsigned char bytes[16];
    // Without random bytes no id is made at all; the caller gets an exception.
    if (RAND_bytes(bytes, sizeof bytes) != 1)
        throw std::runtime_error("the secure random generator failed");
    // Sets the version and variant bits: 0xAB in byte 6 becomes 0x4B, 0xFF in byte 8 becomes 0xBF.
    bytes[6] = (bytes[6] & 0x0F) | 0x40;
    bytes[8] = (bytes[8] & 0x3F) | 0x80;
    static const char digits[] = "0123456789abcdef";
    QString text;
    text.reserve(36);
    for (int i = 0; i < 16; ++i) {
        // Dashes before bytes 4, 6, 8 and 10 give groups of 8-4-4-4-12 digits, 32 + 4 = 36
        // characters.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text += QLatin1Char('-');
        text += QLatin1Char(digits[bytes[i] >> 4]);
        text += QLatin1Char(digits[bytes[i] & 0x0F]);
    }
    return text;
}

QString newTempMessageId(qint64 epochMicros, int counter) {
    return QStringLiteral("temp_") + QString::number(epochMicros) + QLatin1Char('_') + QString::number(counter);
}

namespace {
bool hasDmAttachment(const DmMessage& message) {
    return message.attachmentKey.has_value() || message.attachmentUrl.has_value();
}
} // namespace

qsizetype findTempIndex(const QList<DmMessage>& messages, const DmMessage& serverCopy) {
    const QString clientId = serverCopy.clientMsgId.value_or(QString());
    for (qsizetype i = 0; i < messages.size(); ++i) {
        const DmMessage& candidate = messages[i];
        if (!isTempMessage(candidate))
            continue;
        // A copy with a client id matches by that id alone. Falling back to the text could replace
        // another pending message that says the same.
        if (!clientId.isEmpty()) {
            if (candidate.clientMsgId.value_or(QString()) == clientId)
                return i;
        } else if (candidate.content == serverCopy.content &&
                   hasDmAttachment(candidate) == hasDmAttachment(serverCopy)) {
            return i;
        }
    }
    return -1;
}

QList<DmMessage> reconcile(const QList<DmMessage>& messages, const DmMessage& serverCopy) {
    // Must come before the search for a temporary entry: a repeated copy would otherwise be
    // appended again or take the place of another pending message with the same text.
    for (const DmMessage& message : messages)
        if (message.id == serverCopy.id)
            return messages;
    QList<DmMessage> result = messages;
    const qsizetype index = findTempIndex(result, serverCopy);
    if (index >= 0)
        result[index] = serverCopy;
    else
        result.append(serverCopy);
    return result;
}

QList<DmMessage> mergeLoadedMessages(const QList<DmMessage>& page, const QList<DmMessage>& local) {
    if (local.isEmpty())
        return page;
    QSet<QString> ids;
    QSet<QString> clientIds;
    for (const DmMessage& message : page) {
        ids.insert(message.id);
        if (!message.clientMsgId.value_or(QString()).isEmpty())
            clientIds.insert(*message.clientMsgId);
    }
    QList<DmMessage> merged = page;
    // Kept messages go after the page in their local order, without sorting by time. Where both
    // hold a message, the page's copy stays.
    for (const DmMessage& message : local) {
        const QString clientId = message.clientMsgId.value_or(QString());
        if (!ids.contains(message.id) && (clientId.isEmpty() || !clientIds.contains(clientId)))
            merged.append(message);
    }
    return merged;
}

} // namespace belmiq
