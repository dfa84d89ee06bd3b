#include "features/dnd/widgets/sheet/sheet_saver.h"

#include "core/utils/clock.h"
#include "core/utils/spawn.h"
#include "features/dnd/models/sheet_rules.h"

#include <QCoreApplication>
#include <algorithm>

namespace belmiq {

SheetSaver::SheetSaver(Json data, std::optional<QString> updatedAt, SaveFn save)
    : QObject(QCoreApplication::instance())
    , _d(data.is_object() ? std::move(data) : Json::object())
    , _base(_d)
    , _updatedAt(std::move(updatedAt))
    , _save(std::move(save)) {}

void SheetSaver::persist() {
    _dirty = true;
    Clock& clock = Clock::instance();
    if (_timer)
        clock.cancel(_timer);
    _timer = clock.singleShot(kDebounceMs, this, [this] {
        _timer = 0;
        startSave();
    });
}

void SheetSaver::startSave() {
    // A save in flight goes first; its end starts the next one with whatever is waiting.
    if (_saving || !_dirty)
        return;
    _dirty = false;
    _saving = true;
    spawn(runSave(_d), this, QStringLiteral("saving a character sheet"));
}

QCoro::Task<> SheetSaver::runSave(Json sent) {
    StillShown alive(this);
    std::optional<Character> answer;
    try {
        answer = co_await _save(sent);
    } catch (...) {
        answer.reset();
    }
    if (!alive)
        co_return;
    _saving = false;
    if (answer) {
        _failing = false;
        _retryMs = kFirstRetryMs;
        _base = std::move(sent);
        if (answer->updatedAt)
            _updatedAt = answer->updatedAt;
        emit saved();
        if (_dirty && !_timer)
            startSave();
    } else {
        // Nothing is lost: the copy stays changed and goes out again, sooner when edited.
        _dirty = true;
        _failing = true;
        emit saveFailed();
        // An edit made meanwhile already has its debounce running.
        if (!_timer)
            _timer = Clock::instance().singleShot(_retryMs, this, [this] {
                _timer = 0;
                startSave();
            });
        _retryMs = std::min(_retryMs * 2, kLastRetryMs);
        // A closed sheet keeps trying for a while, then gives up; its failure was reported.
        if (_closed && ++_closedFailures > kClosedRetries)
            deleteLater();
        co_return;
    }
    finishIfClosed();
}

SheetSaver::Remote SheetSaver::takeRemote(const Json& data, const std::optional<QString>& updatedAt,
                                          QStringList* conflicts) {
    if (!sheet::isNewerSnapshot(_updatedAt, updatedAt))
        return Remote::ignored;
    const Json remote = data.is_object() ? data : Json::object();
    _updatedAt = updatedAt;
    if (!_dirty && !_saving) {
        _d = remote;
        _base = remote;
        return Remote::replaced;
    }
    _d = sheet::mergeSnapshot(_base, _d, remote, conflicts);
    _base = remote;
    // The merged copy must reach the server, also when the save in flight overwrites the other.
    persist();
    return Remote::merged;
}

void SheetSaver::close() {
    _closed = true;
    if (_dirty) {
        if (_timer)
            Clock::instance().cancel(_timer);
        _timer = 0;
        startSave();
    }
    finishIfClosed();
}

void SheetSaver::finishIfClosed() {
    if (_closed && !_saving && !_dirty)
        deleteLater();
}

} // namespace belmiq
