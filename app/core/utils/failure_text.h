#pragma once

#include <QString>

#include <exception>

namespace belmiq {

// A caught exception of any type as text for a debug line: its message, or "unknown error" for
// one that is no std::exception.
QString failureText(std::exception_ptr failure);

} // namespace belmiq
