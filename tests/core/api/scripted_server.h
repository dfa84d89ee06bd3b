#pragma once

#include <QByteArray>
#include <QHttpServer>
#include <QList>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

namespace belmiq::testing {

// An HTTP server on loopback that answers every path with scripted replies, in order; the
// last reply repeats. A held reply is never answered (for time-outs).
class ScriptedServer {
public:
    struct Reply {
        using Headers = QList<std::pair<QByteArray, QByteArray>>;
        Reply(int status = 200, QByteArray body = {}, Headers headers = {}, bool hold = false)
            : status(status), body(std::move(body)), headers(std::move(headers)), hold(hold) {}

        int status;
        QByteArray body;
        Headers headers;
        bool hold;
    };
    struct Received {
        QByteArray method;
        QString path;
        QByteArray body;
    };

    ScriptedServer();
    ~ScriptedServer();

    bool listen();
    QString url() const;
    void script(QList<Reply> replies) { _replies = std::move(replies); }
    const QList<Received>& received() const { return _received; }

private:
    QHttpServer _http;
    quint16 _port = 0;
    QList<Reply> _replies;
    QList<Received> _received;
    std::vector<std::unique_ptr<QHttpServerResponder>> _held;
};

} // namespace belmiq::testing
