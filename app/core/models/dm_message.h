#pragma once

#include "core/models/attachment_ref.h"
#include "core/models/lazy.h"
#include "core/models/replace.h"
#include "core/utils/json.h"

#include <QDateTime>
#include <QHashFunctions>
#include <QString>

#include <chrono>
#include <optional>

namespace belmiq {

// A direct message's end-to-end encryption state.
enum class EncState {
    plaintext,   // sent without encryption; the content is the text
    ok,          // the sealed body was opened into the content
    noKey,       // no conversation key of the message's epoch on this device
    failed,      // opening the sealed body failed
    unavailable, // the encryption service was not ready
};

// The state's name as "_enc_state" carries it, e.g. "noKey".
QString encStateName(EncState state);
// "EncState." and the name.
QString toString(EncState state);

// One message of a direct conversation. Times are the server's ISO 8601 texts.
struct DmMessage {
    QString id;
    QString conversationId;
    QString senderId;
    QString content;
    std::optional<QString> attachmentKey; // an attachment sealed with the message
    std::optional<QString> attachmentUrl; // a plain attachment's address
    QString createdAt;
    std::optional<QString> deletedAt;
    bool forwarded = false;
    std::optional<QString> replyToId;
    std::optional<QString> editedAt;
    std::optional<QString> clientMsgId; // given by the sending client, bound into the sealed body
    std::optional<QString> contentEnc;  // the sealed body in base64; set means encrypted
    std::optional<qint64> encV;         // the envelope version
    EncState encState = EncState::plaintext;
    std::optional<AttachmentRef> attachment; // found inside an opened body
    bool isPending = false;
    bool isFailed = false;
    QString kind = QStringLiteral("text"); // "text", or "call" for a call line
    std::optional<Json> meta; // a call line's "duration_s" and "missed"

    struct Changes {
        Replace<AttachmentRef> attachment = {};
        Replace<QString> attachmentKey = {};
        Replace<QString> attachmentUrl = {};
        std::optional<QString> content = {};
        Replace<QString> deletedAt = {};
        Replace<QString> editedAt = {};
        std::optional<EncState> encState = {};
        std::optional<bool> isFailed = {};
        std::optional<bool> isPending = {};
    };

    // The send flags are client state and always read as false.
    static DmMessage fromJson(const Json& json);
    Json toJson() const;
    DmMessage copyWith(const Changes& changes) const;
    QString toString() const;

    std::optional<QDateTime> createdAtDt() const;
    // The plain address when not empty, else the opened attachment reference's.
    std::optional<QString> resolvedAttachmentUrl() const;
    bool isCallLine() const { return kind == u"call"; }
    // Throws JsonFormatError when "duration_s" is not a number.
    std::chrono::seconds callDuration() const;
    bool callMissed() const;

    bool operator==(const DmMessage& other) const { return id == other.id; }

private:
    Lazy<std::optional<QDateTime>> _createdAtDt;
};

inline size_t qHash(const DmMessage& message, size_t seed = 0) {
    return qHash(message.id, seed);
}

} // namespace belmiq
