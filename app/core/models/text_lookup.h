#pragma once

#include <QString>

#include <functional>

namespace belmiq {

// The translation of a text key, as the caller's translation table gives it.
using TextLookup = std::function<QString(const QString& key)>;

} // namespace belmiq
