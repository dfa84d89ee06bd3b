#pragma once

#include "core/models/attachment_ref.h"
#include "core/utils/json.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace belmiq {

// What travels inside a message envelope: the text, the client message id that binds the
// body to its server row, the send time and the attachment description.
struct MessageBody {
    qint64 version = 1;
    QString cid;
    qint64 ts = 0; // milliseconds since the Unix epoch
    QString text;
    std::optional<AttachmentRef> attachment;

    // Throws JsonFormatError for a value of the wrong type; an "att" that is not an object is ignored.
    static MessageBody fromJson(const Json& json);
    // Keys in the order "v", "cid", "ts", "t", "att"; "t" and "att" only when present.
    Json toJson() const;
    // UTF-8 of the compact JSON text.
    QByteArray toBytes() const;
    // Reads decrypted bytes. With an expected client message id, the body must carry that
    // same id: a body without one is refused too, so a body cannot be moved into another
    // row. Throws EnvelopeException "message body is not valid JSON", "... is not a JSON
    // object" or "message body cid does not match the row client_msg_id".
    static MessageBody fromBytes(const QByteArray& bytes, const std::optional<QString>& expectedCid = std::nullopt);
};

} // namespace belmiq
