#pragma once

#include <QLocalServer>
#include <QObject>
#include <QStringList>

namespace belmiq::runner {

// One running app per user: a later launch hands its arguments to the running one (a
// link the desktop opened with it) and ends.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // `name` is per user, so two users on one machine each get their own app.
    explicit SingleInstance(QString name, QObject* parent = nullptr);

    static QString defaultName();

    // True when a running instance took the arguments; this process should then end.
    bool handOver(const QStringList& arguments, int timeoutMs = 2000);
    // Becomes the running instance; false when it cannot listen.
    bool listen();

signals:
    void argumentsReceived(const QStringList& arguments);

private:
    void readConnection(class QLocalSocket* socket);

    QString _name;
    QLocalServer _server;
};

} // namespace belmiq::runner
