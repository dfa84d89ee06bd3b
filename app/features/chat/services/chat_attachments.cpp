/*
 * Stages files for the composer and uploads them in the background. Files from every source end in
 * append, which gives each an id; those that need an upload pass through stageUpload, which starts
 * one, while a GIF arrives with its URL. The lists of attachments and ids must change together and
 * be followed by recompute, which refreshes the uploading flag and emits changed. A coroutine that
 * goes on after a wait first asks its StillShown whether this object may still be used, and upload
 * finds its attachment by id, because positions shift meanwhile.
 */
#include "features/chat/services/chat_attachments.h"

#include "core/api/token_manager.h"
#include "core/l10n/translations.h"
#include "core/services/storage_service.h"
#include "core/utils/clock.h"
#include "core/utils/platform/drop_items.h"
#include "core/utils/platform/file_transfer.h"
#include "core/utils/platform/outgoing_image.h"
#include "core/utils/platform/unsupported_image_message.h"
#include "core/utils/spawn.h"
#include "core/utils/text/file_format.h"
#include "core/utils/transient_notice.h"
#include "features/chat/services/chat_send_pipeline.h"
#include "features/chat/widgets/chat_view.h"
#include "shared/widgets/window_drop_target.h"

#include <QCoro/QCoroFuture>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

namespace belmiq {

namespace {

// Holds the one picker override shared by all chat views; an empty function means the platform
// dialog is used.
ChatAttachments::FilePicker& filePickerOverride() {
    static ChatAttachments::FilePicker picker;
    return picker;
}

QStringList pickWithDialog(QWidget* parent, const QStringList& extensions) {
    QStringList patterns;
    // Builds the dialog's filter: "png" and "jpg" become "(*.png *.jpg)" after the translated
    // label.
    for (const QString& ext : extensions)
        patterns << QStringLiteral("*.") + ext;
    return QFileDialog::getOpenFileNames(parent, QString(), fileDialogFolder(),
                                         l10n::tr(QStringLiteral("attachment")) + QStringLiteral(" (") +
                                             patterns.join(u' ') + u')');
}

QStringList allAttachmentExtensions() {
    return imageExtensions() + videoExtensions() + audioExtensions() + documentExtensions();
}

// The part after the last dot, lower-cased: "Photo.PNG" gives "png", "a.tar.gz" gives "gz", and a
// name without a dot gives an empty string.
QString lowerExtensionOf(const QString& name) {
    const QString lower = name.toLower();
    const qsizetype dot = lower.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : lower.mid(dot + 1);
}

// Large files are read on a worker, so a picked video does not stall the window.
QByteArray readWholeFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(file.errorString().toStdString());
    QByteArray bytes = file.readAll();
    // readAll returns whatever it got before a failure, so only this check tells a cut-off read
    // from a whole file.
    if (file.error() != QFileDevice::NoError)
        throw std::runtime_error(file.errorString().toStdString());
    return bytes;
}

void showUploadError(const std::exception& error) {
    showTransientNotice(l10n::tr(QStringLiteral("upload_error")) + QStringLiteral(": ") +
                        QString::fromUtf8(error.what()));
}

void showMaxAttachments() {
    // The limit is written out as text here and does not follow kMaxPending; change the two
    // together.
    showTransientNotice(
        l10n::trArgs(QStringLiteral("max_attachments"), {{QStringLiteral("limit"), QStringLiteral("10")}}));
}

} // namespace

QCoro::Task<QByteArray> readOffThread(QString path) {
    // A failed read leaves the worker as an empty optional and is thrown again in the awaiting
    // coroutine, with a text that names only the path. An empty file is a valid, empty result.
    QFuture<std::optional<QByteArray>> reading = QtConcurrent::run([path]() -> std::optional<QByteArray> {
        try {
            return readWholeFile(path);
        } catch (const std::exception&) {
            return std::nullopt;
        }
    });
    std::optional<QByteArray> bytes = co_await reading;
    if (!bytes)
        throw std::runtime_error(("cannot read " + path).toStdString());
    co_return std::move(*bytes);
}

QList<DroppedItem> sendableDroppedItems(const QList<DroppedItem>& items) {
    QList<DroppedItem> accepted;
    for (const DroppedItem& item : items)
        if (!item.isDirectory && isAllowedDropItem(DropItem{item.name(), item.mimeType}))
            accepted.append(item);
    // The notice appears only when nothing is left. In a mixed drop the unsuitable items fall away
    // silently.
    if (accepted.isEmpty())
        showTransientNotice(TransientNotice{l10n::tr(QStringLiteral("only_images_upload")), 2000, {}, {}});
    return accepted;
}

QCoro::Task<PendingAttachment> readDroppedAttachment(DroppedItem item) {
    QByteArray bytes;
    // Bytes that came with the drop win, and the path is then not opened.
    if (item.bytes) {
        bytes = *item.bytes;
    } else {
        QCoro::Task<QByteArray> reading = readOffThread(item.path);
        bytes = co_await std::move(reading);
    }
    const DropItem kind{item.name(), item.mimeType};
    PendingAttachment::Options options;
    options.isVideo = isVideoDropItem(kind);
    options.isAudio = isAudioDropItem(kind);
    options.isFile = isFileDropItem(kind);
    co_return PendingAttachment(bytes, item.name(), item.mimeType.value_or(QString()), options);
}

// Settles the kind in a fixed order: audio or document, then video, then image. The result carries
// either an upload or a refusal text, and callers read the refusal only when there is no upload.
QCoro::Task<ChannelUploadPreparation> prepareChannelUpload(QByteArray bytes, QString name,
                                                           std::optional<QString> mimeType, bool isVideo) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A name without a dot is treated as "jpg", so its MIME type, the video flag or its bytes can
    // still place it elsewhere.
    QString ext = dot < 0 ? QStringLiteral("jpg") : name.mid(dot + 1).toLower();
    const QString mime = mimeType.value_or(QString());
    const bool audio = audioExtensions().contains(ext) || mime.startsWith(QLatin1String("audio/"));
    const bool document = documentExtensions().contains(ext) || mime.startsWith(QLatin1String("text/")) ||
                          mime == QLatin1String("application/json") ||
                          mime == QLatin1String("application/pdf");
    // Tested before video, so a known audio or document extension wins even when isVideo is set. A
    // MIME type is derived from the extension only if none was given.
    if (audio || document)
        co_return ChannelUploadPreparation{ChannelUpload{bytes, ext, mimeType.value_or(mimeTypeFromExt(ext))},
                                           {}};
    // The bytes count as well: an MP4 under an image's name goes out as a video.
    if (isVideo || mime.startsWith(QLatin1String("video/")) ||
        detectFileFormat(bytes) == QLatin1String("mp4") || videoExtensions().contains(ext)) {
        // A video named "clip.xyz", with "xyz" not a known video extension, goes out as "mp4".
        // This comes before the MIME type is derived, so that matches the new extension.
        if (!videoExtensions().contains(ext))
            ext = QStringLiteral("mp4");
        co_return ChannelUploadPreparation{ChannelUpload{bytes, ext, mimeType.value_or(mimeTypeFromExt(ext))},
                                           {}};
    }
    QCoro::Task<std::optional<ResolvedImageUpload>> resolving = resolveImageUpload(bytes);
    const std::optional<ResolvedImageUpload> image = co_await std::move(resolving);
    if (!image)
        co_return ChannelUploadPreparation{std::nullopt, unsupportedImageMessage(bytes)};
    // Bytes, extension and MIME type all come from the resolved image, so the three agree; the
    // given name and MIME type no longer count.
    co_return ChannelUploadPreparation{ChannelUpload{image->bytes, image->ext, image->mime}, {}};
}

// For example, 1700000000000 and "png" give "1700000000000.png".
QString channelUploadName(qint64 epochMs, const QString& ext) {
    return QString::number(epochMs) + u'.' + ext;
}

void ChatAttachments::setFilePicker(FilePicker picker) {
    filePickerOverride() = std::move(picker);
}

ChatAttachments::ChatAttachments(ChatView& view)
    : QObject(&view)
    , _view(view) {}

// Uploads still running are not stopped, but they no longer find their id and so cannot alter the
// taken list. Both lists are emptied before recompute, so listeners to changed see an empty
// composer.
QList<PendingAttachment> ChatAttachments::takeAll() {
    _ids.clear();
    QList<PendingAttachment> taken = std::exchange(_pending, {});
    recompute();
    return taken;
}

quint64 ChatAttachments::append(PendingAttachment attachment) {
    // Ids count up from 1 and are not reused, so a late upload cannot mistake a newer attachment
    // for its own.
    const quint64 id = _nextId++;
    _pending.append(std::move(attachment));
    _ids.append(id);
    recompute();
    return id;
}

void ChatAttachments::stageUpload(PendingAttachment attachment, bool sendWhenDone) {
    // Uploading from the start: whoever hears of it (the composer, a send in the same turn) must
    // not take it for one that is ready to go out.
    attachment.uploading = true;
    const quint64 id = append(std::move(attachment));
    // The upload gets the id rather than a position, since the user may remove attachments while
    // it runs.
    spawn(upload(id, sendWhenDone), this, QStringLiteral("uploading an attachment"));
}

qsizetype ChatAttachments::indexOf(quint64 id) const {
    return _ids.indexOf(id);
}

// Does nothing when the id is gone, so a failing upload may call it after the user has removed the
// attachment or a send has taken it.
void ChatAttachments::removeId(quint64 id) {
    const qsizetype index = indexOf(id);
    if (index < 0)
        return;
    _pending.removeAt(index);
    _ids.removeAt(index);
    recompute();
}

void ChatAttachments::recompute() {
    // An empty list gives false, so removing the last attachment also ends the uploading state.
    // changed is emitted even if the flag stays the same, because the list itself may differ.
    _uploading = std::any_of(_pending.cbegin(), _pending.cend(),
                             [](const PendingAttachment& a) { return a.uploading; });
    emit changed();
}

void ChatAttachments::pickFile() {
    spawn(pick(), this, QStringLiteral("picking attachments"));
}

QCoro::Task<> ChatAttachments::pick() {
    // Checked before the dialog opens, so nobody chooses files that cannot be added.
    if (room() <= 0) {
        showMaxAttachments();
        co_return;
    }
    const FilePicker& picker = filePickerOverride();
    const QStringList paths = picker ? picker(&_view, allAttachmentExtensions())
                                     : pickWithDialog(&_view, allAttachmentExtensions());
    if (paths.isEmpty())
        co_return;
    co_await stagePicked(paths);
}

QCoro::Task<> ChatAttachments::stagePicked(QStringList paths) {
    StillShown shown(this);
    // Files are read one after another, which keeps their picked order. A failed read ends the
    // loop: files staged before it stay, and those after it are not tried.
    try {
        // With 8 attachments waiting and 5 files picked, room() is 2 and the first two are kept.
        // The lower bound of 0 matters because mid takes a length of -1 as everything that
        // remains.
        const QStringList kept = paths.mid(0, std::max(0, room()));
        for (const QString& path : kept) {
            QCoro::Task<QByteArray> reading = readOffThread(path);
            QByteArray bytes = co_await std::move(reading);
            // The view may have closed during the read, so no member is touched before this check.
            if (!shown)
                co_return;
            // Asked again for each file, because a paste or drop during the read can take the
            // remaining places.
            if (room() <= 0)
                break;
            const QString name = pathLastComponent(path);
            const QString ext = lowerExtensionOf(name);
            PendingAttachment::Options options;
            options.isVideo = videoExtensions().contains(ext);
            options.isAudio = audioExtensions().contains(ext);
            options.isFile = documentExtensions().contains(ext);
            stageUpload(PendingAttachment(bytes, name, mimeTypeFromExt(ext), options), false);
        }
    } catch (const std::exception& error) {
        if (shown)
            showUploadError(error);
    }
}

QCoro::Task<> ChatAttachments::stagePasted(QStringList paths) {
    // Pasted files pass the test dropped ones do; folders and other kinds stay behind.
    QStringList allowed;
    // Only the name can decide here, as a pasted path brings no MIME type.
    for (const QString& path : paths)
        if (!QFileInfo(path).isDir() && isAllowedDropItem(DropItem{pathLastComponent(path), std::nullopt}))
            allowed.append(path);
    if (allowed.isEmpty()) {
        showTransientNotice(TransientNotice{l10n::tr(QStringLiteral("only_images_upload")), 2000, {}, {}});
        co_return;
    }
    // Only as many as there is room for are staged, and the user hears why.
    if (allowed.size() > room())
        showMaxAttachments();
    QCoro::Task<> staging = stagePicked(std::move(allowed));
    co_await std::move(staging);
}

void ChatAttachments::onDropDone(const QList<DroppedItem>& items) {
    // A drop while signed out is ignored without a notice.
    if (items.isEmpty() || !TokenManager::instance().currentUserId())
        return;
    const QList<DroppedItem> accepted = sendableDroppedItems(items);
    // The cut uses the room at the time of the drop. Each file then gets its own task, so one that
    // cannot be read does not hold back the others.
    for (const DroppedItem& item : accepted.mid(0, std::max(0, room())))
        spawn(stageDropped(item), this, QStringLiteral("staging a dropped file"));
}

// Takes the item by value: the coroutine keeps its own copy after the dropped list is gone.
QCoro::Task<> ChatAttachments::stageDropped(DroppedItem item) {
    StillShown shown(this);
    try {
        QCoro::Task<PendingAttachment> reading = readDroppedAttachment(std::move(item));
        PendingAttachment attachment = co_await std::move(reading);
        if (!shown)
            co_return;
        // Reads finish in any order; the tenth one in wins the last place.
        if (room() <= 0)
            co_return;
        stageUpload(std::move(attachment), false);
    } catch (const std::exception& error) {
        if (shown)
            showUploadError(error);
    }
}

void ChatAttachments::attachGif(const QString& url) {
    if (room() <= 0) {
        showMaxAttachments();
        return;
    }
    PendingAttachment::Options options;
    options.remoteUrl = url;
    // The URL already counts as the uploaded one and the uploading flag stays off, so the GIF is
    // ready to send with no bytes and no upload.
    options.uploadedUrl = url;
    append(PendingAttachment(QByteArray(), QStringLiteral("gif.gif"), QStringLiteral("image/gif"), options));
}

// On false nothing was staged, so the caller still has to keep the text. On true the send follows
// from upload, once the file has its URL.
bool ChatAttachments::sendTextAsFile(const QString& text) {
    if (room() <= 0) {
        showMaxAttachments();
        return false;
    }
    stageUpload(textFileAttachment(text), true);
    return true;
}

// An index outside the list is ignored. An upload already running for the attachment carries on,
// and its URL is dropped when it finds the id missing.
void ChatAttachments::removeAttachment(int index) {
    if (index < 0 || index >= _pending.size())
        return;
    _pending.removeAt(index);
    _ids.removeAt(index);
    recompute();
}

void ChatAttachments::addPasted(const QByteArray& bytes, const QString& name) {
    // Empty bytes are dropped without a notice, unlike a full composer.
    if (bytes.isEmpty())
        return;
    if (room() <= 0) {
        showMaxAttachments();
        return;
    }
    stageUpload(PendingAttachment(bytes, name, QStringLiteral("image/png")), false);
}

void ChatAttachments::stageShared(const QList<ForwardedAttachment>& shared) {
    for (const ForwardedAttachment& file : shared) {
        // Stops at the limit without a notice; the remaining files are not staged.
        if (room() <= 0)
            break;
        stageUpload(toPendingAttachment(file), false);
    }
}

// Ends in one of three ways: the attachment gets its URL, it is removed with a notice on failure,
// or nothing changes because the view or the attachment has gone.
QCoro::Task<> ChatAttachments::upload(quint64 id, bool sendWhenDone) {
    StillShown shown(this);
    qsizetype index = indexOf(id);
    if (index < 0)
        co_return;
    // A copy, since the list can change or be emptied during the waits below and a reference into
    // it would not hold.
    const PendingAttachment attachment = _pending[index];
    std::optional<QString> error;
    std::optional<QString> url;
    try {
        if (!TokenManager::instance().currentUserId()) {
            error = QStringLiteral("Not signed in");
        } else {
            // An empty MIME type is passed as none; as an empty string it would count as given,
            // and no type would be derived from the extension.
            const std::optional<QString> mime =
                attachment.mimeType.isEmpty() ? std::nullopt : std::optional(attachment.mimeType);
            QCoro::Task<ChannelUploadPreparation> preparing =
                prepareChannelUpload(attachment.bytes, attachment.name, mime, attachment.isVideo);
            const ChannelUploadPreparation prepared = co_await std::move(preparing);
            if (!shown)
                co_return;
            // A refused file is not sent: url stays empty, and the check after the try block
            // removes the attachment.
            if (!prepared.upload) {
                showTransientNotice(*prepared.refusal);
                error = prepared.refusal;
            } else {
                const qint64 ms = Clock::instance().now().toMSecsSinceEpoch();
                // The view's own endpoints: the community it shows is where the file goes.
                StorageService storage(*_view._services.endpoints);
                QCoro::Task<CommunityUploadResult> sending = storage.uploadChannelAttachment(
                    prepared.upload->bytes, _view.channelId(), channelUploadName(ms, prepared.upload->ext),
                    prepared.upload->mime);
                const CommunityUploadResult result = co_await std::move(sending);
                error = result.error;
                url = result.url;
            }
        }
    } catch (const std::exception& failure) {
        if (!shown)
            co_return;
        removeId(id);
        showUploadError(failure);
        co_return;
    }
    if (!shown)
        co_return;
    // The position is looked up anew: if an earlier attachment was removed during the upload, this
    // one may have moved from 2 to 1.
    index = indexOf(id);
    if (!url) {
        removeId(id);
        showTransientNotice(error.value_or(l10n::tr(QStringLiteral("upload_error"))));
        co_return;
    }
    if (index < 0)
        co_return; // removed by the user meanwhile
    // The URL is stored before the flag falls and changed goes out, so a listener that sees the
    // upload finished also finds its URL.
    _pending[index].uploadedUrl = url;
    _pending[index].uploading = false;
    recompute();
    // Comes after recompute, so the send pipeline no longer finds this attachment marked as
    // uploading.
    if (sendWhenDone)
        _view.sendPipeline().sendPending();
}

} // namespace belmiq
