#pragma once

#include "core/models/custom_emoji.h"
#include "core/services/custom_emoji_service.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QWidget>
#include <exception>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QToolButton;

namespace belmiq {

class BusyRing;
class CustomEmojiInline;
struct DroppedFile;
class WsClient;

// The largest emoji image that is sent, in bytes (512 KiB, inclusive).
inline constexpr qsizetype kMaxEmojiBytes = 524288;

// The MIME type sent for a file extension (any case): gif, png or webp; none otherwise.
std::optional<QString> emojiMimeFromExtension(const QString& extension);
// The starting name of the name prompt: the file name without its extension, lower-cased,
// with every other character than a-z, 0-9 and "_" made "_" and runs of "_" folded, without
// a leading and a trailing "_"; "emoji" when fewer than 2 characters are left, at most 32.
QString deriveEmojiName(const QString& fileName);
// Whether a name is one the servers take: 2 to 32 of a-z, 0-9 and "_".
bool isValidEmojiName(const QString& name);
// The translation key telling why an upload or a delete failed.
QString emojiUploadErrorKey(const std::exception_ptr& error);
QString emojiDeleteErrorKey(const std::exception_ptr& error);

// Where the manager's emojis live: its loader and its upload and delete calls.
struct EmojiManagerSource {
    std::function<QCoro::Task<QList<CustomEmoji>>()> load;
    std::function<QCoro::Task<CustomEmoji>(EmojiUpload)> upload;
    std::function<QCoro::Task<>(QString emojiId)> remove;
    QString subtitleKey; // its "{count}" gets the count
    // Shows the current community's emojis and follows its emoji_added and emoji_removed events,
    // on `socket` or else the current community socket.
    bool serverScope = false;
    WsClient* socket = nullptr;
};

// Asks the name of a new emoji, starting from `suggested`; none when cancelled. Its parts are
// named "emoji_name_dialog", "emoji_name_field", "emoji_name_error", "emoji_name_cancel" and
// "emoji_name_upload".
class EmojiNameDialog : public QDialog {
    Q_OBJECT
public:
    EmojiNameDialog(const QString& suggested, QWidget* parent = nullptr);
    QString name() const;
    static QCoro::Task<std::optional<QString>> ask(QWidget* parent, QString suggested);

private:
    void tryAccept();

    QLineEdit* _field;
    QLabel* _error;
};

// One emoji of the manager: the picture, its name, a GIF badge for a moving one and, while the
// pointer is over it and the user may manage, a delete button.
class EmojiTile : public QWidget {
    Q_OBJECT
public:
    EmojiTile(const CustomEmoji& emoji, std::function<void()> onDelete, QWidget* parent = nullptr);
    const CustomEmoji& emoji() const { return _emoji; }
    bool isHovered() const { return _hovered; }
    QToolButton* deleteButton() const { return _delete; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setHovered(bool hovered);

    CustomEmoji _emoji;
    CustomEmojiInline* _picture;
    QToolButton* _delete = nullptr;
    bool _hovered = false;
};

// Lists custom emojis as tiles under a counter line, uploads picked or dropped images after
// asking their name, and deletes them after a confirmation. `limit` 0 or less is no limit.
class EmojiManager : public QWidget {
    Q_OBJECT
public:
    EmojiManager(EmojiManagerSource source, int limit, bool canManage, QWidget* parent = nullptr);

    void setLimit(int limit);
    void setCanManage(bool canManage);
    int limit() const { return _limit; }
    bool canManage() const { return _canManage; }
    bool unlimited() const { return _limit <= 0; }

    const QList<CustomEmoji>& emojis() const { return _emojis; }
    bool isLoading() const { return _loading; }
    bool isUploading() const { return _uploading; }
    const std::optional<QString>& error() const { return _error; }
    QString counterText() const;
    QPushButton* uploadButton() const { return _uploadButton; }

    // The upload button's path: the platform's file picker, then the upload of the first file.
    QCoro::Task<> pickAndUpload();
    // The drop area's path: each file in turn while no upload runs and the limit allows.
    QCoro::Task<> drop(QList<DroppedFile> files);
    // Checks the kind and the size, asks the name, then uploads.
    QCoro::Task<> upload(QByteArray bytes, QString fileName, QString extension);
    // Confirms, then deletes.
    QCoro::Task<> remove(CustomEmoji emoji);

signals:
    // The emoji list changed (loaded, uploaded, deleted or by an event).
    void emojisChanged();

private:
    QCoro::Task<> load();
    void followEvents();
    void putFirst(const CustomEmoji& emoji);
    void dropId(const QString& id);
    void showNotice(const QString& key);
    void refresh();
    void rebuildGrid();
    void placeTiles();
    bool eventFilter(QObject* watched, QEvent* event) override;

    EmojiManagerSource _source;
    int _limit = 0;
    bool _canManage = false;
    QList<CustomEmoji> _emojis;
    bool _loading = true;
    bool _uploading = false;
    std::optional<QString> _error;

    QLabel* _counter;
    QPushButton* _uploadButton;
    BusyRing* _uploadSpinner;
    QLabel* _errorLabel;
    QScrollArea* _scroll;
    QWidget* _gridHost;
    BusyRing* _loadingRing;
    QLabel* _emptyLabel;
    QList<EmojiTile*> _tiles;
};

} // namespace belmiq
