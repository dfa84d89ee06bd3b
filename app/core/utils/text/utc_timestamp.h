#pragma once

#include <QDateTime>
#include <QStringView>
#include <optional>

namespace belmiq {

// The form the servers write every message's time in, "2024-03-14T09:26:53.589Z" (or without
// the milliseconds), read digit by digit. None for any other form and for a date or time that
// does not exist: the general readers take those. Every message that comes is read for its time
// more than once, and a regular expression or Qt's ISO parser costs several times as much.
std::optional<QDateTime> readUtcTimestamp(QStringView text);

} // namespace belmiq
