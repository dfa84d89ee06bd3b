#pragma once

#include <QString>

namespace belmiq::engine {

// A launch argument as the window log may show it, written the same by the runner and the
// app: links keep their scheme, host, route words ("j", "join", "invite") and query keys;
// the user info, every other path segment, query value and the fragment may hold a
// password, an invite code or a token and become "...". Anything else stays as it is.
QString linkForLog(const QString& argument);

} // namespace belmiq::engine
