/*
 * Decides from stored preferences and the clock whether to ask for a rating. markAsked() writes
 * the time shouldAsk() counts its pause from, and neverAskAgain() sets a flag that outranks that
 * time.
 */
#include "features/voice/services/share/screen_share_survey.h"

#include "core/utils/clock.h"
#include "core/utils/preferences.h"

namespace belmiq {

namespace {

QString surveyKey(const char* name) {
    return QString::fromLatin1(name);
}

} // namespace

bool ScreenShareSurvey::shouldAsk(bool isGuest, bool isSelfHosted, qint64 shareDurationMs) {
    if (isGuest || isSelfHosted || shareDurationMs < kShortestShareMs)
        return false;
    const Preferences& preferences = Preferences::instance();
    if (preferences.getBool(surveyKey(kNeverKey)).value_or(false))
        return false;
    const std::optional<qint64> askedAt = preferences.getInt(surveyKey(kAskedAtKey));
    if (!askedAt)
        return !preferences.contains(surveyKey(kVersionKey));
    // Measured in wall-clock milliseconds; exactly 86,400,000 after the last question, asking is
    // allowed again.
    const qint64 elapsed = Clock::instance().now().toMSecsSinceEpoch() - *askedAt;
    // A clock set back asks again rather than never.
    return elapsed < 0 || elapsed >= kPauseMs;
}

void ScreenShareSurvey::markAsked() {
    Preferences& preferences = Preferences::instance();
    preferences.setInt(surveyKey(kAskedAtKey), Clock::instance().now().toMSecsSinceEpoch());
    // shouldAsk() reads the old marker only when no time is stored, so it has no use from here on.
    preferences.remove(surveyKey(kVersionKey));
}

void ScreenShareSurvey::neverAskAgain() {
    Preferences::instance().setBool(surveyKey(kNeverKey), true);
}

} // namespace belmiq
