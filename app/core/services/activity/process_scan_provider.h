#pragma once

#include "core/services/activity/activity_stream.h"

#include <QStringList>

#include <functional>

namespace belmiq {

// Activity from the running processes: the first one that is a game of the allowlist or the
// user's library and not hidden from sharing. Playtime is recorded for every game seen up to
// that one.
class ProcessScanProvider : public QObject, public ActivityProvider {
public:
    using Scan = std::function<QCoro::Task<QStringList>()>;
    using RecordPlaytime = std::function<void(const QString& game)>;

    ProcessScanProvider(Scan scan, qint64 intervalMs, RecordPlaytime recordPlaytime);

    QString id() const override { return QStringLiteral("process"); }
    int specificity() const override { return 10; }
    // Starts the periodic scan once, and scans at once.
    ActivityStream& watch() override;
    QCoro::Task<> dispose() override;

    QCoro::Task<MaybeActivity> pollOnce();

private:
    void scanSoon();
    QCoro::Task<> scanAndEmit();

    Scan _scan;
    qint64 _intervalMs;
    RecordPlaytime _recordPlaytime;
    int _timer = 0;
    ActivityStream _stream;
};

} // namespace belmiq
