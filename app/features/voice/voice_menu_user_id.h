#pragma once

#include <QString>
#include <optional>

namespace belmiq {

// The user id behind a voice member: the first of the mapped id and the room identity that is
// not blank after trimming, without a leading "bot:"; none when both are blank.
std::optional<QString> voiceMenuUserId(const std::optional<QString>& mappedId, const QString& identity);

} // namespace belmiq
