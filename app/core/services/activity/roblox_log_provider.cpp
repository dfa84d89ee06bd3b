/*
 * Turns the log lines of the game client into activity snapshots. A LogTailer delivers lines to
 * take(), which runs them through the parser and publishes only when the parser reports a change.
 * Without a folder the stream is closed at once and no tailer is made.
 */
#include "core/services/activity/roblox_log_provider.h"

#include "core/services/activity/log_tailer.h"
#include "core/utils/debug_print.h"

namespace belmiq {

RobloxLogProvider::RobloxLogProvider(std::optional<QString> folder) : _folder(std::move(folder)) {}

// Defined here because LogTailer is only forward-declared in the header, and the unique_ptr needs
// the full type to delete it.
RobloxLogProvider::~RobloxLogProvider() = default;

ActivityStream& RobloxLogProvider::watch() {
    if (!_folder) {
        _stream.close();
        return _stream;
    }
    if (!_tailer && !_stream.isClosed()) {
        _tailer = std::make_unique<LogTailer>(*_folder);
        connect(_tailer.get(), &LogTailer::line, this, [this](const QString& line) { take(line); });
    }
    if (_tailer)
        _tailer->watch();
    return _stream;
}

QCoro::Task<> RobloxLogProvider::dispose() {
    if (_tailer) {
        // Disconnected first, so lines the tailer might still emit while shutting down do not
        // reach take().
        disconnect(_tailer.get(), nullptr, this, nullptr);
        _tailer->dispose();
    }
    _stream.close();
    co_return;
}

void RobloxLogProvider::take(const QString& line) {
    if (!_parser.feed(line) || _stream.isClosed())
        return;
    const std::optional<RobloxSession>& session = _parser.session();
    if (!session) {
        _warnedNoUniverse = false;
        _stream.add(std::nullopt);
        return;
    }
    // The snapshot id is built from the universe id, so nothing is shared until it is known. The
    // warning is given once per such stretch.
    if (!session->universeId) {
        if (!_warnedNoUniverse) {
            debugPrint(QStringLiteral("RobloxLogProvider: in a place with no universe id yet; if this persists the "
                                      "log format has changed"));
            _warnedNoUniverse = true;
        }
        _stream.add(std::nullopt);
        return;
    }
    _warnedNoUniverse = false;
    const JoinTarget join{QStringLiteral("roblox"),
                          {{QStringLiteral("placeId"), session->placeId},
                           {QStringLiteral("gameInstanceId"), session->jobId}}};
    _stream.add(ActivitySnapshot{QStringLiteral("roblox:") + *session->universeId, QStringLiteral("Roblox"),
                                 session->details, session->state, session->startedAt, join});
}

} // namespace belmiq
