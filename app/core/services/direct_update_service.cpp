/*
 * Finds, fetches and starts a newer installer. check() yields a manifest, download() turns that
 * manifest into the path of a matching file, and runInstaller() starts that path. During a
 * transfer the signal handlers and the deadline timer share one InstallerStream, in which they
 * note why they stopped the reply. download() reads those notes only after the reply has finished,
 * and failures come back as an empty result rather than an exception from check().
 */
#include "core/services/direct_update_service.h"

#include "core/api/certificate_pinning.h"
#include "core/api/http_client.h"
#include "core/services/windows_install.h"
#include "core/utils/clock.h"
#include "core/utils/debug_print.h"
#include "core/utils/platform/private_folder.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QStandardPaths>
#include <QStringDecoder>

#include <QCoro/QCoroNetworkReply>

namespace belmiq {

namespace {

constexpr qint64 kManifestTimeoutMs = 15000;
constexpr qint64 kInstallerHeadTimeoutMs = 15000;
constexpr qint64 kInstallerChunkTimeoutMs = 60000;

// The lower-case hexadecimal SHA-256 of a file, read in pieces; none when it cannot be read.
std::optional<QString> sha256OfFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return std::nullopt;
    return QString::fromLatin1(hash.result().toHex());
}

// The length is compared first because it costs no reading. A file that cannot be read has no
// digest and so does not match. The comparison is exact, so the manifest's digest has to be in
// lower-case hexadecimal.
bool installerMatches(const QString& path, const UpdateManifest& manifest) {
    const QFileInfo info(path);
    if (!info.isFile() || info.size() != manifest.size)
        return false;
    return sha256OfFile(path) == manifest.sha256;
}

// What streaming the installer into the partial file learned.
struct InstallerStream {
    QFile file;
    QCryptographicHash hash{QCryptographicHash::Sha256};
    qint64 expected = 0;
    qint64 received = 0;
    // The flags below tell the transfer's own aborts apart from network failures, since abort()
    // leaves an error on the reply in either case.
    bool oversized = false;
    bool refusedStatus = false;
    bool timedOut = false;
    std::optional<QString> writeError;
    DirectUpdateService::ProgressCallback onProgress;
    int deadline = 0;
};

// Replaces the running timer, so the limit counts from the latest progress and not over the whole
// transfer: three chunks 50 s apart pass a 60 s limit although they take 150 s together.
void armInstallerDeadline(const std::shared_ptr<InstallerStream>& stream, QNetworkReply* reply, qint64 ms) {
    Clock& clock = Clock::instance();
    clock.cancel(stream->deadline);
    stream->deadline = clock.singleShot(ms, reply, [stream, reply] {
        stream->timedOut = true;
        reply->abort();
    });
}

// Writes what arrived, unless it is more than the manifest announced or the answer is not the
// file at all; either stops the transfer at once.
void takeInstallerChunk(const std::shared_ptr<InstallerStream>& stream, QNetworkReply* reply) {
    // Redirects are not followed, so a 302 ends here as well as a 404, and the text of an error
    // page does not reach the partial file.
    if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200) {
        stream->refusedStatus = true;
        reply->abort();
        return;
    }
    armInstallerDeadline(stream, reply, kInstallerChunkTimeoutMs);
    const QByteArray chunk = reply->readAll();
    stream->received += chunk.size();
    // Tested before anything is written. With 1000 bytes expected and 900 received, a chunk of 200
    // makes 1100 and is dropped, so the file does not grow past the announced size.
    if (stream->received > stream->expected) {
        stream->oversized = true;
        reply->abort();
        return;
    }
    // Hashing the chunks as they pass saves reading the finished file again.
    stream->hash.addData(chunk);
    if (stream->file.write(chunk) != chunk.size()) {
        stream->writeError = stream->file.errorString();
        reply->abort();
        return;
    }
    if (stream->onProgress)
        stream->onProgress(double(stream->received) / double(stream->expected));
}

} // namespace

QString DirectUpdateService::buildDownloadHost() {
    return QStringLiteral(BELMIQ_DOWNLOAD_HOST);
}

// An empty host gives an address without a host, which check() takes as "no download site" and
// answers without a request.
QUrl DirectUpdateService::manifestUrlFor(const QString& downloadHost) {
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(downloadHost);
    url.setPath(QString::fromLatin1(kManifestPath));
    return url;
}

QString DirectUpdateService::defaultWorkDirectory() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("update"));
}

DirectUpdateService::DirectUpdateService(QUrl manifestUrl, QString workDirectoryPath, QObject* parent)
    : QObject(parent)
    , _manifestUrl(std::move(manifestUrl))
    , _workDirectoryPath(std::move(workDirectoryPath))
    , _http(createHttpClient())
    , _network(new QNetworkAccessManager(this)) {
    attachCertificateHook(*_network);
}

DirectUpdateService::~DirectUpdateService() = default;

QString DirectUpdateService::currentVersion() {
    // Falls back to the version compiled into the build when the application has set none.
    const QString version = QCoreApplication::applicationVersion();
    return version.isEmpty() ? QStringLiteral(BELMIQ_VERSION) : version;
}

QCoro::Task<std::optional<UpdateManifest>> DirectUpdateService::check() {
    if (_manifestUrl.host().isEmpty())
        co_return std::nullopt; // this build names no download site
    try {
        HttpRequest request{"GET", _manifestUrl, {}, std::nullopt, std::nullopt};
        const HttpResponse response = co_await _http->send(std::move(request), kManifestTimeoutMs);
        if (response.status != 200)
            co_return std::nullopt;
        QStringDecoder decoder(QStringDecoder::Utf8);
        // decode() does its work only when its result is turned into a QString. Naming that type
        // here makes hasError() below speak about the whole body; with auto the check would run
        // before any decoding.
        const QString text = decoder.decode(response.body);
        if (decoder.hasError())
            co_return std::nullopt;
        std::optional<UpdateManifest> manifest = UpdateManifest::parse(text, _manifestUrl.host());
        if (!manifest || !isNewerVersion(manifest->version, currentVersion()))
            co_return std::nullopt;
        co_return manifest;
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
}

std::optional<QString> DirectUpdateService::workDirectory() {
    // Only success is remembered, so a folder that could not be made is tried again on the next
    // call.
    if (!_workDirectoryMade)
        _workDirectoryMade = makePrivateFolder(_workDirectoryPath);
    if (!_workDirectoryMade)
        return std::nullopt;
    return _workDirectoryPath;
}

QString DirectUpdateService::installerFileFor(const QString& folder, const UpdateManifest& manifest) {
    return QDir(folder).filePath(QStringLiteral("Belmiq-%1-windows-x64-setup.exe").arg(manifest.version));
}

// The manifest and the callback are taken by value because the coroutine still uses them after it
// was suspended, when the caller's own objects may be gone.
QCoro::Task<std::optional<QString>> DirectUpdateService::download(UpdateManifest manifest,
                                                                   ProgressCallback onProgress) {
    const std::optional<QString> folder = workDirectory();
    if (!folder) {
        debugPrint(QStringLiteral("DirectUpdateService: download failed: cannot create ") + _workDirectoryPath);
        co_return std::nullopt;
    }
    const QString target = installerFileFor(*folder, manifest);
    // A file left by an earlier download is used again when it still matches, without any network
    // request.
    if (installerMatches(target, manifest)) {
        if (onProgress)
            onProgress(1.0);
        co_return target;
    }
    const QString partial = target + QStringLiteral(".part");
    // A transfer starts from the first byte each time, so the remains of an interrupted one are of
    // no use.
    QFile::remove(partial);

    auto stream = std::make_shared<InstallerStream>();
    stream->file.setFileName(partial);
    stream->expected = manifest.size;
    stream->onProgress = onProgress;
    if (!stream->file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        debugPrint(QStringLiteral("DirectUpdateService: download failed: ") + stream->file.errorString());
        co_return std::nullopt;
    }

    QNetworkRequest request(manifest.url);
    // A redirect could lead anywhere; the installer comes from the address the manifest names.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = _network->get(request);
    armInstallerDeadline(stream, reply, kInstallerHeadTimeoutMs);
    // Once the head is in, the wait for it is over and the longer limit for chunks takes its
    // place.
    connect(reply, &QNetworkReply::metaDataChanged, reply,
            [stream, reply] { armInstallerDeadline(stream, reply, kInstallerChunkTimeoutMs); });
    connect(reply, &QNetworkReply::readyRead, reply, [stream, reply] { takeInstallerChunk(stream, reply); });
    co_await qCoro(reply).waitForFinished();
    Clock::instance().cancel(stream->deadline);
    // Cuts the handlers off from the stream before the file is closed. deleteLater() waits for the
    // event loop, so the status and error of the reply can still be read below.
    reply->disconnect();
    reply->deleteLater();

    // Buffered bytes can fail to reach the disk only now. An earlier write error is kept, as it is
    // the first cause.
    if (!stream->file.flush() && !stream->writeError)
        stream->writeError = stream->file.errorString();
    // The file has to be closed before it is removed or renamed, because Windows refuses both
    // while it is open.
    stream->file.close();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool transferFailed = reply->error() != QNetworkReply::NoError && !stream->oversized &&
                                !stream->refusedStatus;
    // Each failure from here on ends through this, so no partial file is kept; it logs only when a
    // reason is given.
    const auto fail = [&](const std::optional<QString>& reason) -> std::optional<QString> {
        QFile::remove(partial);
        if (reason)
            debugPrint(QStringLiteral("DirectUpdateService: download failed: ") + *reason);
        return std::nullopt;
    };
    // Timeouts and write errors are sorted out first: both abort the reply and would otherwise be
    // logged as a cancelled transfer.
    if (stream->timedOut)
        co_return fail(std::nullopt);
    if (stream->writeError)
        co_return fail(stream->writeError);
    if (transferFailed)
        co_return fail(reply->errorString());
    // A reply can finish without an error and still be short, for example 900 of 1000 bytes, so
    // the count is compared as well.
    if (stream->refusedStatus || status != 200 || stream->oversized || stream->received != manifest.size)
        co_return fail(std::nullopt);
    if (QString::fromLatin1(stream->hash.result().toHex()) != manifest.sha256)
        co_return fail(std::nullopt);

    // QFile::rename() does not overwrite, so a file that failed the match above has to make way
    // first.
    if (QFile::exists(target) && !QFile::remove(target))
        co_return fail(QStringLiteral("cannot replace ") + target);
    if (!QFile::rename(partial, target))
        co_return fail(QStringLiteral("cannot move the download to ") + target);
    if (onProgress)
        onProgress(1.0);
    co_return target;
}

bool DirectUpdateService::runInstaller(const QString& file) {
    if (WindowsInstall::isPackaged() || !QFileInfo(file).isFile())
        return false;
    // The local QProcess may go out of scope: a process started detached does not depend on it.
    // Success means only that the installer started; as it is given this process's id to wait for,
    // the app still has to quit.
    QProcess installer;
    installer.setProgram(file);
    installer.setArguments({QStringLiteral("/VERYSILENT"), QStringLiteral("/SUPPRESSMSGBOXES"),
                            QStringLiteral("/NORESTART"),
                            QStringLiteral("/WAITPID=%1").arg(QCoreApplication::applicationPid()),
                            QStringLiteral("/RELAUNCH=1")});
    if (!installer.startDetached()) {
        debugPrint(QStringLiteral("DirectUpdateService: could not start the installer: ") + installer.errorString());
        return false;
    }
    return true;
}

// Leaves the folder itself in place, so what workDirectory() remembers stays true.
QCoro::Task<> DirectUpdateService::cleanUp() {
    const QDir folder(_workDirectoryPath);
    if (!folder.exists())
        co_return;
    for (const QFileInfo& entry :
         folder.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        // A link to a folder is removed as a file, so the contents of the folder it points to are
        // not touched.
        if (entry.isDir() && !entry.isSymLink())
            QDir(entry.absoluteFilePath()).removeRecursively();
        else
            QFile::remove(entry.absoluteFilePath());
    }
}

} // namespace belmiq
