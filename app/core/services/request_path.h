#pragma once

#include <QString>

namespace belmiq {

// An id, slug or code as one segment of a request path, percent-encoded so that a "/", "?"
// or "#" inside it cannot reach another route.
QString pathSegment(const QString& text);

} // namespace belmiq
