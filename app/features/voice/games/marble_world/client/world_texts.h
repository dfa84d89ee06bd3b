#pragma once

#include <QString>

#include <chrono>
#include <optional>

namespace belmiq {

// "m:ss" below an hour, "h:mm:ss" from one; a negative duration reads as zero.
QString worldDuration(std::chrono::milliseconds duration);
// The message for a MarbleWorldError code; `untilRejoin` fills the cool-down text.
QString worldActionError(const QString& code, std::optional<std::chrono::milliseconds> untilRejoin = std::nullopt);
// Why the player cannot join.
QString worldJoinReason(const QString& code, std::optional<std::chrono::milliseconds> untilRejoin = std::nullopt);

} // namespace belmiq
