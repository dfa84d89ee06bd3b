#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class QFileSystemWatcher;

namespace belmiq {

// Follows the newest player log of the game client in one folder and emits its complete new
// lines. A newly found file is read from at most the look-back before its end, and only when
// it changed recently; a file that shrinks or is replaced is read again from its start. Each
// poll reads at most the look-back, so a burst of writing is taken in over several polls.
// While the folder does not exist (the game was never installed), nothing polls: the nearest
// folder above it is watched, and polling starts again once the folder appears.
class LogTailer : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kPollMs = 1'000;
    static constexpr qint64 kRepickMs = 5'000;
    static constexpr qint64 kRecentSeconds = 600;
    static constexpr qint64 kLookBackBytes = 262'144;

    explicit LogTailer(QString folder, QObject* parent = nullptr);
    ~LogTailer() override;

    // Starts the poll the first time; every call also polls at once.
    void watch();
    void dispose();
    bool isClosed() const { return _closed; }
    bool isPolling() const { return _timer != 0; }
    const QString& followedPath() const { return _path; }

signals:
    // A complete line, without its line break, never empty.
    void line(const QString& line);
    void closed();

private:
    struct FileIdentity {
        qint64 device = 0;
        qint64 inode = 0;
        bool operator==(const FileIdentity&) const = default;
    };

    void poll();
    void waitForFolder();
    void onWatchedFolderChanged();
    void resumePolling();
    void readOnce();
    std::optional<QString> newestPlayerLog() const;
    static std::optional<FileIdentity> identityOf(const QString& path);
    void emitText(const QByteArray& bytes);

    QString _folder;
    QString _path;
    std::optional<FileIdentity> _identity;
    qint64 _offset = 0;
    QByteArray _partial;
    bool _discardingLongLine = false;
    std::optional<qint64> _pickedAtMs;
    int _timer = 0;
    std::unique_ptr<QFileSystemWatcher> _folderWatch;
    bool _closed = false;
};

} // namespace belmiq
