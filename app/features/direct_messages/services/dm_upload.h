#pragma once

#include "core/crypto/conversation_key_store.h"
#include "core/models/outgoing_attachment.h"
#include "core/utils/platform/pending_attachment.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace belmiq {

class StorageService;

// How a file goes up, before an image is checked and re-encoded.
struct DmUploadClass {
    enum class Kind { audio, file, video, image };
    Kind kind = Kind::image;
    QString ext;                 // lower case, without the dot
    std::optional<QString> mime; // none for an image until its bytes are resolved
};

inline constexpr qint64 kMaxDmUploadBytes = 52428800;       // 50 MiB
inline constexpr qint64 kMaxSealedDmUploadBytes = 26214400; // 25 MiB of plain data
inline constexpr char kSealedUploadContentType[] = "application/vnd.belmiq.e2ee";

// By the name's extension ("jpg" without one), the MIME type, the sniffed bytes and the video mark.
DmUploadClass classifyDmUpload(const QString& fileName, const std::optional<QString>& mime,
                               QByteArrayView bytes, bool video);

struct DmUploadResult {
    QString contentType = QStringLiteral("application/octet-stream"); // the plain MIME type
    PendingEncState encState = PendingEncState::plaintextNoKey;
    std::optional<QString> error;
    std::optional<QByteArray> fileKey;
    std::optional<qint64> width;
    std::optional<qint64> height;
    std::optional<QString> key;
    qint64 plainSize = 0;
    std::optional<QString> url;
};

// The attachment a queued message sends, or why it must not go out.
struct DmAttachmentResolution {
    std::optional<OutgoingAttachment> attachment;
    std::optional<QString> blocked;
};

// Uploads of one conversation: classified, size-checked, sealed under a fresh file key when
// the conversation has a ready key, and stored on the core server.
class DmUploader {
public:
    using KeyState = std::function<QCoro::Task<ConvKeyState>()>;
    DmUploader(StorageService& storage, KeyState keyState, std::function<bool()> signedIn,
               std::function<qint64()> nowMs);

    // Shows the notices of a refused file itself; never throws.
    QCoro::Task<DmUploadResult> run(QByteArray bytes, QString fileName, std::optional<QString> mime,
                                    bool video);
    // Just before a queued attachment message goes out: the upload as it is, again sealed, or refused.
    QCoro::Task<DmAttachmentResolution> resolve(PendingAttachment& attachment, bool knownEncrypted);

private:
    StorageService& _storage;
    KeyState _keyState;
    std::function<bool()> _signedIn;
    std::function<qint64()> _nowMs;
};

// Writes a finished upload into its staged attachment.
void applyDmUpload(PendingAttachment& attachment, const DmUploadResult& result);

} // namespace belmiq
