#pragma once

#include <QByteArray>
#include <QIODevice>

namespace belmiq {

// A request body that can be read only once. The HTTP stack resends a request on its own
// when a connection drops before the answer; with this body it cannot, so a request that
// must not run twice on the server fails instead.
class OneShotBody : public QIODevice {
    Q_OBJECT
public:
    explicit OneShotBody(QByteArray data, QObject* parent = nullptr);

    bool isSequential() const override { return true; }
    bool reset() override { return false; }
    qint64 bytesAvailable() const override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray _data;
    qint64 _read = 0;
};

} // namespace belmiq
