#pragma once

#include "core/utils/platform/pending_attachment.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace belmiq {

// A message's attachment whose reference carries a file key: the file behind the URL is sealed.
struct SealedForwardAttachment {
    QString name;     // file name from the reference
    QString mimeType; // media type from the reference
    // The decrypted bytes of the file at the absolute URL; throws when they cannot be had.
    std::function<QCoro::Task<QByteArray>(const QString& absoluteUrl)> loadDecrypted;
};

// What forwarding reads of a message.
struct ForwardSource {
    QString content;
    QString attachmentUrl; // as stored on the message; empty when it has none
    std::optional<SealedForwardAttachment> sealed;
};

struct ForwardedAttachment {
    QByteArray bytes;
    QString fileName;
    std::optional<QString> mimeType;
    bool isVideo = false;
    bool isAudio = false;
    bool isOtherFile = false; // neither image, video nor audio
};

// Content handed to the share inbox: its text, its files, and whether it is a forwarded message,
// whose messages are then sent marked as forwarded.
struct ForwardShare {
    QString text;
    QList<ForwardedAttachment> attachments;
    bool forwarded = false;

    bool isEmpty() const { return text.isEmpty() && attachments.isEmpty(); }
};

// A shared file as a composer stages it: not uploaded yet, never sealed.
PendingAttachment toPendingAttachment(const ForwardedAttachment& shared);

using AttachmentUrlResolver = std::function<QString(const QString& pathOrUrl)>;

// The message's text (none for a bare attachment placeholder) and its attachment: downloaded with
// a plain GET without credentials, or decrypted when sealed. Never fails: a download or decryption
// that goes wrong leaves the attachment out, and callers treat an empty share as the failure.
QCoro::Task<ForwardShare> buildForwardShare(ForwardSource message,
                                            AttachmentUrlResolver resolveAttachmentUrl);

} // namespace belmiq
