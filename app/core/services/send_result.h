#pragma once

#include "core/models/member.h"

#include <QString>

#include <optional>
#include <variant>

namespace belmiq {

class ApiException;

// The server accepted the message; the message itself arrives as a "new_message" event.
struct SendOk {};
// Refused or not delivered; `error` is the server's error text, none after a network failure.
struct SendFailed {
    std::optional<QString> error;
    // False when sending it again cannot help (a block, a refused key): no retry is offered.
    bool retryable = true;
};
// The sender is under a moderation time-out in this server.
struct SendTimedOut {
    MemberTimeout timeout;
};

using SendResult = std::variant<SendOk, SendFailed, SendTimedOut>;

// A refused send: a 403 "timed_out" with a readable "until" is a time-out, anything else a
// failure with the server's error text.
SendResult sendResultFromApiException(const ApiException& error);

} // namespace belmiq
