#pragma once

#include "core/models/member.h"

namespace belmiq {

// The person behind a member's nickname, as moderation names them: the profile's display name,
// else its username (each when not empty), else "User".
QString memberProfileName(const Member& member);

} // namespace belmiq
