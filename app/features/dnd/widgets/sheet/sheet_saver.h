#pragma once

#include "core/utils/json.h"
#include "features/dnd/models/tabletop_records.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace belmiq {

// The working copy of one character's sheet document and its saving: edits are debounced into
// one save of the whole copy, one save is in flight at a time, a failed save is reported and
// tried again, and copies stored meanwhile by other clients are taken over or merged. It
// outlives the sheet that closes it until its last save has ended.
class SheetSaver : public QObject {
    Q_OBJECT
public:
    using SaveFn = std::function<QCoro::Task<std::optional<Character>>(Json data)>;
    static constexpr qint64 kDebounceMs = 500;
    static constexpr qint64 kFirstRetryMs = 2'000;
    static constexpr qint64 kLastRetryMs = 30'000;
    static constexpr int kClosedRetries = 3;

    SheetSaver(Json data, std::optional<QString> updatedAt, SaveFn save);

    Json& doc() { return _d; }
    const Json& doc() const { return _d; }
    // Marks the copy changed and (re)starts the debounce.
    void persist();
    bool dirty() const { return _dirty; }
    bool saving() const { return _saving; }
    // The last save failed and a retry waits.
    bool failing() const { return _failing; }
    std::optional<QString> updatedAt() const { return _updatedAt; }

    enum class Remote { ignored, replaced, merged };
    // A stored copy seen in the channel's list. While nothing waits it replaces the working
    // copy when newer; while a change waits or is saving it is merged key by key, this sheet's
    // changed keys winning (`conflicts` gets those the other copy changed too).
    Remote takeRemote(const Json& data, const std::optional<QString>& updatedAt,
                      QStringList* conflicts = nullptr);

    // The sheet is closing: a waiting change is saved at once; the saver deletes itself once
    // nothing is left to save.
    void close();

signals:
    void saveFailed();
    void saved();

private:
    void startSave();
    QCoro::Task<> runSave(Json sent);
    void finishIfClosed();

    Json _d;
    Json _base; // the stored copy this sheet's changes are relative to
    std::optional<QString> _updatedAt;
    SaveFn _save;
    int _timer = 0;
    bool _dirty = false;
    bool _saving = false;
    bool _failing = false;
    bool _closed = false;
    int _closedFailures = 0;
    qint64 _retryMs = kFirstRetryMs;
};

} // namespace belmiq
