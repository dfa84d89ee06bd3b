#pragma once

#include "core/crypto/conversation_key_store.h"
#include "core/models/dm_message.h"
#include "core/utils/platform/pending_attachment.h"

#include <QList>
#include <QString>

#include <variant>

namespace belmiq {

// What to do with a staged upload just before its message goes out.
struct SendPlaintext {};
struct SendSealed {};
struct Reupload {}; // the conversation now has a key but the upload is plain: upload again, sealed
struct BlockSend {
    QString reason;
};
using AttachmentPlan = std::variant<SendPlaintext, SendSealed, Reupload, BlockSend>;

AttachmentPlan resolveAttachmentPlan(const ConvKeyState& state, PendingEncState upload);

// An optimistic message of this client: its id starts with "temp_" or is made of digits only.
bool isTempMessage(const DmMessage& message);
// A random version-4 UUID in its 36-character text form.
QString newClientMsgId();
// "temp_" + microseconds since the epoch + "_" + the counter.
QString newTempMessageId(qint64 epochMicros, int counter);

// The optimistic entry the server's copy stands for: by client message id when the copy
// carries one, else the first temporary message of the same text and attachment flag; -1 when none.
qsizetype findTempIndex(const QList<DmMessage>& messages, const DmMessage& serverCopy);
// The list with the server's copy in place of its optimistic entry (or appended). Answers
// the list unchanged when the copy is already in it, so its second arrival changes nothing.
QList<DmMessage> reconcile(const QList<DmMessage>& messages, const DmMessage& serverCopy);
// A reloaded page followed by the kept local messages that the page does not already hold
// (by id or by client message id).
QList<DmMessage> mergeLoadedMessages(const QList<DmMessage>& page, const QList<DmMessage>& local);

} // namespace belmiq
