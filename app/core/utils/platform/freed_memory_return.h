#pragma once

#include <QObject>
#include <functional>

namespace belmiq {

class Clock;

// Gives the memory the allocator holds freed back to the system once the app has settled: the
// start (style sheets, translation tables, the server list, the first channel) frees about
// twenty megabytes that the allocator otherwise keeps for later, and so do the views a window
// leaves behind when it goes out of sight, and a busy spell in a channel still shown (its window
// of messages lets the oldest go as new ones come). It waits once after each of these, a busy
// spell counting as one from its last freeing, and never wakes on its own after that.
class FreedMemoryReturn : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kSettleMs = 10000;

    // Starts the wait of the start, on the Clock of the moment; `giveBack` returns the freed
    // memory.
    explicit FreedMemoryReturn(std::function<void()> giveBack, QObject* parent = nullptr);
    ~FreedMemoryReturn() override;

    // Something let go of memory it held: the app's return (the first one made) gives it back once
    // nothing more has been let go of for kSettleMs. Without one it does nothing.
    static void noteFreed();

    // What the system allocator keeps freed goes back to the system.
    static void giveBackAllocatorsFreedMemory();

private:
    void onInSightChanged(bool inSight);
    void arm();

    const std::function<void()> _giveBack;
    const Clock* _timerClock = nullptr;
    int _timer = 0;
};

} // namespace belmiq
