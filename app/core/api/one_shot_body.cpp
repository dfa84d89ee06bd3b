/*
 * Serves a byte array as a sequential device; _read only grows, so consumed bytes are not offered
 * again.
 */
#include "core/api/one_shot_body.h"

#include <algorithm>
#include <cstring>

namespace belmiq {

OneShotBody::OneShotBody(QByteArray data, QObject* parent) : QIODevice(parent), _data(std::move(data)) {
    open(QIODevice::ReadOnly);
}

qint64 OneShotBody::bytesAvailable() const {
    return _data.size() - _read + QIODevice::bytesAvailable();
}

qint64 OneShotBody::readData(char* data, qint64 maxSize) {
    const qint64 count = std::min<qint64>(maxSize, _data.size() - _read);
    // -1 tells the reader that the data has ended, while 0 answers a zero-byte request with data
    // left.
    if (count <= 0)
        return _read >= _data.size() ? -1 : 0;
    std::memcpy(data, _data.constData() + _read, size_t(count));
    _read += count;
    return count;
}

} // namespace belmiq
