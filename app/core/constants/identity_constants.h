#pragma once

namespace belmiq::identity {

// Bounds of a username, in UTF-16 code units after trimming.
inline constexpr int usernameMinLength = 3;
inline constexpr int usernameMaxLength = 32;
// The characters a username may hold; the separators among them may not lead, trail or follow
// one another.
inline constexpr char usernameAllowedPattern[] = R"(^[A-Za-z0-9._-]+\z)";
inline constexpr char usernameSeparators[] = "._-";

} // namespace belmiq::identity
