#pragma once

#include <QString>
#include <optional>

namespace belmiq {

// What the composer's "/spoiler" command makes of a sent text: none when the text is not the
// command, an empty text when nothing follows the command word (the send is refused with
// "spoiler_empty"), else the rest wrapped in "||" so that readers reveal it with a click.
// The command word is matched in any letter case; `text` comes trimmed.
std::optional<QString> spoilerRewrite(const QString& text);

} // namespace belmiq
