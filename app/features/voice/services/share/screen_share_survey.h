#pragma once

#include <QtGlobal>

namespace belmiq {

// When the sharer is asked to rate a share that ended: not guests, not in self-hosted mode, not
// for shares under 30 s, at most once a day, never after opting out. Kept in the preferences.
class ScreenShareSurvey {
public:
    static constexpr qint64 kShortestShareMs = 30000;
    static constexpr qint64 kPauseMs = 24LL * 60 * 60 * 1000;
    static constexpr auto kAskedAtKey = "screen_share_survey_asked_at";
    static constexpr auto kNeverKey = "screen_share_survey_never";
    // An older marker of having been asked: while it stands alone, nobody is asked.
    static constexpr auto kVersionKey = "screen_share_survey_version";

    static bool shouldAsk(bool isGuest, bool isSelfHosted, qint64 shareDurationMs);
    static void markAsked();
    static void neverAskAgain();
};

} // namespace belmiq
