#pragma once

#include "core/services/update_manifest.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace belmiq {

class HttpClient;

// Updates a directly installed copy: reads the download site's manifest, fetches the
// installer it names into a work folder, checks its length and SHA-256 digest, and starts it.
// Nothing downloaded runs before it matched the manifest.
class DirectUpdateService : public QObject {
    Q_OBJECT
public:
    using ProgressCallback = std::function<void(double fraction)>;

    static constexpr char kManifestPath[] = "/downloads/windows/latest.json";

    // The download site of this build (empty when the build names none), and its manifest.
    static QString buildDownloadHost();
    static QUrl manifestUrlFor(const QString& downloadHost);
    // "update" in the application's data folder.
    static QString defaultWorkDirectory();

    // The installer must come from the manifest's own host.
    explicit DirectUpdateService(QUrl manifestUrl, QString workDirectoryPath = defaultWorkDirectory(),
                                 QObject* parent = nullptr);
    ~DirectUpdateService() override;

    // The manifest of a version newer than the running one; none for no update and for every
    // failure (the request is limited to 15 s).
    QCoro::Task<std::optional<UpdateManifest>> check();
    // The running version, as the package describes it.
    static QString currentVersion();

    // Created (private to this user) on first use; none when it cannot be made.
    std::optional<QString> workDirectory();
    static QString installerFileFor(const QString& folder, const UpdateManifest& manifest);

    // The verified installer, none on any failure. Streamed to "<installer>.part" and renamed
    // only once its length and digest match; more bytes than the manifest's size stop the
    // transfer at once. The response head must come within 15 s, each chunk within 60 s.
    QCoro::Task<std::optional<QString>> download(UpdateManifest manifest, ProgressCallback onProgress);

    // Starts the installer detached and silent, told to wait for this process and relaunch
    // the app; false inside a store package, for a missing file or when it cannot start.
    bool runInstaller(const QString& file);

    // Empties the work folder; entries that cannot go are skipped.
    QCoro::Task<> cleanUp();

private:
    QUrl _manifestUrl;
    QString _workDirectoryPath;
    bool _workDirectoryMade = false;
    std::unique_ptr<HttpClient> _http;
    QNetworkAccessManager* _network; // owned as a child
};

} // namespace belmiq
