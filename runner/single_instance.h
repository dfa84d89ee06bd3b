#pragma once

#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QStringList>

namespace belmiq::runner {

// One running app per user. The first launch takes a lock file and listens on a local
// socket; a later launch asks it to come forward and hands over its links ("activate +
// links"), then ends. Both live in the user's private runtime folder, and each side checks
// that the other runs as the same user before anything is handed over.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype kMaxMessageBytes = 16 * 1024;

    // `folder` must be private to the user (the runtime folder in the app); with none, every
    // launch runs on its own.
    explicit SingleInstance(QString folder, QObject* parent = nullptr);

    // The user's runtime folder (0700, owned by the user); empty when there is none.
    static QString defaultFolder();

    QString serverPath() const;

    // True when this process became the running instance (it keeps the lock until it ends).
    bool claim();
    // Listens for later launches; only after a successful claim. A socket left behind by an
    // instance that crashed is replaced.
    bool listen();

    // A later launch: asks the running instance to come forward with `links`, retrying
    // while it is still starting and not yet listening. True once it confirmed.
    bool handOver(const QStringList& links, QDeadlineTimer deadline = QDeadlineTimer(5000));

signals:
    // A later launch asked to come forward; `links` are the accepted links it brought.
    void activationRequested(const QStringList& links);

private:
    bool tryHandOver(const QByteArray& frame, QDeadlineTimer deadline);
    void serve(class QLocalSocket* socket);

    QString _folder;
    QLockFile _lock;
    QLocalServer _server;
};

} // namespace belmiq::runner
