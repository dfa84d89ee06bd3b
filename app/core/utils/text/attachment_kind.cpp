/*
 * Sorts attachments into kinds and maps kinds to the placeholder texts of messages. The URL tests
 * compare a lower-cased URL without its query against extension lists from file_format.h.
 * attachmentKindFor combines them with the MIME type and the message content, and the label
 * functions go the other way, from a kind or flags to a text.
 */
#include "core/utils/text/attachment_kind.h"

#include "core/utils/text/file_format.h"

#include <QUrl>

namespace belmiq {

namespace {

// "Clip.MP4?t=5" becomes "clip.mp4", so the extensions compared with it have to be lower case.
QString withoutQuery(const QString& url) {
    const QString lower = url.toLower();
    const qsizetype query = lower.indexOf(u'?');
    return query < 0 ? lower : lower.first(query);
}

bool endsWithExtension(const QString& url, const QStringList& extensions) {
    const QString path = withoutQuery(url);
    for (const QString& extension : extensions) {
        if (path.endsWith(u'.' + extension))
            return true;
    }
    return false;
}

} // namespace

bool isGifUrl(const QString& url) {
    return withoutQuery(url).endsWith(u".gif");
}

bool isVideoUrl(const QString& url) {
    return endsWithExtension(url, videoExtensions());
}

bool isAudioUrl(const QString& url) {
    return endsWithExtension(url, audioExtensions());
}

bool isFileUrl(const QString& url) {
    return endsWithExtension(url, documentExtensions());
}

bool isEncryptedObjectUrl(const QString& url) {
    // The parsed path leaves out both query and fragment. A URL that strict parsing rejects is
    // compared as it stands.
    const QUrl parsed(url, QUrl::StrictMode);
    const QString path = parsed.isValid() ? parsed.path(QUrl::FullyEncoded) : url;
    return path.toLower().endsWith(u".enc");
}

AttachmentKind attachmentKindFor(const std::optional<QString>& referenceMimeType, const QString& url,
                                 const std::optional<QString>& content) {
    if (referenceMimeType) {
        const QString mime = referenceMimeType->toLower();
        // Has to come before the "image/" prefix test, which would also match a GIF.
        if (mime == u"image/gif")
            return AttachmentKind::gif;
        if (mime.startsWith(u"image/"))
            return AttachmentKind::image;
        if (mime.startsWith(u"video/"))
            return AttachmentKind::video;
        if (mime.startsWith(u"audio/"))
            return AttachmentKind::audio;
        // Any other type is a file, "application/pdf" for example; the URL and the content are not
        // consulted.
        return AttachmentKind::file;
    }
    // The first match wins, so the order decides conflicts: "[Video]" with a URL that has an audio
    // extension gives audio. Missing content equals no placeholder, which leaves the URL to
    // decide. "[GIF]" is not tested here: without a .gif URL such a message falls through to
    // image.
    if (content == attachment_placeholder::audio || isAudioUrl(url))
        return AttachmentKind::audio;
    if (content == attachment_placeholder::file || isFileUrl(url))
        return AttachmentKind::file;
    if (content == attachment_placeholder::video || isVideoUrl(url))
        return AttachmentKind::video;
    if (isGifUrl(url))
        return AttachmentKind::gif;
    return AttachmentKind::image;
}

QString attachmentLabelForKind(AttachmentKind kind) {
    switch (kind) {
    case AttachmentKind::audio:
        return attachment_placeholder::audio.toString();
    case AttachmentKind::file:
        return attachment_placeholder::file.toString();
    case AttachmentKind::video:
        return attachment_placeholder::video.toString();
    case AttachmentKind::image:
    case AttachmentKind::gif:
        break;
    }
    return attachment_placeholder::image.toString();
}

QString attachmentContentLabel(bool isAudio, bool isFile, bool isVideo) {
    // When several flags are set the first one tested wins, in the same order as in
    // attachmentKindFor: audio, file, video.
    if (isAudio)
        return attachment_placeholder::audio.toString();
    if (isFile)
        return attachment_placeholder::file.toString();
    if (isVideo)
        return attachment_placeholder::video.toString();
    return attachment_placeholder::image.toString();
}

bool isMediaOnlyContent(const QString& content) {
    using namespace attachment_placeholder;
    for (QStringView placeholder : {image, gif, video, audio, file, poll}) {
        if (content == placeholder)
            return true;
    }
    return false;
}

} // namespace belmiq
