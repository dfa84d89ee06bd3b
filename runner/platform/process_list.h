#pragma once

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace belmiq::runner {

struct ProcessEntry {
    quint32 pid = 0;
    QString executableName; // the file name of the executable, no folder; never empty
};

// The processes running on the machine, read afresh on every call.
class ProcessList {
public:
    virtual ~ProcessList() = default;

    // In the system's order; processes without an executable name are left out.
    virtual std::vector<ProcessEntry> snapshot() const = 0;
    // True when the process has ended but is still listed (it waits to be reaped).
    virtual bool hasEnded(quint32 pid) const = 0;

    static std::unique_ptr<ProcessList> createSystem();
};

// A top-level window that a user would see as a program's own window: shown, not owned by
// another window, not a tool window.
struct ListedWindow {
    quint64 id = 0;
    quint32 pid = 0; // 0 when the window names no process
    QString title;
};

// The top-level windows of the desktop, read afresh on every call.
class WindowList {
public:
    virtual ~WindowList() = default;

    // In the desktop's order.
    virtual std::vector<ListedWindow> windows() const = 0;
    // The process of a live window; none when `id` is no window or names no process.
    virtual std::optional<quint32> processOfWindow(quint64 id) const = 0;

    static std::unique_ptr<WindowList> createSystem();
};

} // namespace belmiq::runner
