#include "core/utils/autosave.h"

#include "core/utils/platform/app_exit.h"

#include <QList>

#include <utility>

namespace belmiq {

namespace {

// Every live autosave; one exit flush runs their pending saves when the app quits.
QList<Autosave*>& liveAutosaves() {
    static QList<Autosave*> list = [] {
        addExitFlush([] {
            for (Autosave* autosave : QList<Autosave*>(liveAutosaves()))
                autosave->flush();
        });
        return QList<Autosave*>();
    }();
    return list;
}

} // namespace

Autosave::Autosave(qint64 delayMs, Clock& clock) : _delayMs(delayMs), _clock(clock) {
    liveAutosaves().append(this);
}

Autosave::~Autosave() {
    liveAutosaves().removeOne(this);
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
