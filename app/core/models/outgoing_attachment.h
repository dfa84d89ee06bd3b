#pragma once

#include "core/models/attachment_ref.h"

#include <QString>

#include <variant>

namespace belmiq {

// A direct-message attachment whose file went up in the clear: its storage key.
struct UnsealedAttachment {
    QString key;
};

// A direct-message attachment whose file was encrypted before upload.
struct SealedAttachment {
    AttachmentRef ref;
};

// What the direct-message send call is handed once the file is uploaded.
using OutgoingAttachment = std::variant<UnsealedAttachment, SealedAttachment>;

// The message's "attachment_key": the unsealed key, or the key inside the sealed reference.
QString attachmentKeyOf(const OutgoingAttachment& attachment);

} // namespace belmiq
