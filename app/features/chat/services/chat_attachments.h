#pragma once

#include "core/utils/platform/pending_attachment.h"
#include "core/utils/text/forward_share.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QWidget;

namespace belmiq {

class ChatView;
struct DroppedItem;

// What one channel upload sends once the file is prepared: the bytes, the extension of the
// upload name and the MIME type; or the text telling why the file cannot be sent.
struct ChannelUpload {
    QByteArray bytes;
    QString ext;
    QString mime;
};
struct ChannelUploadPreparation {
    std::optional<ChannelUpload> upload;
    std::optional<QString> refusal;
};

// Audio and documents go as they are; a video keeps a known video extension, else becomes
// ".mp4"; anything else is an image that must be one the servers take.
QCoro::Task<ChannelUploadPreparation> prepareChannelUpload(QByteArray bytes, QString name,
                                                           std::optional<QString> mimeType, bool isVideo);
// The whole file, read on a worker so a large one does not freeze the window; throws when it
// cannot be read.
QCoro::Task<QByteArray> readOffThread(QString path);

// The dropped items that can be sent (no folders, kinds the servers take); with none, the notice
// says what can be dropped.
QList<DroppedItem> sendableDroppedItems(const QList<DroppedItem>& items);
// A dropped file as an attachment to stage: its bytes (read on a worker unless the drop carried
// them) and its kind; throws when it cannot be read.
QCoro::Task<PendingAttachment> readDroppedAttachment(DroppedItem item);

// The name an upload goes under: the upload time in milliseconds, a dot and the extension;
// the user's own file name never leaves the machine.
QString channelUploadName(qint64 epochMs, const QString& ext);

// The chat view's attachments waiting in the composer: staged from the file picker, a window
// drop, a paste, the GIF picker or an over-long text, each uploaded to the community server at
// once, at most ten. The send takes them once every one has its uploaded URL.
class ChatAttachments : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxPending = 10;
    // Asks for files to attach, restricted to `extensions`; empty when cancelled.
    using FilePicker = std::function<QStringList(QWidget* parent, const QStringList& extensions)>;
    // Replaces the platform's file dialog (tests); none restores it.
    static void setFilePicker(FilePicker picker);

    explicit ChatAttachments(ChatView& view);

    const QList<PendingAttachment>& pending() const { return _pending; }
    bool isUploading() const { return _uploading; }
    // The send takes every attachment; the list is empty afterwards.
    QList<PendingAttachment> takeAll();

    void pickFile();
    QCoro::Task<> stagePicked(QStringList paths);
    // Files pasted from a file manager: staged like picked ones, and a notice names the limit
    // when some do not fit.
    QCoro::Task<> stagePasted(QStringList paths);
    void onDropDone(const QList<DroppedItem>& items);
    void attachGif(const QString& url);
    // Whether the text was staged as "message.txt"; it is sent once uploaded.
    bool sendTextAsFile(const QString& text);
    void removeAttachment(int index);
    // A pasted picture, already normalised; ignored past the tenth.
    void addPasted(const QByteArray& bytes, const QString& name);
    // Files shared or forwarded into the channel, staged and uploaded while there is room.
    void stageShared(const QList<ForwardedAttachment>& shared);

signals:
    // The list or the uploading flag changed.
    void changed();

private:
    QCoro::Task<> pick();
    QCoro::Task<> stageDropped(DroppedItem item);
    QCoro::Task<> upload(quint64 id, bool sendWhenDone);
    quint64 append(PendingAttachment attachment);
    void stageUpload(PendingAttachment attachment, bool sendWhenDone);
    qsizetype indexOf(quint64 id) const;
    void removeId(quint64 id);
    void recompute();
    int room() const { return kMaxPending - int(_pending.size()); }

    ChatView& _view;
    QList<PendingAttachment> _pending;
    QList<quint64> _ids; // parallel to _pending: an upload finds its attachment after changes
    quint64 _nextId = 1;
    bool _uploading = false;
};

} // namespace belmiq
