/*
 * Picks the storage key from whichever kind of attachment it is given; a sealed one without a key
 * yields an empty string.
 */
#include "core/models/outgoing_attachment.h"

namespace belmiq {

QString attachmentKeyOf(const OutgoingAttachment& attachment) {
    if (const auto* unsealed = std::get_if<UnsealedAttachment>(&attachment))
        return unsealed->key;
    return std::get<SealedAttachment>(attachment).ref.k.value_or(QString());
}

} // namespace belmiq
