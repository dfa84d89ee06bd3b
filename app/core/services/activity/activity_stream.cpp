#include "core/services/activity/activity_stream.h"

namespace belmiq {

void ActivityStream::add(const MaybeActivity& value) {
    if (!_closed)
        emit received(value);
}

void ActivityStream::addError(const QString& error) {
    if (!_closed)
        emit failed(error);
}

void ActivityStream::close() {
    if (_closed)
        return;
    _closed = true;
    emit closed();
}

} // namespace belmiq
