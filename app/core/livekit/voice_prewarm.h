#pragma once

#include <qcoro/qcorotask.h>

namespace belmiq {

// Lists the audio inputs once at start, so that the first join does not wait for the list.
class VoicePrewarm {
public:
    // The first call starts the listing; later calls wait for the same one, or return at once
    // after it ended. Never fails.
    static QCoro::Task<> warm();
    static int runs();
};

} // namespace belmiq
