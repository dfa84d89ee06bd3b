#pragma once

#include "core/models/attachment_ref.h"
#include "core/utils/platform/media_source_folder.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace belmiq {

class AttachmentCache;

// "e2ee_media_tap_to_play", then " · " and the size (B, KB, MB, GB; one decimal past bytes)
// when it is positive.
QString encryptedMediaSubtitle(qint64 size);
// The size as the media cards write it: "512 B", "1.5 KB", "2.0 MB".
QString mediaSizeText(qint64 size);

// An encrypted audio or video attachment of a direct message: a card that decrypts the file
// only when tapped, writes it to a private temporary file and then shows the player the
// builder makes for it. The file goes when the gate goes, also when it was written after.
class EncryptedMediaGate : public QWidget {
    Q_OBJECT
public:
    enum class Stage { idle, loading, ready, failed };
    using Builder = std::function<QWidget*(const MediaSource& source, QWidget* parent)>;

    EncryptedMediaGate(AttachmentRef reference, QString url, Builder builder, int maxWidth,
                       AttachmentCache& cache, QWidget* parent = nullptr);
    ~EncryptedMediaGate() override;

    Stage stage() const { return _stage; }
    std::optional<MediaSource> source() const { return _source; }
    QString title() const;
    QString subtitle() const;
    bool isAudio() const;
    // The card's tap: nothing while loading or once ready.
    void load();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QCoro::Task<> decrypt();

    AttachmentRef _reference;
    QString _url;
    Builder _builder;
    int _maxWidth;
    AttachmentCache& _cache;
    Stage _stage = Stage::idle;
    std::optional<MediaSource> _source;
    QPointer<QWidget> _shown;
};

// An encrypted picture or file of a direct message: decrypted at once, then the builder's view
// of the bytes; meanwhile a panel with a spinner, and a lock with "e2ee_file_failed" on failure.
class DecryptedAttachment : public QWidget {
    Q_OBJECT
public:
    using Builder = std::function<QWidget*(const QByteArray& bytes, QWidget* parent)>;

    DecryptedAttachment(AttachmentRef reference, QString url, Builder builder, std::optional<int> width,
                        std::optional<int> height, AttachmentCache& cache, QWidget* parent = nullptr);

    // A reference with the same storage and file keys keeps the bytes; another decrypts again.
    void setReference(AttachmentRef reference, QString url);
    std::optional<QByteArray> bytes() const { return _bytes; }
    bool failed() const { return _failed; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QCoro::Task<> resolve(quint64 generation);

    AttachmentRef _reference;
    QString _url;
    Builder _builder;
    std::optional<int> _width;
    std::optional<int> _height;
    AttachmentCache& _cache;
    std::optional<QByteArray> _bytes;
    bool _failed = false;
    quint64 _generation = 0;
    QPointer<QWidget> _shown;
};

} // namespace belmiq
