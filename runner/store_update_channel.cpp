/*
 * Answers the store update calls the app sends over its method channel. Checking, downloading and
 * installing each begin in withUpdates, which opens a new session and lists the updates, so no
 * listing is kept between calls. The download and install steps write the phase and progress
 * fields, and getUpdateProgress returns them as they stand, so the app can poll while a download
 * runs. A successful install stores its set of versions in the attempt file, and later checks and
 * downloads read that file to hold the same set back.
 */
#include "runner/store_update_channel.h"

namespace belmiq::runner {

namespace {

// Has the same three keys as a reply with updates, so the caller reads one shape whether there was
// no listing or the set was held back.
QVariantMap noStoreUpdate() {
    return {{QStringLiteral("available"), false}, {QStringLiteral("count"), 0}, {QStringLiteral("mandatory"), false}};
}

} // namespace

// The handler captures this. _registration is declared last in the class, so it is built after the
// store, the attempt file and the progress fields that handle() reaches.
StoreUpdateChannel::StoreUpdateChannel(std::unique_ptr<PackageStore> store, UpdateAttemptFile attempts)
    : _store(std::move(store))
    , _attempts(std::move(attempts))
    , _registration(QString::fromLatin1(kName),
                    [this](const engine::MethodCall& call, engine::MethodResult result) { handle(call, result); }) {}

QVariantMap StoreUpdateChannel::progress() const {
    return {{QStringLiteral("phase"), _phase},
            {QStringLiteral("progress"), _progress},
            {QStringLiteral("bytesDownloaded"), _bytesDownloaded},
            {QStringLiteral("totalBytes"), _totalBytes}};
}

void StoreUpdateChannel::handle(const engine::MethodCall& call, const engine::MethodResult& result) {
    if (call.method == QLatin1String("checkForUpdates"))
        checkForUpdates(result);
    else if (call.method == QLatin1String("downloadUpdate"))
        downloadUpdate(result);
    else if (call.method == QLatin1String("installUpdate"))
        installUpdate(result);
    else if (call.method == QLatin1String("getUpdateProgress"))
        result.success(progress());
    else
        result.notImplemented();
}

void StoreUpdateChannel::withUpdates(
    std::function<void(std::shared_ptr<StoreSession>, std::optional<QList<StorePackageUpdate>>)> onUpdates) const {
    // Without a listing the callback still runs, with a null session and no list, so each caller
    // must test `updates` before it touches the session.
    if (!_store->isStorePackage()) {
        onUpdates(nullptr, std::nullopt);
        return;
    }
    std::shared_ptr<StoreSession> session = _store->openSession();
    if (!session) {
        onUpdates(nullptr, std::nullopt);
        return;
    }
    // The callback holds the session by shared_ptr, which keeps it alive until the listing
    // answers. A listing that fails passes on nullopt, which is different from an empty list.
    session->listUpdates([session, onUpdates](std::optional<QList<StorePackageUpdate>> updates) {
        onUpdates(session, std::move(updates));
    });
}

void StoreUpdateChannel::checkForUpdates(const engine::MethodResult& result) const {
    withUpdates([this, result](const std::shared_ptr<StoreSession>&, std::optional<QList<StorePackageUpdate>> updates) {
        // An empty list passes this test and gets the full reply below, with available false and
        // count 0. A set recorded as "1.2.0;1.3.0" is held back while the store lists exactly
        // these two; once 1.4.0 joins them the text differs and the set is offered.
        if (!updates || (!updates->isEmpty() && alreadyAttempted(_attempts.read(), describeUpdateVersions(*updates)))) {
            result.success(noStoreUpdate());
            return;
        }
        // One mandatory update makes the whole set mandatory; an empty list gives false.
        const bool mandatory =
            std::any_of(updates->begin(), updates->end(), [](const auto& update) { return update.mandatory; });
        result.success(QVariantMap{{QStringLiteral("available"), !updates->isEmpty()},
                                   {QStringLiteral("count"), qint32(updates->size())},
                                   {QStringLiteral("mandatory"), mandatory}});
    });
}

void StoreUpdateChannel::downloadUpdate(const engine::MethodResult& result) {
    withUpdates([this, result](const std::shared_ptr<StoreSession>& session,
                               std::optional<QList<StorePackageUpdate>> updates) {
        // A refusal here leaves the phase and progress of an earlier download as they were.
        if (!updates || updates->isEmpty() || alreadyAttempted(_attempts.read(), describeUpdateVersions(*updates))) {
            result.success(false);
            return;
        }
        // Three outcomes: no value counts as a failure, false leaves the download to the install,
        // true starts a silent download.
        const std::optional<bool> silent = session->canSilentlyDownload();
        if (!silent) {
            _phase = Failed;
            result.success(false);
            return;
        }
        if (!*silent) {
            // The download happens inside the install then.
            _phase = Ready;
            _progress = 1.0;
            result.success(true);
            return;
        }
        // Reset before the download starts, so that a poll arriving before the first progress
        // report does not show the figures of an earlier one.
        _phase = Downloading;
        _progress = 0.0;
        _bytesDownloaded = 0;
        _totalBytes = 0;
        session->downloadSilently(
            [this](double progress, qint64 bytesDownloaded, qint64 totalBytes) {
                _progress = progress;
                _bytesDownloaded = bytesDownloaded;
                _totalBytes = totalBytes;
            },
            [this, result](bool succeeded) {
                // A failed download keeps the last progress reported; success sets it to 1.0 even
                // if the last report was lower.
                _phase = succeeded ? Ready : Failed;
                if (succeeded)
                    _progress = 1.0;
                result.success(succeeded);
            });
    });
}

void StoreUpdateChannel::installUpdate(const engine::MethodResult& result) {
    withUpdates([this, result](const std::shared_ptr<StoreSession>& session,
                               std::optional<QList<StorePackageUpdate>> updates) {
        // The attempt file is not consulted here, so a set that was installed before can go
        // through again; that is how its count rises above 1.
        if (!updates || updates->isEmpty()) {
            result.success(false);
            return;
        }
        const QString versions = describeUpdateVersions(*updates);
        _phase = Installing;
        const std::optional<bool> silent = session->canSilentlyDownload();
        if (!silent) {
            _phase = Failed;
            result.success(false);
            return;
        }
        if (!*silent) {
            installInteractively(session, versions, result);
            return;
        }
        // A silent install that fails is not answered yet: the same session goes on to the
        // interactive install, which then gives the one reply.
        session->installSilently([this, session, versions, result](bool succeeded) {
            if (!succeeded) {
                installInteractively(session, versions, result);
                return;
            }
            recordAttempt(versions);
            result.success(true);
        });
    });
}

void StoreUpdateChannel::installInteractively(const std::shared_ptr<StoreSession>& session, const QString& versions,
                                              const engine::MethodResult& result) {
    // Only an install the store reports as done counts: a dialog that completed with the
    // user's cancel or an error is a failure, and leaves the set on offer.
    const bool started = session->requestInteractiveInstall([this, versions, result](bool succeeded) {
        if (!succeeded) {
            _phase = Failed;
            result.success(false);
            return;
        }
        recordAttempt(versions);
        result.success(true);
    });
    // Relies on requestInteractiveInstall not calling back when it returns false, since the
    // callback and this branch both answer `result`.
    if (!started) {
        _phase = Failed;
        result.success(false);
    }
}

void StoreUpdateChannel::recordAttempt(const QString& versions) const {
    // The old record is needed for the count: with "1.2.0" stored at 1, the same set is written
    // back with 2 and another set with 1.
    const UpdateAttemptRecord before = _attempts.read();
    _attempts.write({versions, nextAttemptCount(before, versions)});
}

} // namespace belmiq::runner
