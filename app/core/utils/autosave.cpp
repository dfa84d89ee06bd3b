#include "core/utils/autosave.h"

#include <utility>

namespace belmiq {

Autosave::Autosave(qint64 delayMs, Clock& clock) : _delayMs(delayMs), _clock(clock) {}

Autosave::~Autosave() {
    _clock.cancel(_timer);
}

void Autosave::schedule(std::function<void()> action) {
    _pending = std::move(action);
    _clock.cancel(_timer);
    _timer = _clock.singleShot(_delayMs, nullptr, [this] { flush(); });
}

void Autosave::flush() {
    std::function<void()> action = std::exchange(_pending, nullptr);
    _clock.cancel(std::exchange(_timer, 0));
    if (action)
        action();
}

} // namespace belmiq
