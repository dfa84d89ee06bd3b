#include "features/voice/widgets/speaking_hold.h"

#include "core/utils/clock.h"

namespace belmiq {

SpeakingHold::SpeakingHold(bool speaking, QObject* parent)
    : QObject(parent)
    , _shown(speaking) {}

SpeakingHold::~SpeakingHold() {
    if (_release)
        Clock::instance().cancel(_release);
}

void SpeakingHold::report(bool speakingNow) {
    if (speakingNow) {
        if (_release) {
            Clock::instance().cancel(_release);
            _release = 0;
        }
        if (!_shown) {
            _shown = true;
            emit shownChanged(true);
        }
        return;
    }
    // Further silent reports leave a running release alone, so the hold counts from the first.
    if (!_shown || _release)
        return;
    _release = Clock::instance().singleShot(kHoldMs, this, [this] {
        _release = 0;
        _shown = false;
        emit shownChanged(false);
    });
}

} // namespace belmiq
