/*
 * Turns a message into the share that forwarding hands on: its text and at most one attachment.
 * buildForwardShare settles the text first, then resolves the stored URL and awaits either
 * decrypt, when the message carries sealed data, or download. Both give a ForwardedAttachment,
 * which toPendingAttachment later reshapes for a composer.
 */
#include "core/utils/text/forward_share.h"

#include "core/utils/text/attachment_kind.h"

#include "core/utils/platform/plain_http.h"

#include <QUrl>

namespace belmiq {

namespace {

constexpr QStringView kFallbackName = u"attachment";

// The path is decoded before it is split, so an escaped slash separates too: ".../a%2Fb.png" gives
// "b.png". A path ending in "/" leaves an empty segment and takes the fallback name.
QString lastPathSegment(const QString& url) {
    const QString segment = QUrl(url).path(QUrl::FullyDecoded).section(u'/', -1);
    return segment.isEmpty() ? kFallbackName.toString() : segment;
}

// Downloads go through the plain client: web addresses only (a message must never make the
// client read a local file and send it on), no session credentials, the download size cap and
// the stall time-out.
QCoro::Task<std::optional<ForwardedAttachment>> download(const QString& url, const QString& storedUrl) {
    const PlainHttpResponse response = co_await plainHttpGet(QUrl(url), kMaxDownloadBytes);
    if (response.status != 200 || response.body.isEmpty())
        co_return std::nullopt;
    // The name comes from the resolved URL, the kind flags from the URL as stored on the message.
    ForwardedAttachment attachment{response.body,
                                   lastPathSegment(url),
                                   std::nullopt,
                                   isVideoUrl(storedUrl),
                                   isAudioUrl(storedUrl),
                                   isFileUrl(storedUrl)};
    if (!response.contentType.isEmpty())
        attachment.mimeType = QString::fromLatin1(response.contentType);
    co_return attachment;
}

QCoro::Task<std::optional<ForwardedAttachment>> decrypt(const SealedForwardAttachment& sealed, const QString& url) {
    const QByteArray bytes = co_await sealed.loadDecrypted(url);
    // At most one of the three flags below comes out true, since each compares the same kind.
    const AttachmentKind kind = attachmentKindFor(sealed.mimeType, url);
    co_return ForwardedAttachment{bytes,
                                  sealed.name.isEmpty() ? kFallbackName.toString() : sealed.name,
                                  sealed.mimeType,
                                  kind == AttachmentKind::video,
                                  kind == AttachmentKind::audio,
                                  kind == AttachmentKind::file};
}

} // namespace

PendingAttachment toPendingAttachment(const ForwardedAttachment& shared) {
    PendingAttachment::Options options;
    options.isAudio = shared.isAudio;
    options.isFile = shared.isOtherFile;
    options.isVideo = shared.isVideo;
    return PendingAttachment(shared.bytes, shared.fileName,
                             shared.mimeType.value_or(QStringLiteral("application/octet-stream")), options);
}

// Both parameters are taken by value because the coroutine can suspend after the caller's own
// objects are gone. decrypt and download in turn hold references into this coroutine's frame,
// which stays alive while they are awaited.
QCoro::Task<ForwardShare> buildForwardShare(ForwardSource message,
                                            AttachmentUrlResolver resolveAttachmentUrl) {
    ForwardShare share;
    share.forwarded = true;
    share.text = isMediaOnlyContent(message.content) ? QString() : message.content;
    if (message.attachmentUrl.isEmpty())
        co_return share;
    const QString url = resolveAttachmentUrl(message.attachmentUrl);
    try {
        std::optional<ForwardedAttachment> attachment;
        if (message.sealed)
            attachment = co_await decrypt(*message.sealed, url);
        else
            attachment = co_await download(url, message.attachmentUrl);
        if (attachment)
            share.attachments << *attachment;
    } catch (...) {
        // Forwarding goes on with the text alone.
    }
    co_return share;
}

} // namespace belmiq
