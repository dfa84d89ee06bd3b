#include "runner/platform/process_list.h"

#include <windows.h>

#include <tlhelp32.h>

namespace belmiq::runner {

namespace {

// Invalid UTF-16 becomes U+FFFD, as the system's own lossy conversion does.
QString lossyText(const wchar_t* text, int length) {
    return QString::fromUtf8(QString::fromWCharArray(text, length).toUtf8());
}

class ToolhelpProcessList final : public ProcessList {
public:
    std::vector<ProcessEntry> snapshot() const override {
        std::vector<ProcessEntry> entries;
        const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
        if (snapshot == INVALID_HANDLE_VALUE)
            return entries;
        PROCESSENTRY32W entry{};
        entry.dwSize = sizeof entry;
        for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
            const QString name = lossyText(entry.szExeFile, int(wcsnlen(entry.szExeFile, MAX_PATH)));
            if (!name.isEmpty())
                entries.push_back({entry.th32ProcessID, name});
        }
        CloseHandle(snapshot);
        return entries;
    }

    bool hasEnded(quint32 pid) const override {
        const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
        if (!process)
            return false; // not ours to open: it still counts as running
        DWORD code = 0;
        const BOOL read = GetExitCodeProcess(process, &code);
        CloseHandle(process);
        return read && code != STILL_ACTIVE;
    }
};

BOOL CALLBACK collectProgramWindow(HWND window, LPARAM context) {
    auto* listed = reinterpret_cast<std::vector<ListedWindow>*>(context);
    if (!IsWindowVisible(window) || GetAncestor(window, GA_ROOTOWNER) != window ||
        (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW))
        return TRUE;
    const int length = GetWindowTextLengthW(window);
    if (length <= 0)
        return TRUE;
    std::wstring title(size_t(length) + 1, L'\0');
    const int read = GetWindowTextW(window, title.data(), length + 1);
    if (read <= 0)
        return TRUE;
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    listed->push_back({quint64(reinterpret_cast<quintptr>(window)), pid, lossyText(title.data(), read)});
    return TRUE;
}

class DesktopWindowList final : public WindowList {
public:
    std::vector<ListedWindow> windows() const override {
        std::vector<ListedWindow> listed;
        EnumWindows(collectProgramWindow, reinterpret_cast<LPARAM>(&listed));
        return listed;
    }

    std::optional<quint32> processOfWindow(quint64 id) const override {
        const HWND window = reinterpret_cast<HWND>(static_cast<quintptr>(id));
        if (!IsWindow(window))
            return std::nullopt;
        DWORD pid = 0;
        GetWindowThreadProcessId(window, &pid);
        return pid;
    }
};

} // namespace

std::unique_ptr<ProcessList> ProcessList::createSystem() {
    return std::make_unique<ToolhelpProcessList>();
}

std::unique_ptr<WindowList> WindowList::createSystem() {
    return std::make_unique<DesktopWindowList>();
}

} // namespace belmiq::runner
