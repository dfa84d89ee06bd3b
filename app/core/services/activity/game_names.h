#pragma once

#include <QString>

#include <optional>

namespace belmiq {

// The key of a process: trimmed, lower-cased, one executable suffix removed.
QString normalizeProcessName(const QString& name);
// The key of a game name: trimmed and lower-cased.
QString gameNameKey(const QString& name);
// White space runs become one space; at most 64 characters.
QString sanitizeGameName(const QString& name);
// Whether a process key may be published as a game.
bool gameProcessIsReportable(const QString& processKey);
// A readable name made from a process name ("my_cool-game.exe" -> "My Cool Game").
QString guessGameName(const QString& process);

enum class GameAddRefusal { emptyProcess, unreportableProcess, emptyName, alreadyAdded };

// Why a game cannot be added to the library, or none when it can.
std::optional<GameAddRefusal> checkGameAddition(bool alreadyAdded, const QString& name, const QString& processKey);

} // namespace belmiq
