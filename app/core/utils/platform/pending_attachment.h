#pragma once

#include "core/models/attachment_ref.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace belmiq {

// Whether an upload was sealed under a per-file key.
enum class PendingEncState { plaintextNoKey, sealed };
// "PendingEncState." + the value name.
QString pendingEncStateText(PendingEncState state);

// A file staged in a composer and not yet sent; owned by that composer.
struct PendingAttachment {
    struct Options {
        PendingEncState encState = PendingEncState::plaintextNoKey;
        bool isAudio = false;
        bool isFile = false;
        bool isVideo = false;
        std::optional<QString> remoteUrl;
        std::optional<QString> uploadedKey;
        std::optional<QString> uploadedUrl;
    };

    // The bytes pass through repairTruncatedImage.
    PendingAttachment(const QByteArray& bytes, QString name, QString mimeType);
    PendingAttachment(const QByteArray& bytes, QString name, QString mimeType, Options options);

    QByteArray bytes;
    QString name;
    QString mimeType;
    bool isVideo = false;
    bool isAudio = false;
    bool isFile = false;
    std::optional<QByteArray> fileKey;
    PendingEncState encState = PendingEncState::plaintextNoKey;
    std::optional<QString> contentType;
    std::optional<qint64> plainSize;
    std::optional<qint64> width;
    std::optional<qint64> height;
    std::optional<QString> remoteUrl; // already lives at a URL (a picked GIF): no upload
    std::optional<QString> uploadedUrl;
    std::optional<QString> uploadedKey;
    bool uploading = false;

    // `mimeType`, else the type of the name's lower-cased extension.
    QString effectiveMimeType() const;
    // The reference for a sealed message body; none before an upload gave a key.
    std::optional<AttachmentRef> toRef() const;
};

// A text too long for a message, as "message.txt".
PendingAttachment textFileAttachment(const QString& text);

} // namespace belmiq
