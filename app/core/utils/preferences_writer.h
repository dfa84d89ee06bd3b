#pragma once

#include "core/utils/json.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace belmiq {

// Writes snapshots of one preferences file on a thread of its own. A snapshot handed over
// while an older one still waits replaces it, so a burst of changes costs one write; each
// write replaces the file atomically. The thread starts with the first snapshot.
class PreferencesWriter {
public:
    // `onFailure` runs on the writer's thread with the reason of each failed write.
    PreferencesWriter(QString filePath, std::function<void(const QString&)> onFailure);
    // Writes what is still waiting, then stops the thread.
    ~PreferencesWriter();

    PreferencesWriter(const PreferencesWriter&) = delete;
    PreferencesWriter& operator=(const PreferencesWriter&) = delete;

    void submit(Json snapshot);
    // Returns once nothing waits or is being written; a snapshot whose write failed is tried
    // once more here. False when the file still could not be written.
    bool flush();
    // Writes `snapshot` on the calling thread once the writer is idle; nothing is kept to
    // retry when it fails.
    bool writeNow(const Json& snapshot);
    // The last write failed and nothing has been written since.
    bool failing() const { return _failing.load(); }

    // One atomic replacement of the file, its folder made private when new; the reason of a
    // failure, none on success.
    static std::optional<QString> writeFile(const QString& filePath, const Json& values);

private:
    void run();
    bool writeAndReport(const Json& snapshot);
    void waitIdle(std::unique_lock<std::mutex>& lock);

    const QString _filePath;
    const std::function<void(const QString&)> _onFailure;
    std::mutex _mutex;
    std::condition_variable _wake;
    std::condition_variable _idle;
    std::optional<Json> _pending;
    std::optional<Json> _unwritten; // the newest snapshot whose write failed
    bool _writing = false;
    bool _stopping = false;
    std::atomic<bool> _failing = false;
    std::thread _thread;
};

} // namespace belmiq
