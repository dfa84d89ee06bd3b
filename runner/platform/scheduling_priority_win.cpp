#include "runner/platform/scheduling_priority.h"

#include <windows.h>

#include <tlhelp32.h>

namespace belmiq::runner {

namespace {

// The ids of this process's threads at this moment.
std::vector<DWORD> currentThreadIds() {
    std::vector<DWORD> ids;
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return ids;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
        if (entry.th32OwnerProcessID == GetCurrentProcessId())
            ids.push_back(entry.th32ThreadID);
    CloseHandle(snapshot);
    return ids;
}

template <typename Action>
void withThread(DWORD id, DWORD access, Action action) {
    if (const HANDLE thread = OpenThread(access, FALSE, id)) {
        action(thread);
        CloseHandle(thread);
    }
}

class WindowsSchedulingPriority final : public SchedulingPriority {
public:
    PrioritySnapshot capture() const override {
        PrioritySnapshot snapshot;
        snapshot.process = int(GetPriorityClass(GetCurrentProcess()));
        BOOL boostDisabled = FALSE;
        GetProcessPriorityBoost(GetCurrentProcess(), &boostDisabled);
        snapshot.boostDisabled = boostDisabled != FALSE;
        for (const DWORD id : currentThreadIds())
            withThread(id, THREAD_QUERY_LIMITED_INFORMATION, [&](HANDLE thread) {
                const int priority = GetThreadPriority(thread);
                if (priority != THREAD_PRIORITY_ERROR_RETURN)
                    snapshot.threads.emplace_back(id, priority);
            });
        return snapshot;
    }

    bool raise() override {
        if (!SetPriorityClass(GetCurrentProcess(), HIGH_PRIORITY_CLASS))
            return false;
        for (const DWORD id : currentThreadIds())
            withThread(id, THREAD_SET_INFORMATION,
                       [](HANDLE thread) { SetThreadPriority(thread, THREAD_PRIORITY_HIGHEST); });
        SetProcessPriorityBoost(GetCurrentProcess(), FALSE);
        return true;
    }

    void restore(const PrioritySnapshot& snapshot) override {
        SetProcessPriorityBoost(GetCurrentProcess(), snapshot.boostDisabled ? TRUE : FALSE);
        for (const DWORD id : currentThreadIds()) {
            int priority = THREAD_PRIORITY_NORMAL;
            for (const auto& [savedId, savedPriority] : snapshot.threads)
                if (savedId == qint64(id))
                    priority = savedPriority;
            withThread(id, THREAD_SET_INFORMATION, [priority](HANDLE thread) { SetThreadPriority(thread, priority); });
        }
        SetPriorityClass(GetCurrentProcess(), snapshot.process ? DWORD(snapshot.process) : NORMAL_PRIORITY_CLASS);
    }
};

} // namespace

std::unique_ptr<SchedulingPriority> SchedulingPriority::createSystem() {
    return std::make_unique<WindowsSchedulingPriority>();
}

} // namespace belmiq::runner
