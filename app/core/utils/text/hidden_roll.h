#pragma once

#include "core/utils/text/text_keys.h"

#include <QString>
#include <optional>

namespace belmiq {

// A game master's hidden roll: the content starts with "[dmroll:" + the game master's id + "]".
// Its author and the game master (an empty id names nobody) see the roll behind a lock; everyone else sees
// the translated hidden-roll notice. Other contents come back unchanged.
QString dmRollDisplay(const QString& content, bool viewerIsAuthor, const std::optional<QString>& viewerId,
                      const Translate& translate);

} // namespace belmiq
