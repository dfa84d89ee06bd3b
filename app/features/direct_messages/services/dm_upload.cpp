/*
 * Takes a file from its raw bytes to a stored upload, and later decides whether that upload may
 * still go out with its message. run() classifies the file, resolves images, measures them, asks
 * for the key state, seals the bytes if a key is ready and hands them to storage. resolve() asks
 * for the key state again at send time, because it can have changed since the upload, and calls
 * run() a second time when a plain upload now has to be sealed. applyDmUpload() carries a result
 * into the attachment that resolve() reads.
 */
#include "features/direct_messages/services/dm_upload.h"

#include "core/crypto/message_crypto.h"
#include "core/l10n/translations.h"
#include "core/services/storage_service.h"
#include "core/utils/platform/outgoing_image.h"
#include "core/utils/platform/unsupported_image_message.h"
#include "core/utils/text/file_format.h"
#include "core/utils/transient_notice.h"
#include "features/direct_messages/utils/dm_echo.h"

namespace belmiq {

namespace {

const QStringList kDmAudioExtensions{"mp3", "wav", "ogg", "aac", "m4a", "flac"};
const QStringList kDmFileExtensions{"txt", "json", "csv", "xml", "html", "pdf", "log", "md"};
const QStringList kDmVideoExtensions{"mp4", "mov", "avi", "webm", "mkv", "m4v"};

// Leaves url empty, which is how resolve() recognises a failed upload.
DmUploadResult failedUpload(const QString& error) {
    DmUploadResult result;
    result.error = error;
    return result;
}

// An exception_ptr can be read only by rethrowing it; anything not derived from std::exception
// becomes "unknown error".
QString errorOf(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
    }
    return QStringLiteral("unknown error");
}

} // namespace

// The order of the tests decides: audio and document types win over the video mark, so "a.mp3"
// with video set is still audio. What matches nothing is an image, whatever its extension.
DmUploadClass classifyDmUpload(const QString& fileName, const std::optional<QString>& mime,
                               QByteArrayView bytes, bool video) {
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString ext = dot >= 0 ? fileName.mid(dot + 1).toLower() : QStringLiteral("jpg");
    const QString type = mime.value_or(QString());
    const auto withMime = [&](DmUploadClass::Kind kind, const QString& extension) {
        // The caller's MIME type is kept when given; otherwise it is derived from the extension.
        return DmUploadClass{kind, extension,
                             mime ? mime : std::optional<QString>(mimeTypeFromExt(extension))};
    };
    if (kDmAudioExtensions.contains(ext) || type.startsWith(QStringLiteral("audio/")))
        return withMime(DmUploadClass::Kind::audio, ext);
    if (kDmFileExtensions.contains(ext) || type.startsWith(QStringLiteral("text/")) ||
        type == u"application/json" || type == u"application/pdf")
        return withMime(DmUploadClass::Kind::file, ext);
    // A video under an unlisted extension is renamed: "clip.bin" with the video mark goes up as
    // "mp4".
    if (video || type.startsWith(QStringLiteral("video/")) || detectFileFormat(bytes) == u"mp4" ||
        kDmVideoExtensions.contains(ext))
        return withMime(DmUploadClass::Kind::video,
                        kDmVideoExtensions.contains(ext) ? ext : QStringLiteral("mp4"));
    return DmUploadClass{DmUploadClass::Kind::image, ext, std::nullopt};
}

DmUploader::DmUploader(StorageService& storage, KeyState keyState, std::function<bool()> signedIn,
                       std::function<qint64()> nowMs)
    : _storage(storage)
    , _keyState(std::move(keyState))
    , _signedIn(std::move(signedIn))
    , _nowMs(std::move(nowMs)) {}

// Uses the uploader's members after it has been suspended, so the uploader and its storage service
// must outlive the running task.
QCoro::Task<DmUploadResult> DmUploader::run(QByteArray bytes, QString fileName, std::optional<QString> mime,
                                            bool video) {
    if (!_signedIn())
        co_return failedUpload(QStringLiteral("Not signed in"));
    // Exactly 52428800 bytes still pass. This applies to the file as given, before an image is
    // resolved.
    if (bytes.size() > kMaxDmUploadBytes) {
        const QString text =
            l10n::trArgs(QStringLiteral("file_too_large"), {{QStringLiteral("limit"), QStringLiteral("50")}});
        showTransientNotice(text);
        co_return failedUpload(text);
    }
    DmUploadClass plan = classifyDmUpload(fileName, mime, bytes, video);
    QString ext = plan.ext;
    QString plainMime = plan.mime.value_or(QString());
    if (plan.kind == DmUploadClass::Kind::image) {
        QCoro::Task<std::optional<ResolvedImageUpload>> resolving = resolveImageUpload(bytes);
        const std::optional<ResolvedImageUpload> image = co_await std::move(resolving);
        if (!image) {
            const QString text = unsupportedImageMessage(bytes);
            showTransientNotice(text);
            co_return failedUpload(text);
        }
        // Bytes, extension and MIME type are replaced together, so that the later steps describe
        // the resolved image and not the original file.
        bytes = image->bytes;
        ext = image->ext;
        plainMime = image->mime;
    }
    DmUploadResult result;
    // Size, type and dimensions are taken before sealing, since afterwards the bytes are
    // ciphertext and no longer readable as an image.
    result.plainSize = bytes.size();
    result.contentType = plainMime;
    if (plainMime.startsWith(QStringLiteral("image/")))
        if (const std::optional<QSize> size = imageDimensions(bytes)) {
            result.width = size->width();
            result.height = size->height();
        }
    QString uploadType = plainMime;
    std::optional<ConvKeyState> state;
    try {
        QCoro::Task<ConvKeyState> asking = _keyState();
        state = co_await std::move(asking);
    } catch (...) {
        // An unknown key state refuses the upload; going on would store the file unsealed.
        co_return failedUpload(QStringLiteral("upload_error"));
    }
    // In the other key states the bytes go up plain and encState keeps its plaintextNoKey default,
    // for resolve() to judge later.
    if (state && std::holds_alternative<ConvKeyReady>(*state)) {
        // The tighter limit counts plain bytes: a 30 MiB file passes the first check but is
        // refused here once a key is ready.
        if (bytes.size() > kMaxSealedDmUploadBytes) {
            const QString text = l10n::trArgs(QStringLiteral("file_too_large"),
                                              {{QStringLiteral("limit"), QStringLiteral("25")}});
            showTransientNotice(text);
            co_return failedUpload(text);
        }
        const QByteArray fileKey = generateFileKey();
        bytes = sealFile(bytes, fileKey);
        result.fileKey = fileKey;
        // The stored name and upload type no longer tell the kind of file; the real type stays in
        // result.contentType.
        ext = QStringLiteral("enc");
        uploadType = QString::fromLatin1(kSealedUploadContentType);
        result.encState = PendingEncState::sealed;
    }
    QCoro::Task<CoreUploadResult> uploading = _storage.uploadCoreImage(
        bytes, QString::number(_nowMs()) + QLatin1Char('.') + ext, uploadType, QStringLiteral("attachment"));
    const CoreUploadResult uploaded = co_await std::move(uploading);
    if (!uploaded.url)
        co_return failedUpload(uploaded.error.value_or(QStringLiteral("upload_error")));
    result.key = uploaded.key;
    result.url = uploaded.url;
    co_return result;
}

// Overwrites the earlier upload's fields, including with empty values, so resolve() calls it only
// after a sealed success. The error is not copied.
void applyDmUpload(PendingAttachment& attachment, const DmUploadResult& result) {
    attachment.uploadedUrl = result.url;
    attachment.uploadedKey = result.key;
    attachment.encState = result.encState;
    attachment.fileKey = result.fileKey;
    attachment.contentType = result.contentType;
    attachment.plainSize = result.plainSize;
    attachment.width = result.width;
    attachment.height = result.height;
}

// Holds the attachment by reference across its suspensions and may rewrite it, so the attachment
// must stay alive and in place until the task ends.
QCoro::Task<DmAttachmentResolution> DmUploader::resolve(PendingAttachment& attachment, bool knownEncrypted) {
    ConvKeyState state;
    try {
        QCoro::Task<ConvKeyState> asking = _keyState();
        state = co_await std::move(asking);
    } catch (...) {
        const QString error = errorOf(std::current_exception());
        // With a conversation known to be encrypted, a failed key check blocks the message and
        // gives the reason. Otherwise both fields stay empty, a third answer the caller must tell
        // apart from a refusal.
        if (knownEncrypted)
            co_return DmAttachmentResolution{std::nullopt, QStringLiteral("key check failed: ") + error};
        co_return DmAttachmentResolution{};
    }
    // Reads the attachment when called, so after applyDmUpload() it sees the new upload.
    const auto sealedRef = [&attachment]() -> DmAttachmentResolution {
        if (std::optional<AttachmentRef> ref = attachment.toRef())
            return {OutgoingAttachment(SealedAttachment{*ref}), std::nullopt};
        return {std::nullopt, QStringLiteral("attachment was not uploaded")};
    };
    const AttachmentPlan plan = resolveAttachmentPlan(state, attachment.encState);
    if (const auto* block = std::get_if<BlockSend>(&plan))
        co_return DmAttachmentResolution{std::nullopt, block->reason};
    if (std::holds_alternative<SendPlaintext>(plan)) {
        if (!attachment.uploadedKey)
            co_return DmAttachmentResolution{std::nullopt, QStringLiteral("attachment was not uploaded")};
        co_return DmAttachmentResolution{OutgoingAttachment(UnsealedAttachment{*attachment.uploadedKey}),
                                         std::nullopt};
    }
    // An attachment with a remoteUrl is not uploaded again, even when the plan is Reupload.
    if (std::holds_alternative<SendSealed>(plan) || attachment.remoteUrl)
        co_return sealedRef();
    // The conversation got its key after a plain upload: the file goes up again, sealed.
    QCoro::Task<DmUploadResult> again =
        run(attachment.bytes, attachment.name, attachment.mimeType, attachment.isVideo);
    const DmUploadResult result = co_await std::move(again);
    // run() asks for the key state itself, so the second upload can succeed and still be plain.
    // Such a result is not sent and leaves the attachment as it was.
    if (result.url && result.encState == PendingEncState::sealed) {
        applyDmUpload(attachment, result);
        co_return sealedRef();
    }
    co_return DmAttachmentResolution{
        std::nullopt, result.error.value_or(QStringLiteral("could not encrypt the attachment"))};
}

} // namespace belmiq
