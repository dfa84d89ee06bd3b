/*
 * Builds a staged attachment and later turns it into the reference a message carries. Construction
 * passes the bytes through repairTruncatedImage, so a size taken from them counts the repaired
 * data. toRef reads the fields as they stand when it is called, so upload results have to be set
 * before it.
 */
#include "core/utils/platform/pending_attachment.h"

#include "core/utils/platform/outgoing_image.h"
#include "core/utils/text/file_format.h"

namespace belmiq {

QString pendingEncStateText(PendingEncState state) {
    return state == PendingEncState::sealed ? QStringLiteral("PendingEncState.sealed")
                                            : QStringLiteral("PendingEncState.plaintextNoKey");
}

PendingAttachment::PendingAttachment(const QByteArray& bytes, QString name, QString mimeType)
    : PendingAttachment(bytes, std::move(name), std::move(mimeType), Options{}) {}

PendingAttachment::PendingAttachment(const QByteArray& bytes, QString name, QString mimeType, Options options)
    : bytes(repairTruncatedImage(bytes))
    , name(std::move(name))
    , mimeType(std::move(mimeType))
    , isVideo(options.isVideo)
    , isAudio(options.isAudio)
    , isFile(options.isFile)
    , encState(options.encState)
    , remoteUrl(std::move(options.remoteUrl))
    , uploadedUrl(std::move(options.uploadedUrl))
    , uploadedKey(std::move(options.uploadedKey)) {}

QString PendingAttachment::effectiveMimeType() const {
    if (!mimeType.isEmpty())
        return mimeType;
    const QString lower = name.toLower();
    // Only the last dot counts: "Photo.tar.GZ" looks up "gz", while a name without a dot looks up
    // an empty extension.
    const qsizetype dot = lower.lastIndexOf(QLatin1Char('.'));
    return mimeTypeFromExt(dot < 0 ? QString() : lower.mid(dot + 1));
}

std::optional<AttachmentRef> PendingAttachment::toRef() const {
    AttachmentRef ref;
    ref.n = name;
    ref.alg = 1;
    // Tested before the key, so a remote URL wins even when an upload key is set; that reference
    // carries no key, file key or dimensions.
    if (remoteUrl) {
        ref.url = remoteUrl;
        ref.m = effectiveMimeType();
        ref.s = 0;
        return ref;
    }
    if (!uploadedKey)
        return std::nullopt;
    ref.k = uploadedKey;
    ref.m = contentType.value_or(effectiveMimeType());
    // An explicit plainSize takes precedence over the length of the bytes held here.
    ref.s = plainSize.value_or(bytes.size());
    if (fileKey)
        ref.fk = QString::fromLatin1(fileKey->toBase64());
    ref.w = width;
    ref.h = height;
    return ref;
}

PendingAttachment textFileAttachment(const QString& text) {
    PendingAttachment::Options options;
    options.isFile = true;
    return PendingAttachment(text.toUtf8(), QStringLiteral("message.txt"), QStringLiteral("text/plain"), options);
}

} // namespace belmiq
