#pragma once

#include <qcoro/qcorotask.h>

namespace belmiq {

// Fills the custom-emoji cache that the composer's suggestions and send-time short names
// read: the user's own emojis, the current community's (not for a direct-message composer)
// and those of every other joined community. Each step's failure is ignored; the composer
// works without the cache. Then it readies the emoji picker's first open.
class ComposerEmojiWarmUp {
public:
    virtual ~ComposerEmojiWarmUp() = default;

    static ComposerEmojiWarmUp& instance();
    // Not owning; nullptr restores the application's.
    static void setInstance(ComposerEmojiWarmUp* warmUp);

    virtual QCoro::Task<> run(bool isDm);
};

} // namespace belmiq
