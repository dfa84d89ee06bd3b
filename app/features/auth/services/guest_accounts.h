#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <optional>

namespace belmiq {

// The outcome of a guest start: the session is in place, or not, with the wait of a
// rate-limit refusal.
struct GuestStart {
    bool ok = false;
    std::optional<std::chrono::seconds> retryAfter;

    static GuestStart started() { return {true, std::nullopt}; }
    static GuestStart failed() { return {}; }
    bool operator==(const GuestStart&) const = default;
};

// A wait of 6 minutes stands for a rate-limit refusal that named none.
inline constexpr std::chrono::seconds kGuestDefaultWait{360};

// Creates a guest account on the core server, stores its session, gives it a generated
// avatar and connects the sockets. `entry` names the caller for analytics. Never throws.
QCoro::Task<GuestStart> continueAsGuest(QString entry);

// The wait of a rate-limit refusal (status 429), from its "retry_after_seconds" rounded up;
// none for any other error.
std::optional<std::chrono::seconds> guestRateLimitWait(std::exception_ptr error);

// What to show for a failed start: the rate-limit text in whole minutes, else the general one.
QString guestStartFailureMessage(const GuestStart& start);

// Replaces the current core session (a guest's) by that of another account: drafts, push
// registration, session, sockets and community clients of the old one go first.
QCoro::Task<> switchCoreSession(QString accessToken, QString refreshToken);

} // namespace belmiq
