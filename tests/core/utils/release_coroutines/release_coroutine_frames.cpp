// Resolves 250 ids in chunks of 100 through nested coroutines, the shape of the custom emoji
// batch flush, and checks the outcome. Built with the Release flags of the tree: g++ 12's
// -O3 once made the first chunk's copy read a broken coroutine frame here and crash.
#include <QCoreApplication>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <QTimer>

#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>

#include <cstdio>
#include <memory>
#include <optional>

namespace {

struct Record {
    QString id;
    QString url;
};

// Suspends its caller for one turn of the event loop. The timer is a local of the coroutine, so it
// lives in the frame and is still there when the loop fires it.
QCoro::Task<> nextTurn() {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(0);
    co_await timer;
}

class Resolver : public QObject {
public:
    struct Batch {
        QStringList ids;
    };

    QSet<QString> missing;
    QHash<QString, Record> cache;
    // Stays at -1 until flush has gone through its last chunk, which tells an unfinished run from
    // one that resolved nothing.
    qsizetype resolved = -1;

    // Both parameters are taken by value: the frame then owns the key and a share of the batch
    // across each suspension, whatever the caller does with its own.
    QCoro::Task<> flush(QString key, std::shared_ptr<Batch> batch) {
        QStringList pending;
        for (const QString& id : batch->ids)
            if (!cache.contains(id) && !missing.contains(id))
                pending.append(id);
        QList<Record> result;
        // 250 pending ids give chunks starting at 0, 100 and 200; mid() returns just the 50 ids
        // that are left for the last one.
        for (qsizetype start = 0; start < pending.size(); start += 100) {
            const QStringList chunk = pending.mid(start, 100);
            auto fetching = fetchChunk(key, chunk);
            const QList<Record> found = co_await fetching;
            QSet<QString> returned;
            for (const Record& record : found) {
                returned.insert(record.id);
                cache.insert(record.id, record);
            }
            // Ids that were asked for but did not come back are remembered, so a later flush skips
            // them. Here the chunks add 99, 100 and 50.
            for (const QString& id : chunk)
                if (!returned.contains(id))
                    missing.insert(id);
            result.append(found);
        }
        resolved = result.size();
    }

private:
    QCoro::Task<std::optional<QString>> baseUrl(QString key) {
        auto waiting = nextTurn();
        co_await waiting;
        co_return QStringLiteral("http://127.0.0.1/") + key;
    }

    // Suspends twice per chunk, first inside the nested baseUrl and then on its own turn, so flush
    // is resumed from the event loop and not straight from its own call.
    QCoro::Task<QList<Record>> fetchChunk(QString key, QStringList ids) {
        auto finding = baseUrl(key);
        const std::optional<QString> base = co_await finding;
        if (!base)
            co_return QList<Record>();
        auto waiting = nextTurn();
        co_await waiting;
        QList<Record> found;
        if (ids.contains(QStringLiteral("7")))
            found.append(Record{QStringLiteral("7"), *base});
        co_return found;
    }
};

QCoro::Task<> resolveThenQuit(Resolver& resolver, std::shared_ptr<Resolver::Batch> batch) {
    auto flushing = resolver.flush(QStringLiteral("s1"), std::move(batch));
    co_await flushing;
    QCoreApplication::quit();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    auto batch = std::make_shared<Resolver::Batch>();
    for (int i = 0; i < 250; ++i)
        batch->ids << QString::number(i);
    Resolver resolver;
    // Starts the work from inside the event loop, because quit() has no effect before exec() runs.
    // The returned task is dropped; a QCoro coroutine runs on without it.
    QTimer::singleShot(0, &resolver, [&] { resolveThenQuit(resolver, batch); });
    // Ends a run that hangs: exit code 2 makes the test fail after ten seconds.
    QTimer::singleShot(10000, &app, [] { QCoreApplication::exit(2); });
    const int code = app.exec();
    std::printf("resolved %lld, missing %lld\n", static_cast<long long>(resolver.resolved),
                static_cast<long long>(resolver.missing.size()));
    const bool right = resolver.resolved == 1 && resolver.missing.size() == 249 && resolver.cache.contains(QStringLiteral("7"));
    return code == 0 && right ? 0 : 1;
}
