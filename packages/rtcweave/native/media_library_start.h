#pragma once

#include <QFuture>
#include <QObject>

#include <deque>
#include <functional>

namespace rtcweave::native {

// Starts the media library once, on a worker thread, and runs the work that needs it on this
// object's thread once it has started, in the order the work came. Nothing waits for the start:
// work that comes first is kept and asks for the start itself. What the library's first use
// would otherwise make while a user waits is made ahead, on a worker of its own once the library
// has started; the work does not wait for it, the end of this object does.
class MediaLibraryStart : public QObject {
    Q_OBJECT
public:
    using Starter = std::function<void()>;

    explicit MediaLibraryStart(Starter starter, Starter makeAhead = {});
    ~MediaLibraryStart() override;

    // The first call starts the library; later calls change nothing.
    void start();
    // At once when the library has started, else queued behind the work already waiting.
    void run(std::function<void()> work);

private:
    void runWaiting();

    Starter _starter;
    Starter _makeAhead;
    QFuture<void> _starting;
    QFuture<void> _makingAhead;
    bool _startRequested = false;
    bool _started = false;
    std::deque<std::function<void()>> _waiting;
};

} // namespace rtcweave::native
