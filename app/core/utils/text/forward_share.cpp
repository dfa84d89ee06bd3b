#include "core/utils/text/forward_share.h"

#include "core/utils/text/attachment_kind.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrl>
#include <memory>

namespace belmiq {

namespace {

constexpr QStringView kFallbackName = u"attachment";

QString lastPathSegment(const QString& url) {
    const QString segment = QUrl(url).path(QUrl::FullyDecoded).section(u'/', -1);
    return segment.isEmpty() ? kFallbackName.toString() : segment;
}

// Only web addresses are fetched: a message must never make the client read a local file or
// resource and send it on.
bool isWebUrl(const QUrl& url) {
    return url.isValid() && (url.scheme() == u"http" || url.scheme() == u"https");
}

QCoro::Task<std::optional<ForwardedAttachment>> download(const QString& url, const QString& storedUrl) {
    const QUrl target(url);
    if (!isWebUrl(target))
        co_return std::nullopt;
    QNetworkAccessManager network; // its own, so no cookie or credential of a session goes along
    std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(target)));
    co_await reply.get();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->readAll();
    if (reply->error() != QNetworkReply::NoError || status != 200 || body.isEmpty())
        co_return std::nullopt;
    ForwardedAttachment attachment{body,
                                   lastPathSegment(url),
                                   std::nullopt,
                                   isVideoUrl(storedUrl),
                                   isAudioUrl(storedUrl),
                                   isFileUrl(storedUrl)};
    if (reply->hasRawHeader("content-type"))
        attachment.mimeType = QString::fromLatin1(reply->rawHeader("content-type"));
    co_return attachment;
}

QCoro::Task<std::optional<ForwardedAttachment>> decrypt(const SealedAttachment& sealed, const QString& url) {
    const QByteArray bytes = co_await sealed.loadDecrypted(url);
    const AttachmentKind kind = attachmentKindFor(sealed.mimeType, url);
    co_return ForwardedAttachment{bytes,
                                  sealed.name.isEmpty() ? kFallbackName.toString() : sealed.name,
                                  sealed.mimeType,
                                  kind == AttachmentKind::video,
                                  kind == AttachmentKind::audio,
                                  kind == AttachmentKind::file};
}

} // namespace

QCoro::Task<ForwardShare> buildForwardShare(ForwardSource message,
                                            AttachmentUrlResolver resolveAttachmentUrl) {
    ForwardShare share;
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
