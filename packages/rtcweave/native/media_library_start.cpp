#include "rtcweave/native/media_library_start.h"

#include <QtConcurrent/QtConcurrentRun>

namespace rtcweave::native {

MediaLibraryStart::MediaLibraryStart(Starter starter, Starter makeAhead)
    : _starter(std::move(starter))
    , _makeAhead(std::move(makeAhead)) {}

// No worker may outlive what it starts: the library and what it uses end with the process.
MediaLibraryStart::~MediaLibraryStart() {
    _starting.waitForFinished();
    _makingAhead.waitForFinished();
}

void MediaLibraryStart::start() {
    if (std::exchange(_startRequested, true))
        return;
    _starting = QtConcurrent::run(_starter);
    // A future takes one continuation: this one also sets off what is made ahead.
    _starting.then(this, [this] {
        if (_makeAhead)
            _makingAhead = QtConcurrent::run(_makeAhead);
        runWaiting();
    });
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
