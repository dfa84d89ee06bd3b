#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <stdexcept>

namespace belmiq {

// Where a player finds decrypted media.
struct MediaSource {
    QString path;
    bool isTemporaryFile = false;
};

struct MediaSourceError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The private folder of decrypted media handed to players: files 0600 named by 32 random
// hexadecimal digits, all removed by purge() so none outlives a lock or a restart.
class MediaSourceFolder {
public:
    // "belmiq_e2ee_media" in the user's private temporary folder.
    static MediaSourceFolder& instance();
    explicit MediaSourceFolder(QString path);

    const QString& path() const { return _path; }

    // Writes `bytes` to a new file with ".<extension>" when one is given; throws
    // MediaSourceError when the folder cannot be made private or the file cannot be written.
    MediaSource create(const QByteArray& bytes, const std::optional<QString>& extension);
    // Errors are ignored.
    static void dispose(const MediaSource& source);
    // Deletes every entry of the folder, each on its own; errors are ignored.
    void purge();

private:
    QString _path;
};

// The app's folder: a file named with the extension of `mimeType` (none when unknown);
// a write error reaches the caller.
MediaSource createMediaSource(const QByteArray& bytes, const QString& mimeType);
void disposeMediaSource(const MediaSource& source);
// Whenever encryption locks: the app's folder and those that earlier processes left in the
// user's temporary directory.
void purgeMediaSources();
// Those that earlier processes left, not the app's own folder: at start-up the own one is emptied
// before anything is shown, and these are looked for once the first frame is painted, since
// finding them reads the whole temporary directory.
void purgeEarlierMediaSources();
// The media folders of every private folder of this user in `temporaryDirectory`, but `kept`.
void purgeMediaSourcesIn(const QString& temporaryDirectory, const QString& kept = {});

} // namespace belmiq
