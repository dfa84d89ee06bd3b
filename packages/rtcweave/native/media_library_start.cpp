#include "rtcweave/native/media_library_start.h"

#include <QtConcurrent/QtConcurrentRun>

namespace rtcweave::native {

MediaLibraryStart::MediaLibraryStart(Starter starter)
    : _starter(std::move(starter)) {}

// The worker must not outlive what it starts.
MediaLibraryStart::~MediaLibraryStart() {
    _starting.waitForFinished();
}

void MediaLibraryStart::start() {
    if (std::exchange(_startRequested, true))
        return;
    _starting = QtConcurrent::run(_starter);
    _starting.then(this, [this] { runWaiting(); });
}

void MediaLibraryStart::run(std::function<void()> work) {
    if (_started) {
        work();
        return;
    }
    _waiting.push_back(std::move(work));
    start();
}

// Work that comes while the queue runs joins its end, so nothing overtakes a call made earlier.
void MediaLibraryStart::runWaiting() {
    while (!_waiting.empty()) {
        std::function<void()> work = std::move(_waiting.front());
        _waiting.pop_front();
        work();
    }
    _started = true;
}

} // namespace rtcweave::native
