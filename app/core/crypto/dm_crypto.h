#pragma once

#include "core/models/attachment_ref.h"
#include "core/models/dm_message.h"

#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <deque>
#include <optional>

namespace belmiq {

class ConversationKeyStore;
class E2eeService;

// Seals outgoing direct messages and opens incoming ones. Opening never fails: a message that
// cannot be read gets a state and a placeholder text instead. Opened messages are remembered
// by id and ciphertext, so showing a list again does not decrypt it again; an edited message
// (new ciphertext) is opened afresh.
class DmCrypto : public QObject {
    Q_OBJECT
public:
    static DmCrypto& instance();
    DmCrypto(E2eeService& service, ConversationKeyStore& keys);

    // The base64 `content_enc` of the text and attachment, bound to the client message id,
    // the conversation, the epoch and the sender. Throws EnvelopeException for a key that is
    // not 32 bytes, an id that is not a UUID or an epoch outside 0..2^32-1.
    QString seal(const std::optional<AttachmentRef>& attachment, const QString& clientMsgId,
                 const QString& conversationId, QByteArrayView conversationKey, qint64 epoch,
                 const QString& senderId, const QString& text) const;
    // The message with text, attachment and state filled in; one without a sealed body as it is.
    DmMessage open(const DmMessage& message);
    // Each message opened in turn, in the same order.
    QList<DmMessage> openAll(const QList<DmMessage>& messages);
    // The text shown instead of a message that could not be read; empty for readable states.
    static QString placeholderFor(EncState state);
    void clearCache();

    static constexpr int kMaxRemembered = 500;

private:
    struct Outcome {
        std::optional<AttachmentRef> attachment;
        QString text;
        EncState state = EncState::failed;
    };
    // Everything an opening reads of a message besides its id: a cached outcome holds only for
    // the same ciphertext in the same conversation from the same sender, so a row cannot borrow
    // another row's opened text by reusing its id and ciphertext.
    struct OpenedInputs {
        QString contentEnc;
        QString conversationId;
        QString senderId;
        std::optional<QString> clientMsgId;
        std::optional<QString> attachmentKey;

        static OpenedInputs of(const DmMessage& message);
        bool operator==(const OpenedInputs&) const = default;
    };
    struct Remembered {
        OpenedInputs inputs;
        Outcome outcome;
    };
    Outcome attempt(const DmMessage& message, const QString& contentEnc) const;
    Outcome readBody(const DmMessage& message, const QString& contentEnc, QByteArrayView key) const;
    void remember(const QString& messageId, const OpenedInputs& inputs, const Outcome& outcome);
    static DmMessage applied(const DmMessage& message, const Outcome& outcome);
    static Outcome unreadable(EncState state);

    E2eeService& _service;
    ConversationKeyStore& _keys;
    QHash<QString, Remembered> _opened;
    std::deque<QString> _openedOrder; // oldest first
};

} // namespace belmiq
